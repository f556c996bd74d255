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
source "$root/bench/tree.sh" startup-order.sh "$root" "$build"

# The names come from a link without the ordering, so that an old file has
# no say in the new one.
cmake --build "$build" --target steptrace >/dev/null
tavrok=$(build_unordered)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Traced natively rather than under valgrind, which gives the program no
# vDSO, so that the C library's set-up of it is seen. The environment is
# emptied, since the C library reads some of it (LD_LIBRARY_PATH, for one)
# and runs more functions for it.
echo 1.5 >"$work/input"
env -i "$(program "$build" steptrace)" "$work/trace" "$tavrok" <"$work/input" >/dev/null

# Addresses in decimal throughout, which awk reads as numbers as they are.
read -r text_size text_start < <(objdump -h "$tavrok" | awk '$2 == ".text" { print $3, $4 }')
text_start=$((16#$text_start))
text_end=$((text_start + 16#$text_size))
nm --defined-only --no-demangle --numeric-sort --print-size --radix=d "$tavrok" >"$work/symbols"

{
	echo "# Written by bench/startup-order.sh; run it again after a change of compiler or C or C++ library."
	LC_ALL=C awk -v text_start="$text_start" -v text_end="$text_end" -v counts="$work/counts" \
		-f "$root/bench/startup-order.awk" "$work/symbols" "$work/trace"
} >"$work/order"

(($(wc -l <"$work/order") > 1)) || { echo "startup-order.sh: no functions found in the trace" >&2; exit 1; }
mv "$work/order" "$output"
read -r ran ran_cxx <"$work/counts"
echo "startup-order.sh: the traced run executed $ran distinct functions, $ran_cxx of them the C++ runtime's (with mangled names)"
echo "startup-order.sh: $(($(wc -l <"$output") - 1)) names written to $output"
