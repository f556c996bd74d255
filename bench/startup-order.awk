# Maps the instruction addresses of a trace to the functions that hold them,
# for bench/startup-order.sh. The first file is nm's listing, in decimal and
# sorted by address; the second, the trace, one address a line in the order
# first run. Prints each function once, in that order.
#
# usage: awk -v text_start=N -v text_end=N -f startup-order.awk SYMBOLS TRACE

# The part of a glibc string function name before its instruction-set
# suffix: __memmove_avx_unaligned_erms belongs to __memmove.
function family(name) {
	if (match(name, /_(sse2|ssse3|sse4_1|sse4_2|avx|avx2|evex|avx512[a-z]*)(_|$)/))
		return substr(name, 1, RSTART - 1)
	return ""
}
function emit(name) {
	if (!(name in done)) {
		done[name] = 1
		print name
	}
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
	f = family($NF)
	if (f != "")
		members[f] = members[f] " " $NF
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
	k = split(aliases[lo] != "" ? aliases[lo] : aliases_i[lo], names, " ")
	for (i = 1; i <= k; i++) {
		emit(names[i])
		# Another processor picks another variant of a string
		# function, so all of them go in.
		f = family(names[i])
		if (f != "" && !(f in expanded)) {
			expanded[f] = 1
			m = split(members[f], variants, " ")
			for (j = 1; j <= m; j++)
				emit(variants[j])
		}
	}
}
