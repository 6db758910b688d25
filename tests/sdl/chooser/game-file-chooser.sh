#!/usr/bin/env bash
# The game-file chooser at start, on a real X display (Xvfb): the runner $1,
# started with no game file, opens its own window; a person's keys, sent by
# the X server (xdotool), type the name of the game file $2 and press Enter;
# the runner then runs that game to its frame limit and ends with status 0.
set -euo pipefail
runner=$1
game=$2
root=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$root/run.log" ] && cat "$root/run.log" >&2; exit 1; }

# A display number nobody uses: Xvfb refuses one that is taken.
for display in $(seq 140 199); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp > "$root/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$display" ] && break
  xvfb_pid=
done
[ -n "$xvfb_pid" ] || fail "no display could be started"
export DISPLAY=":$display"

mkdir "$root/work"
cp "$game" "$root/work/room.win"
cd "$root/work"
env -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null TRV2_FRAME_LIMIT=5 TRV2_VIRTUAL_CLOCK=1 HOME="$root" \
  XDG_DATA_HOME="$root/data" "$runner" > "$root/run.log" 2>&1 &
runner_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name "Choose a game file" | head -n 1) ||
  fail "no chooser window appeared"
# A window named before it is mapped refuses the focus (BadMatch) on a loaded
# machine: ask again until the X server gives it.
focused=0
for _ in $(seq 50); do
  if timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null; then focused=1; break; fi
  sleep 0.1
done
[ "$focused" -eq 1 ] || fail "the chooser window never took the focus"
sleep 0.5
xdotool type --delay 30 "room.win"
xdotool key Return
for _ in $(seq 200); do kill -0 "$runner_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$runner_pid" 2>/dev/null; then
  kill "$runner_pid"
  fail "the runner did not go on after the choice"
fi
status=0
wait "$runner_pid" || status=$?
[ "$status" -eq 0 ] || fail "the runner ended with status $status"
grep -q "RunnerLoadGame() - .*room.win" "$root/run.log" || fail "the chosen file was not loaded"
! grep -q "No game file" "$root/run.log" || fail "the chooser answered Cancel"
echo "chose room.win in the start-up chooser on $DISPLAY"
