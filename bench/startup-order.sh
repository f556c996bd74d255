#!/usr/bin/env bash
# Writes startup.order, the functions that one run of tavrok executes in the
# order of their first use, for lld's --symbol-ordering-file. Run it after a
# change of compiler or C/C++ library, then rebuild. It builds with the
# compiler and flags that the build tree was configured with, since each
# toolchain runs functions of its own.
#
# usage: bench/startup-order.sh [OUTPUT] [BUILD]
#   OUTPUT  the file to write, startup.order by default
#   BUILD   the configured build tree, build by default
set -euo pipefail
(($# <= 2)) || { echo "usage: bench/startup-order.sh [OUTPUT] [BUILD]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${1:-$root/startup.order}")
build=$(realpath -m "${2:-$root/build}")
cache=$build/CMakeCache.txt
[[ -f $cache ]] || {
	echo "startup-order.sh: $cache not found: configure the build first (cmake -S . -B build)" >&2
	exit 2
}
cached() {
	sed -n "s/^$1:[A-Z]*=//p" "$cache"
}
cd "$root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The names come from a link without the ordering, so that an old file has
# no say in the new one.
cmake -S . -B "$work/build" -DTAVROK_STARTUP_ORDER=OFF -DBUILD_TESTING=OFF \
	-DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" \
	-DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" \
	-DCMAKE_CXX_FLAGS="$(cached CMAKE_CXX_FLAGS)" \
	-DCMAKE_EXE_LINKER_FLAGS="$(cached CMAKE_EXE_LINKER_FLAGS)" >/dev/null
cmake --build "$work/build" --target tavrok steptrace >/dev/null
tavrok=$work/build/tavrok

# Traced natively rather than under valgrind, whose processor is not this
# one: it would pick other string function variants, and having no vDSO,
# it skips the C library's set-up of it.
echo 1.5 >"$work/input"
"$work/build/bench/steptrace" "$work/trace" "$tavrok" <"$work/input" >/dev/null

# Addresses in decimal throughout, which awk reads as numbers as they are.
read -r text_size text_start < <(objdump -h "$tavrok" | awk '$2 == ".text" { print $3, $4 }')
text_start=$((16#$text_start))
text_end=$((text_start + 16#$text_size))
nm --defined-only --no-demangle --numeric-sort --print-size --radix=d "$tavrok" >"$work/symbols"

awk -v text_start="$text_start" -v text_end="$text_end" '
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
' "$work/symbols" "$work/trace" >"$work/order"

[[ -s $work/order ]] || { echo "startup-order.sh: no functions found in the trace" >&2; exit 1; }
mv "$work/order" "$output"
echo "startup-order.sh: $(wc -l <"$output") functions written to $output"
