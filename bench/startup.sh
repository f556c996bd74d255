#!/usr/bin/env bash
# What one start of tavrok costs, beside an awk one-liner that does the
# same conversion: median wall time per run, and where the tools are
# installed, user-space instructions (valgrind) and peak resident memory
# (GNU time).
#
# usage: bench/startup.sh [RUNS] [TAVROK]
set -euo pipefail

runs=${1:-1000}
tavrok=${2:-build/tavrok}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "startup.sh: RUNS must be a positive number" >&2; exit 2; }
[[ -x $tavrok ]] || { echo "startup.sh: $tavrok is not built" >&2; exit 2; }

awk_program='BEGIN {
	printf "---- ---- ---- ----\ntavrok\n---- ---- ---- ----\n\nEnter hours: "
}
{ printf "Minutes: %g\n", $1 * 60; exit }'

input=$(mktemp)
trap 'rm -f "$input"' EXIT
echo 1.5 >"$input"

tavrok_run() { "$tavrok" <"$input"; }
awk_run() { awk "$awk_program" <"$input"; }

# Median of the per-run wall times, in microseconds.
median_us() {
	local i start end
	local -a times=()
	for ((i = 0; i < runs; i++)); do
		start=${EPOCHREALTIME/./}
		"$@" >/dev/null
		end=${EPOCHREALTIME/./}
		times+=($((end - start)))
	done
	printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

instructions() {
	command -v valgrind >/dev/null || { echo n/a; return; }
	valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >/dev/null |
		sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

peak_kib() {
	[[ -x /usr/bin/time ]] || { echo n/a; return; }
	/usr/bin/time -f %M "$@" <"$input" 2>&1 >/dev/null
}

ratio() {
	awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f", b / a; else print "n/a" }'
}

tavrok_us=$(median_us tavrok_run)
awk_us=$(median_us awk_run)
tavrok_ir=$(instructions "$tavrok")
awk_ir=$(instructions awk "$awk_program")
tavrok_kib=$(peak_kib "$tavrok")
awk_kib=$(peak_kib awk "$awk_program")

echo "runs: $runs, input: 1.5, awk: $(readlink -f "$(command -v awk)")"
printf '%-22s %12s %12s %10s\n' "" tavrok awk "awk/tavrok"
printf '%-22s %12s %12s %10s\n' "median wall time (us)" "$tavrok_us" "$awk_us" "$(ratio "$tavrok_us" "$awk_us")"
printf '%-22s %12s %12s %10s\n' "instructions" "$tavrok_ir" "$awk_ir" "$(ratio "$tavrok_ir" "$awk_ir")"
printf '%-22s %12s %12s %10s\n' "peak memory (KiB)" "$tavrok_kib" "$awk_kib" "$(ratio "$tavrok_kib" "$awk_kib")"
