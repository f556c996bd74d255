#!/usr/bin/env bash
# What one start of tavrok costs, beside the floor, tavrok linked without
# the start-up ordering, and an awk one-liner doing the same conversion;
# bench/README.md says what each figure is. Every program runs in an empty
# environment, whose variables would cost each one instructions.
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
(($# <= 2)) || usage
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000}
build=$(realpath -m "${2:-$root/build}")
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "startup.sh: RUNS must be a positive number" >&2; usage; }
source "$root/bench/tree.sh" startup.sh "$root" "$build"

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

# The page faults of one run by the kind of page that faulted: code,
# read-only data, writable data (bss included), the heap, and the rest (the
# stack and the vDSO). perf records the address of each fault; the
# program's segments, at fixed addresses in a static executable that is not
# a PIE, tell its kind. The awk one-liner's shared libraries have no fixed
# addresses, so it is left out.
fault_runs=9
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 1.5 >"$work/input"
# The five counts of one run, in that order.
faults_of_one_run() {
	env -i "$(command -v perf)" record -e page-faults -c 1 -d -q -o "$work/perf.data" -- "$1" \
		<"$work/input" >/dev/null 2>"$work/perf.log" ||
		{ cat "$work/perf.log" >&2; exit 1; }
	local -a start=() end=() kind=()
	local type address memory_size flags
	while read -r type _ address _ _ memory_size flags; do
		[[ $type == LOAD ]] || continue
		start+=($((address)))
		end+=($((address + memory_size)))
		flags=${flags% *}
		case $flags in
		*E*) kind+=(code) ;;
		*W*) kind+=(data) ;;
		*) kind+=(rodata) ;;
		esac
	done < <(readelf -lW "$1")
	local -A count=([code]=0 [rodata]=0 [data]=0 [heap]=0 [other]=0)
	local comm fault i found
	# The child that perf starts faults under perf's name until it execs.
	while read -r comm fault; do
		[[ $comm != perf ]] || continue
		fault=$((16#$fault))
		found=other
		((fault >= 1 << 46)) || found=heap
		for i in "${!start[@]}"; do
			((fault >= start[i] && fault < end[i])) && found=${kind[i]}
		done
		count[$found]=$((count[$found] + 1))
	done < <(perf script -i "$work/perf.data" -F comm,addr 2>/dev/null)
	echo "${count[code]} ${count[rodata]} ${count[data]} ${count[heap]} ${count[other]}"
}

median() {
	sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

echo
if ! command -v perf >/dev/null; then
	echo "No page faults by kind: perf is not installed (apt-get install linux-perf)"
	exit 0
fi
echo "page faults by kind, medians of $fault_runs runs"
printf '%-10s %6s %9s %6s %6s %6s\n' "" code read-only data heap other
for entry in floor:"$floor" tavrok:"$tavrok" unordered:"$unordered"; do
	for ((run = 0; run < fault_runs; run++)); do
		faults_of_one_run "${entry#*:}"
	done >"$work/counts"
	printf '%-10s' "${entry%%:*}"
	for column in 1 2 3 4 5; do
		printf ' %*s' $((column == 2 ? 9 : 6)) "$(cut -d ' ' -f "$column" "$work/counts" | median)"
	done
	echo
done
