#!/usr/bin/env bash
# The instance bunnymark beside the peer program (LOVE 11, shared/peers/love-bunnymark
# beside the checkout or its folder of worktrees), on the same machine, headless on
# llvmpipe, 1080 x 720, vsync off. Ours is the packed bunnymark game (bench/bunnymark:
# N instances of one object whose Step adds gravity and bounces, drawn by the default
# draw) run through the runner's main routine
# (BM_InstanceBunnymark); the second figure is the same scene moved in C++ and drawn
# through the sprite drawers (BM_Bunnies). Prints milliseconds per frame for both programs
# and their ratio, then the largest N at 60 frames per second (interpolated between the
# measured N). Each figure is the median of RUNS runs, ours and LOVE's taking turns.
# Usage: bench/bunnymark.sh [build dir]   (RUNS=3 by default)
set -euo pipefail
build=${1:-build}
runs=${RUNS:-3}
# The peer's folder beside the checkout (or beside the folder of worktrees).
peer=""
for up in ../.. ../../..; do
  candidate="$(cd "$(dirname "$0")/$up" && pwd)/shared/peers/love-bunnymark"
  if [ -d "$candidate" ]; then peer=$candidate; break; fi
done
counts=(5000 10000 20000 40000 60000)
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

ours_once() {  # benchmark name, N
  "$build/bench/runner_bench" --benchmark_filter="^$1/$2/" 2>/dev/null | awk -v b="$1/$2/" 'index($1, b) == 1 { print $2 }'
}

love_once() {  # N
  command -v love > /dev/null && [ -n "$peer" ] || return 0
  # LOVE shows its own screen and never quits when it finds no game: ten minutes at most.
  timeout 600 love "$peer" "$1" 300 2>/dev/null | sed -n 's/.*mean_frame_ms=\([0-9.]*\).*/\1/p' || true
}

# Largest N whose frame time stays under 1000/60 ms, linear between the two
# measured N around that time; outside the measured N only a bound is given.
at60() {  # "n:ms" pairs
  printf '%s\n' "$@" | awk -F: '{ n[NR] = $1; t[NR] = $2 } END {
    budget = 1000 / 60
    if (NR < 1) { print "?"; exit }
    if (t[1] > budget) { printf "under %d", n[1]; exit }
    if (t[NR] <= budget) { printf "over %d", n[NR]; exit }
    i = 2
    while (t[i] <= budget) i++
    v = n[i - 1] + (budget - t[i - 1]) * (n[i] - n[i - 1]) / (t[i] - t[i - 1])
    printf "%d", int(v / 100 + 0.5) * 100 }'
}

declare -A ours theirs cxx
for n in "${counts[@]}"; do
  o=() l=() c=()
  for ((r = 0; r < runs; r++)); do
    o+=("$(ours_once BM_InstanceBunnymark "$n")")
    t=$(love_once "$n")
    [ -n "$t" ] && l+=("$t")
    c+=("$(ours_once BM_Bunnies "$n")")
  done
  ours[$n]=$(median "${o[@]}")
  theirs[$n]=$(median "${l[@]+"${l[@]}"}")
  cxx[$n]=$(median "${c[@]}")
  if [ -n "${theirs[$n]}" ]; then
    ratio=$(awk -v a="${ours[$n]}" -v b="${theirs[$n]}" 'BEGIN { printf "%.2f", b / a }')
    echo "N=$n runner ${ours[$n]} ms/frame, love ${theirs[$n]} ms/frame, runner is ${ratio}x as fast" \
         "(C++-driven sprites: ${cxx[$n]} ms/frame)"
  else
    echo "N=$n runner ${ours[$n]} ms/frame, love: not installed or did not run (C++-driven sprites: ${cxx[$n]} ms/frame)"
  fi
done
pairs_ours=() pairs_love=()
for n in "${counts[@]}"; do
  pairs_ours+=("$n:${ours[$n]}")
  [ -n "${theirs[$n]}" ] && pairs_love+=("$n:${theirs[$n]}")
done
n_ours=$(at60 "${pairs_ours[@]}")
if [ ${#pairs_love[@]} -ge 2 ]; then
  n_love=$(at60 "${pairs_love[@]}")
  ratio=$(awk -v a="$n_ours" -v b="$n_love" 'BEGIN { if (a ~ /^[0-9]+$/ && b ~ /^[0-9]+$/ && b > 0) printf "%.2fx", a / b; else print "ratio unknown" }')
  echo "At 60 frames per second: runner about $n_ours bunnies, love about $n_love ($ratio; goal 1.5x)"
else
  echo "At 60 frames per second: runner about $n_ours bunnies"
fi
