#!/usr/bin/env bash
# What one start of tavrok costs, beside the floor, the same through the C++
# streams, and an awk one-liner doing the same conversion; bench/README.md
# says what each figure is. Every program runs in an empty environment,
# whose variables would cost each one instructions.
#
# usage: bench/startup.sh [RUNS] [BUILD]
#   RUNS   interleaved rounds, 1000 by default
#   BUILD  a configured single-config build tree, the project's build/ by
#          default; what the benchmark needs is built in it
set -euo pipefail
usage() {
	echo "usage: bench/startup.sh [RUNS] [BUILD]" >&2
	exit 2
}
die() {
	echo "startup.sh: $*" >&2
	exit 2
}
(($# <= 2)) || usage
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000}
build=$(realpath -m "${2:-$root/build}")
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "startup.sh: RUNS must be a positive number" >&2; usage; }

cache=$build/CMakeCache.txt
[[ -f $cache ]] || die "$cache not found: configure the build first (cmake -S . -B build)"
# A multi-config tree holds each program once per configuration, and
# nothing says which one to measure.
! grep -q '^CMAKE_CONFIGURATION_TYPES:[A-Z]*=.' "$cache" ||
	die "$build is a multi-config tree; give a single-config one (cmake -S . -B build)"

built=$(cmake --build "$build" --target tavrok floor streams startup 2>&1) ||
	die "the build in $build failed:"$'\n'"$built"
program() {
	sed -n "s/^$1=//p" "$build/bench/programs"
}
floor=$(program floor)
streams=$(program streams)
tavrok=$(program tavrok)

awk_program='BEGIN {
	printf "---- ---- ---- ----\ntavrok\n---- ---- ---- ----\n\nEnter hours: "
}
{ printf "Minutes: %g\n", $1 * 60; exit }'
awk_path=$(command -v awk)
awk_name=$(basename "$(readlink -f "$awk_path")")

# The four are timed doing the same work only where they write the same
# bytes for the harness's input, NULs included, and the two built here
# only where they are linked as tavrok is: static, with no program
# interpreter.
outputs=$(mktemp -d)
trap 'rm -rf "$outputs"' EXIT
output() {
	local label=$1
	shift
	echo 1.5 | env -i "$@" >"$outputs/$label"
}
# What a program wrote, a NUL as ^@; the dot keeps the line ends at the end.
shown() {
	local text
	text=$(cat -v "$outputs/$1" && printf .)
	printf %q "${text%.}"
}
output tavrok "$tavrok" || die "tavrok failed on the bench's input"
same_output() {
	local label=$1
	output "$@" || die "$label failed on the bench's input"
	cmp -s "$outputs/$label" "$outputs/tavrok" ||
		die "$label writes $(shown "$label"), where tavrok writes $(shown tavrok)"
}
linked_as_tavrok() {
	local headers
	headers=$(readelf -hlW "$2") || die "readelf cannot read $1's $2"
	[[ $headers =~ Type:\ +EXEC && $headers != *INTERP* ]] ||
		die "$1 is not linked as tavrok is, static and with no program interpreter: $2"
}
linked_as_tavrok floor "$floor"
linked_as_tavrok streams "$streams"
same_output floor "$floor"
same_output streams "$streams"
same_output "$awk_name" "$awk_path" "$awk_program"

env -i "$(program startup)" "$runs" \
	floor "$floor" -- \
	streams "$streams" -- \
	tavrok "$tavrok" -- \
	"$awk_name" "$awk_path" "$awk_program"

instructions() {
	command -v valgrind >/dev/null || { echo n/a; return; }
	echo 1.5 | env -i "$(command -v valgrind)" --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
		sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

echo
printf '%-10s %12s %14s\n' "" instructions "size (bytes)"
for entry in floor:"$floor" streams:"$streams" tavrok:"$tavrok"; do
	printf '%-10s %12s %14s\n' "${entry%%:*}" "$(instructions "${entry#*:}")" "$(stat -c %s "${entry#*:}")"
done
# Its shared libraries would count too, so no size is given for awk.
printf '%-10s %12s %14s\n' "$awk_name" "$(instructions "$awk_path" "$awk_program")" -
