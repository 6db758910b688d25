#!/usr/bin/env bash
# Counts the machine instructions a bunny costs a frame on the game's own
# thread (valgrind --tool=callgrind, one output per thread), which a shared
# machine's load does not move: the instance bunnymark run for 15 frames less
# the same run for 7, so start-up (and the driver's shader compiles) drops
# out, divided by the 8 frames and the bunnies. Below the total, the same
# difference for each library of the thread (the OpenGL driver's compiled
# vertex and setup code shows as "???").
# Usage: bench/bunnymark_count.sh [build dir]   (BUNNIES=5000 by default;
# KEEP=folder keeps the callgrind outputs there for callgrind_annotate)
set -euo pipefail
build=${1:-build}
bunnies=${BUNNIES:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null

run() {  # timed frames after one warm-up frame (the run is that plus 2)
    BUNNYMARK_WARMUP_FRAMES=1 BUNNYMARK_FRAMES=$1 valgrind --tool=callgrind --separate-threads=yes \
        --callgrind-out-file="$work/run$1" "$build/bench/runner_bench" \
        --benchmark_filter="^BM_InstanceBunnymark/$bunnies/" > /dev/null 2>&1
}

# The game thread's instructions by library: "library count" lines (the
# functions callgrind shows without a library, mostly the runner's inline
# header code, are "unnamed").
by_library() {
    callgrind_annotate --auto=no --inclusive=no --threshold=100 "$work/run$1-01" 2>/dev/null |
        awk '/PROGRAM TOTALS/ { next }
             /^ *[0-9,]+ \(/ { n = $1; gsub(",", "", n); lib = "unnamed"
                               if (match($0, /\[[^]]*\] *$/)) { lib = substr($0, RSTART + 1, RLENGTH - 2); sub(/\] *$/, "", lib); sub(".*/", "", lib) }
                               sum[lib] += n }
             END { for (l in sum) print l, sum[l] }'
}

total() { sed -n 's/^summary: *//p' "$work/run$1-01"; }

run 13
run 5
if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$work"/run* "$KEEP"/; fi
frames=8
echo "instructions a bunny a frame on the game thread ($bunnies bunnies, $frames frames):"
echo "  all: $(( ($(total 13) - $(total 5)) / (frames * bunnies) ))"
join <(by_library 13 | sort) <(by_library 5 | sort) |
    awk -v d=$((frames * bunnies)) '{ v = ($2 - $3) / d; if (v >= 1 || v <= -1) printf "  %s: %d\n", $1, v }' | sort -t: -k2 -rn
