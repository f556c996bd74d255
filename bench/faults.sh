#!/usr/bin/env bash
# The page faults of one run of the floor, tavrok and tavrok linked
# without the start-up ordering, by the kind of page that faulted: code,
# read-only data, writable data (bss included), the heap, and the rest (the
# stack and the vDSO). perf records the address of each fault; the program's
# segments, at fixed addresses in a static executable that is not a PIE,
# tell its kind. Each program runs in an empty environment, as in
# startup.sh.
#
# usage: bench/faults.sh [RUNS] [BUILD]
#   RUNS   runs of each program, 5 by default; the median of each column
#   BUILD  a configured single-config build tree, the project's build/ by
#          default; what the benchmark needs is built in it
set -euo pipefail
script=faults.sh
usage() {
	echo "usage: bench/faults.sh [RUNS] [BUILD]" >&2
	exit 2
}
(($# <= 2)) || usage
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=$(realpath -m "${2:-$root/build}")
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "faults.sh: RUNS must be a positive number" >&2; usage; }
command -v perf >/dev/null || { echo "faults.sh: perf is needed (apt-get install linux-perf)" >&2; exit 2; }
source "$root/bench/tree.sh"

cmake --build "$build" --target tavrok floor >/dev/null
unordered=$(build_unordered)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 1.5 >"$work/input"

# One run's faults by kind, as five counts.
faults_of_one_run() {
	env -i "$(command -v perf)" record -e page-faults -c 1 -d -q -o "$work/perf.data" -- "$1" \
		<"$work/input" >/dev/null 2>"$work/perf.log" ||
		{ cat "$work/perf.log" >&2; exit 1; }
	local -a start=() end=() kind=()
	local type offset address physical file_size memory_size flags
	while read -r type offset address physical file_size memory_size flags; do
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

printf '%-10s %6s %9s %6s %6s %6s\n' "" code read-only data heap other
for entry in floor:"$(program "$build" floor)" tavrok:"$(program "$build" tavrok)" unordered:"$unordered"; do
	for ((run = 0; run < runs; run++)); do
		faults_of_one_run "${entry#*:}"
	done >"$work/counts"
	printf '%-10s' "${entry%%:*}"
	for column in 1 2 3 4 5; do
		printf ' %*s' $((column == 2 ? 9 : 6)) "$(cut -d ' ' -f "$column" "$work/counts" | median)"
	done
	echo
done
