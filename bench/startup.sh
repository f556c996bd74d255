#!/usr/bin/env bash
# What one start of tavrok costs, beside the floor (the least program that
# writes the same bytes), tavrok linked without the start-up ordering, and
# an awk one-liner doing the same conversion: wall time, minor page faults
# and peak memory from the harness, and where valgrind is installed,
# user-space instructions. Every program runs in an empty environment: the
# C library's start reads through the environment, so each variable in it
# would cost every program instructions.
#
# usage: bench/startup.sh [RUNS] [BUILD]
#   RUNS   interleaved rounds, 1000 by default
#   BUILD  a configured single-config build tree, the project's build/ by
#          default; what the benchmark needs is built in it
set -euo pipefail
script=startup.sh
usage() {
	echo "usage: bench/startup.sh [RUNS] [BUILD]" >&2
	exit 2
}
(($# <= 2)) || usage
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000}
build=$(realpath -m "${2:-$root/build}")
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "startup.sh: RUNS must be a positive number" >&2; usage; }
source "$root/bench/tree.sh"

cmake --build "$build" --target tavrok floor startup >/dev/null
unordered=$(build_unordered)

awk_program='BEGIN {
	printf "---- ---- ---- ----\ntavrok\n---- ---- ---- ----\n\nEnter hours: "
}
{ printf "Minutes: %g\n", $1 * 60; exit }'
awk_path=$(command -v awk)
awk_name=$(basename "$(readlink -f "$awk_path")")

floor=$(program "$build" floor)
tavrok=$(program "$build" tavrok)
env -i "$(program "$build" startup)" "$runs" \
	floor "$floor" -- \
	tavrok "$tavrok" -- \
	unordered "$unordered" -- \
	"$awk_name" "$awk_path" "$awk_program"

instructions() {
	command -v valgrind >/dev/null || { echo n/a; return; }
	echo 1.5 | env -i "$(command -v valgrind)" --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
		sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

echo
printf '%-10s %12s %14s\n' "" instructions "size (bytes)"
for entry in floor:"$floor" tavrok:"$tavrok" unordered:"$unordered"; do
	printf '%-10s %12s %14s\n' "${entry%%:*}" "$(instructions "${entry#*:}")" "$(stat -c %s "${entry#*:}")"
done
# Its shared libraries would count too, so no size is given for awk.
printf '%-10s %12s %14s\n' "$awk_name" "$(instructions "$awk_path" "$awk_program")" -

# How many of the names of startup.order the executable has, and over how
# much of it the functions of those names lie, from the lowest start to the
# highest end.
span() {
	nm --defined-only --no-demangle --print-size --radix=d "$1" |
		awk 'NR == FNR { if ($0 !~ /^#/) named[$0] = ++names; next }
		$(NF - 1) ~ /^[TtWwi]$/ && ($NF in named) {
			if (!($NF in found)) {
				found[$NF] = 1
				present++
			}
			start = $1 + 0
			end = start + (NF == 4 ? $2 + 0 : 0)
			if (symbols++ == 0 || start < low) low = start
			if (end > high) high = end
		}
		END { printf "%d of its %d names lie within %d KiB\n", present, names, (high - low) / 1024 }' "$root/startup.order" -
}
echo
echo "startup.order in tavrok: $(span "$tavrok")"
echo "startup.order in the unordered tavrok: $(span "$unordered")"
