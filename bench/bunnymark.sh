#!/usr/bin/env bash
# The bunny scene drawn by the runner's sprite drawers beside the peer program
# (LOVE 11, ../shared/peers/love-bunnymark), on the same machine, headless on
# llvmpipe, vsync off. Prints milliseconds per frame for both and their ratio.
# Usage: bench/bunnymark.sh [build dir]
set -euo pipefail
build=${1:-build}
peer="$(cd "$(dirname "$0")/../.." && pwd)/shared/peers/love-bunnymark"
export SDL_VIDEODRIVER=offscreen
declare -A ours
while read -r name time unit rest; do
  n=${name#BM_Bunnies/}; n=${n%%/*}
  ours[$n]=$time
done < <("$build/bench/runner_bench" --benchmark_filter='BM_Bunnies' 2>/dev/null | grep '^BM_Bunnies/')
for n in 5000 10000 20000 40000; do
  if command -v love > /dev/null; then
    theirs=$(love "$peer" "$n" 300 2>/dev/null | sed -n 's/.*mean_frame_ms=\([0-9.]*\).*/\1/p')
  else
    theirs=""
  fi
  if [ -n "$theirs" ]; then
    ratio=$(awk -v a="${ours[$n]}" -v b="$theirs" 'BEGIN { printf "%.2f", b / a }')
    echo "N=$n runner ${ours[$n]} ms/frame, love $theirs ms/frame, runner is ${ratio}x as fast"
  else
    echo "N=$n runner ${ours[$n]} ms/frame, love: not installed or did not run"
  fi
done
