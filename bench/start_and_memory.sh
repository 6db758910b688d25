#!/usr/bin/env bash
# Start-up and memory beside LOVE 11, on the same machine, headless on llvmpipe
# (SDL's offscreen driver), 1080 x 720, vsync off. Prints both programs'
# figures and their ratio:
#  1. start to the first frame, whole process (exec to exit), warm: the game
#     as shipped ending after its first frame (build/bench/first_frame/
#     trv2_first_frame) against a minimal LOVE program this script writes into
#     a temporary folder (one window, one image, quit after the first frame);
#     RUNS runs of each taking turns, after one untimed run of each (the shader
#     caches filled), the median of the wall times and of the peak RSS;
#  2. peak RSS of the game in each level (the runner_bench level benchmarks,
#     BM_GameLevelFrame/<level>/0/1, the whole process), beside the minimal LOVE
#     program's;
#  3. peak RSS and frame time of the bunnymark at BUNNIES sprites (the runner's
#     BM_InstanceBunnymark against ../shared/peers/love-bunnymark).
# Peak RSS is the kernel's high-water mark of the process (VmHWM, as
# /usr/bin/time reports it). A peer that is missing is reported, not faked.
# Usage: bench/start_and_memory.sh [build dir]
#   RUNS (10), BUNNIES ("20000 40000"), FRAMES (bunnymark frames timed, 300), LEVELS ("0 1 2 3 4"),
#   PARTS ("start levels bunnies")
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${RUNS:-10}
bunnies=${BUNNIES:-"20000 40000"}
levels=${LEVELS:-"0 1 2 3 4"}
parts=${PARTS:-"start levels bunnies"}
frames=${FRAMES:-300}
# The peers' folder beside the checkout (or beside the folder of worktrees).
peer=""
for up in ../.. ../../..; do
  candidate="$(cd "$(dirname "$0")/$up" && pwd)/shared/peers/love-bunnymark"
  if [ -d "$candidate" ]; then peer=$candidate; break; fi
done
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
first_frame="$build/bench/first_frame/trv2_first_frame"
runner_bench="$build/bench/runner_bench"
have_love=$(command -v love > /dev/null && echo yes || echo no)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game writes its save file and settings under XDG folders of its own here.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

# The peer: one window, one 32 x 32 image drawn once, quit after that frame.
love_dir="$work/love-first-frame"
mkdir -p "$love_dir"
cat > "$love_dir/conf.lua" << 'EOF'
function love.conf(t)
  t.window.width = 1080
  t.window.height = 720
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
end
EOF
cat > "$love_dir/main.lua" << 'EOF'
local img
function love.load()
  local d = love.image.newImageData(32, 32)
  d:mapPixel(function(x, y) return 1, 0.5, 0.25, 1 end)
  img = love.graphics.newImage(d)
end
function love.draw()
  love.graphics.draw(img, 10, 10)
end
-- One frame as love.run draws it, then the loop ends.
function love.run()
  love.load(love.arg.parseGameArguments(arg), arg)
  return function()
    love.event.pump()
    love.graphics.origin()
    love.graphics.clear(love.graphics.getBackgroundColor())
    love.draw()
    love.graphics.present()
    return 0
  end
end
EOF

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "?" }'; }

# Runs a command as a whole process: "seconds peak_kB" (peak RSS from /usr/bin/time).
whole() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/rss" "$@" > /dev/null 2>&1 || true
  end=$EPOCHREALTIME
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }') $(tail -1 "$work/rss")"
}

echo "load: $(uptime)"
love_rss=""
if [[ " $parts " == *" start "* ]]; then
  whole "$first_frame" > /dev/null
  [ "$have_love" = yes ] && whole love "$love_dir" > /dev/null
  ours_s=() ours_m=() love_s=() love_m=()
  for ((r = 0; r < runs; r++)); do
    read -r s m < <(whole "$first_frame")
    ours_s+=("$s") ours_m+=("$m")
    if [ "$have_love" = yes ]; then
      read -r s m < <(whole love "$love_dir")
      love_s+=("$s") love_m+=("$m")
    fi
  done
  os=$(median "${ours_s[@]}") om=$(median "${ours_m[@]}")
  if [ "$have_love" = yes ]; then
    ls=$(median "${love_s[@]}") lm=$(median "${love_m[@]}")
    love_rss=$lm
    echo "start to first frame, whole process, median of $runs: runner $os s, love $ls s (runner/love $(ratio "$os" "$ls"))"
    echo "peak RSS at the first frame: runner $((om / 1024)) MB, love $((lm / 1024)) MB (runner/love $(ratio "$om" "$lm"))"
  else
    echo "start to first frame, whole process, median of $runs: runner $os s; love: not installed"
    echo "peak RSS at the first frame: runner $((om / 1024)) MB"
  fi
fi

if [[ " $parts " == *" levels "* ]]; then
  if [ -z "$love_rss" ] && [ "$have_love" = yes ]; then read -r _ love_rss < <(whole love "$love_dir"); fi
  for level in $levels; do
    read -r s m < <(whole "$runner_bench" --benchmark_filter="^BM_GameLevelFrame/$level/0/1/")
    line="peak RSS in level $level (BM_GameLevelFrame/$level/0/1): runner $((m / 1024)) MB"
    [ -n "$love_rss" ] && line+=", the minimal love program $((love_rss / 1024)) MB"
    echo "$line (goal: under 250 MB)"
  done
fi

if [[ " $parts " == *" bunnies "* ]]; then
  for n in $bunnies; do
    out="$work/ours.txt"
    BUNNYMARK_FRAMES=$frames /usr/bin/time -f '%M' -o "$work/rss" "$runner_bench" \
      --benchmark_filter="^BM_InstanceBunnymark/$n/" > "$out" 2>/dev/null || true
    om=$(tail -1 "$work/rss")
    oms=$(awk -v b="BM_InstanceBunnymark/$n/" 'index($1, b) == 1 { print $2 }' "$out")
    if [ "$have_love" = yes ] && [ -n "$peer" ]; then
      /usr/bin/time -f '%M' -o "$work/rss" love "$peer" "$n" "$frames" > "$out" 2>/dev/null || true
      lm=$(tail -1 "$work/rss")
      lms=$(sed -n 's/.*mean_frame_ms=\([0-9.]*\).*/\1/p' "$out")
      echo "bunnymark N=$n: peak RSS runner $((om / 1024)) MB, love $((lm / 1024)) MB (runner/love $(ratio "$om" "$lm"); goal 1.5); frame runner $oms ms, love $lms ms"
    else
      echo "bunnymark N=$n: peak RSS runner $((om / 1024)) MB, frame $oms ms; love or its bunnymark not found"
    fi
  done
fi
