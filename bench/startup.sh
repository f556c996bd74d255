#!/usr/bin/env bash
# What one start of tavrok costs, beside the floor (the least program that
# writes the same bytes) and an awk one-liner doing the same conversion:
# wall time, minor page faults and peak memory from the harness, and where
# valgrind is installed, user-space instructions.
#
# usage: bench/startup.sh [RUNS] [BUILD]
#   RUNS   interleaved rounds, 1000 by default
#   BUILD  the build tree, the project's build/ by default
set -euo pipefail
usage() {
	echo "usage: bench/startup.sh [RUNS] [BUILD]" >&2
	exit 2
}
(($# <= 2)) || usage
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000}
build=$(realpath -m "${2:-$root/build}")
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "startup.sh: RUNS must be a positive number" >&2; usage; }
for program in tavrok bench/floor bench/startup; do
	[[ -x $build/$program ]] || { echo "startup.sh: $build/$program is not built" >&2; exit 2; }
done

awk_program='BEGIN {
	printf "---- ---- ---- ----\ntavrok\n---- ---- ---- ----\n\nEnter hours: "
}
{ printf "Minutes: %g\n", $1 * 60; exit }'
awk_name=$(basename "$(readlink -f "$(command -v awk)")")

"$build/bench/startup" "$runs" \
	tavrok "$build/tavrok" -- \
	floor "$build/bench/floor" -- \
	"$awk_name" awk "$awk_program"

instructions() {
	command -v valgrind >/dev/null || { echo n/a; return; }
	echo 1.5 | valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
		sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

echo
printf '%-10s %12s %14s\n' "" instructions "size (bytes)"
printf '%-10s %12s %14s\n' tavrok "$(instructions "$build/tavrok")" "$(stat -c %s "$build/tavrok")"
printf '%-10s %12s %14s\n' floor "$(instructions "$build/bench/floor")" "$(stat -c %s "$build/bench/floor")"
# Its shared libraries would count too, so no size is given for awk.
printf '%-10s %12s %14s\n' "$awk_name" "$(instructions awk "$awk_program")" -
