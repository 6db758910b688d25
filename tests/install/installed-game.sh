#!/usr/bin/env bash
# Installs the build folder $1 into a temporary prefix and checks what a
# desktop finds there: both programs, the desktop entry (checked by $2,
# desktop-file-validate), the icons at their sizes, and the installed game
# playing headless from an unrelated working folder into its save folder.
set -euo pipefail
build=$1
validate=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }
# The programs run in an empty environment but for what they need; a sanitizer
# build's options pass through.
sanitizer=()
[ -n "${ASAN_OPTIONS:-}" ] && sanitizer+=("ASAN_OPTIONS=$ASAN_OPTIONS")

cmake --install "$build" --prefix "$prefix" > "$root/install.log" || { cat "$root/install.log"; fail "the install failed"; }

for program in trv2 trv2-script; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed as a program"
done
# The store's library and the game's application id lie beside the program.
[ -f "$prefix/bin/dedov_api.so" ] || fail "the store's library is not installed beside trv2"
[ "$(cat "$prefix/bin/dedov_appid.txt" 2>/dev/null)" = 61729 ] || fail "bin/dedov_appid.txt does not hold the game's id"
entry=$prefix/share/applications/trv2.desktop
[ -f "$entry" ] || fail "no desktop entry in share/applications"
"$validate" "$entry" || fail "desktop-file-validate refuses the entry"
grep -qx 'Exec=trv2' "$entry" || fail "the entry does not start trv2"
grep -qx 'Icon=trv2' "$entry" || fail "the entry does not name the trv2 icon"
grep -qx 'Categories=Game;ActionGame;' "$entry" || fail "the entry's categories are not Game;ActionGame;"

# A PNG's width and height are the two big-endian words at byte 16.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3*256+$4, $7*256+$8 }'; }
for size in 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/trv2.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "the ${size}x${size} icon is no PNG"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(png_size "$icon")"
done

# The installed game, started by name from a folder that has nothing of the
# build in it, plays 900 frames (to the quality choice) and keeps what it
# writes in its save folder, never in the working folder or beside itself.
mkdir -p "$root/elsewhere" "$root/home"
cd "$root/elsewhere"
before=$(ls -A "$prefix/bin")
if ! env -i "${sanitizer[@]}" PATH="$prefix/bin:/usr/bin:/bin" HOME="$root/home" XDG_DATA_HOME="$root/data" \
    SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null TRV2_VIRTUAL_CLOCK=1 TRV2_FRAME_LIMIT=900 \
    trv2 > "$root/game.log" 2>&1; then
  cat "$root/game.log"
  fail "the installed trv2 did not end cleanly"
fi
grep -q "^SavePrePend = $root/data/trv2/\$" "$root/game.log" || fail "the save folder is not XDG_DATA_HOME/trv2"
[ -n "$(ls -A "$root/data/trv2" 2>/dev/null)" ] || fail "the game wrote nothing into its save folder"
[ -z "$(ls -A "$root/elsewhere")" ] || fail "the game wrote into its working folder: $(ls -A "$root/elsewhere")"
[ "$(ls -A "$prefix/bin")" = "$before" ] || fail "the game wrote beside its program"
grep -q "minFPS, maxFPS, avgFPS" "$root/game.log" || fail "the game did not reach its main loop's end"
grep -q "^Dedov_Init\$" "$root/game.log" || fail "the installed game did not start the store"
! grep -q "DedovInit failed" "$root/game.log" || fail "the store did not start: $(grep DedovInit "$root/game.log")"
[ -f "$root/data/trv2/dedov_local.json" ] || fail "the store's state is not in the save folder"

echo 'return 6 * 7;' > "$root/answer.txt"
[ "$(env -i "${sanitizer[@]}" PATH="$prefix/bin:/usr/bin:/bin" HOME="$root/home" trv2-script "$root/answer.txt" | tail -n 1)" = 42 ] ||
  fail "the installed trv2-script did not print 42"
echo "installed and ran: bin/trv2 with the store's library, bin/trv2-script, the desktop entry, three icons"
