#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while, at most JOBS at a time:
#   scripts/run-fuzzers.sh <fuzz build dir> <seconds per target> [jobs] [target...]
# (a target is named with or without its "_fuzz"; none given: every target).
# Each target starts from its seed corpus (<build>/fuzz/seeds/<target>/) and
# every input in tests/fuzz-regressions/<target>/; what it learns is kept in
# <build>/fuzz/corpus/<target>/ for the next run. A crash, hang (-timeout),
# leak or memory blow-up writes the input to <build>/fuzz/artifacts/ and fails
# the run; the summary gives executions and time per target.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?fuzz build dir}
seconds=${2:?seconds per target}
jobs=${3:-8}
shift $(( $# < 3 ? $# : 3 ))
fuzz="$build/fuzz"
if (( $# > 0 )); then targets=("${@%_fuzz}"); else mapfile -t targets < "$fuzz/targets.txt"; fi
mkdir -p "$fuzz/logs" "$fuzz/artifacts"

run_one() {
    local target=$1 fuzz=$2 seconds=$3
    local corpus="$fuzz/corpus/$target" regressions="tests/fuzz-regressions/$target"
    mkdir -p "$corpus"
    local inputs=("$corpus")
    [[ -d $fuzz/seeds/$target ]] && inputs+=("$fuzz/seeds/$target")
    [[ -d $regressions ]] && inputs+=("$regressions")
    # Entropic scheduling spends most of a run updating feature counts on the
    # larger targets (ten times fewer executions on the container); it is off.
    "$fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -entropic=0 \
        -print_final_stats=1 -artifact_prefix="$fuzz/artifacts/$target-" "${inputs[@]}" > "$fuzz/logs/$target.log" 2>&1
    local status=$?
    local runs time
    runs=$(grep -oP 'stat::number_of_executed_units: \K[0-9]+' "$fuzz/logs/$target.log" | tail -1)
    time=$(grep -oP 'Done [0-9]+ runs in \K[0-9]+' "$fuzz/logs/$target.log" | tail -1)
    if (( status == 0 )); then
        printf '%-14s ok      %12s executions in %s s\n' "$target" "${runs:-?}" "${time:-?}"
    else
        printf '%-14s FAILED  (status %d; see %s)\n' "$target" "$status" "$fuzz/logs/$target.log"
        grep -m 5 -E 'ERROR|SUMMARY|Test unit written' "$fuzz/logs/$target.log" | sed 's/^/    /'
    fi
    return $status
}
export -f run_one

summary=$(mktemp)
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$fuzz" "$seconds" > "$summary"
status=$?
sort "$summary"
rm -f "$summary"
exit $(( status == 0 ? 0 : 1 ))
