# Maps the instruction addresses of a trace to the functions that hold them,
# for bench/startup-order.sh. The first file is nm's listing, in decimal and
# sorted by address; the second, the trace, one address a line in the order
# first run. Prints each function once, in that order, and writes to the
# file named by the variable counts how many distinct functions the trace
# ran, and how many of them have a mangled name, the C++ runtime's.
#
# Some functions run on one processor and not on another: the variants of a
# string function, of which the C library picks one for the processor, and
# the helpers that read the cache sizes of one processor vendor. Each such
# group is printed whole, its members in order of name, where a run first
# enters any of them, so that the output is the same on every processor.
#
# usage: awk -v text_start=N -v text_end=N -v counts=FILE -f startup-order.awk SYMBOLS TRACE

# The processor-dependent group that a function belongs to, or "". A string
# function's group is its name before the instruction-set suffix:
# __memmove_avx_unaligned_erms belongs to __memmove.
function group(name, base) {
	if (match(name, /_(sse2|ssse3|sse4_1|sse4_2|sse42|avx|avx2|evex|avx512[a-z]*|erms|generic)(_|$)/))
		return substr(name, 1, RSTART - 1)
	base = name
	sub(/\..*/, "", base)
	if (base ~ /^(handle_(intel|amd|zhaoxin)|intel_check_word|get_common_cache_info)$/)
		return "cache-info"
	return ""
}
function emit(name) {
	if (!(name in done)) {
		done[name] = 1
		print name
	}
}
# Inserts name into the list held in the string s, kept in order of name.
function insert(s, name, k, i, list, out) {
	k = split(s, list, " ")
	out = ""
	for (i = 1; i <= k && list[i] < name; i++)
		out = out " " list[i]
	out = out " " name
	for (; i <= k; i++)
		out = out " " list[i]
	return out
}
FILENAME == ARGV[1] {
	size = NF == 4 ? $2 + 0 : 0
	if ($(NF - 1) !~ /^[TtWwi]$/)
		next
	a = $1 + 0
	if (a < text_start || a >= text_end)
		next
	if (n == 0 || a != start[n]) {
		start[++n] = a
		end[n] = a
	}
	if (a + size > end[n])
		end[n] = a + size
	# The resolver of an indirect function is ordered under its own name.
	if ($(NF - 1) == "i")
		aliases_i[n] = aliases_i[n] " " $NF
	else
		aliases[n] = aliases[n] " " $NF
	g = group($NF)
	if (g != "")
		members[g] = insert(members[g], $NF)
	next
}
{
	a = $1 + 0
	lo = 1
	hi = n
	while (lo < hi) {
		mid = int((lo + hi + 1) / 2)
		if (start[mid] <= a)
			lo = mid
		else
			hi = mid - 1
	}
	if (n == 0 || start[lo] > a || (end[lo] > start[lo] && a >= end[lo]))
		next
	if (lo in used)
		next
	used[lo] = 1
	ran++
	if ((aliases[lo] aliases_i[lo]) ~ / _Z/)
		ran_cxx++
	# The names of a function that every processor runs come first, then
	# the groups of the others, in order of name.
	k = split(aliases[lo] != "" ? aliases[lo] : aliases_i[lo], names, " ")
	groups = ""
	for (i = 1; i <= k; i++) {
		g = group(names[i])
		if (g == "")
			emit(names[i])
		else if (!(g in expanded)) {
			expanded[g] = 1
			groups = insert(groups, g)
		}
	}
	m = split(groups, found, " ")
	for (i = 1; i <= m; i++) {
		v = split(members[found[i]], variants, " ")
		for (j = 1; j <= v; j++)
			emit(variants[j])
	}
}
END {
	print ran + 0, ran_cxx + 0 >counts
}
