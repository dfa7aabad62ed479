#!/usr/bin/env bash
# Shows Corvanta's main road on a private X server: a stand-in game window, Corvanta started
# minimized with the data folder's preset and the effects drawn in the overlay over the game, then
# its menu opened with the menu key: pictures of the screen go to OUT_FOLDER/overlay.png and
# OUT_FOLDER/overlay-menu.png. Each picture is taken once the program has said that what it shows
# is there, and once the screen shows it: the effects change the game's picture, and the menu
# changes the overlay's. A step that does not come within its time fails the run with a sentence
# that names it.
#
#   demo-overlay.sh BUILD_FOLDER DATA_FOLDER OUT_FOLDER
#
# CORVANTA_DEMO_MENU_KEY names the key pressed to open the menu (Home by default, the program's
# own shortcut); set empty, no key is pressed and the run shows how it fails when the menu does
# not open.
set -euo pipefail
build=$1 data=$2 out=$3
root=$(cd "$(dirname "$0")/.." && pwd)
menu_key=${CORVANTA_DEMO_MENU_KEY-Home}
# Generous: on a loaded machine the program's first frames and its menu come seconds late.
limit=60
work=$(mktemp -d)
pids=()
corvanta=
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
# A run that fails leaves no picture of an earlier one to be taken for its own.
rm -f "$out/overlay.png" "$out/overlay-menu.png"

fail() {
    echo "The demonstration failed: $1" >&2
    exit 1
}

# wait_for FILE TEXT STEP: waits until a line of the file holds the text (fixed, not a pattern).
wait_for() {
    local end=$((SECONDS + limit))
    until grep -qF -- "$2" "$1" 2>/dev/null; do
        if [ -n "$corvanta" ] && ! kill -0 "$corvanta" 2>/dev/null; then
            fail "Corvanta ended before $3 (no \"$2\" in $1; its output: $(tail -n 3 "$work/corvanta.out"))."
        fi
        [ "$SECONDS" -lt "$end" ] || fail "$3 did not come within $limit s (no \"$2\" in $1)."
        sleep 0.1
    done
}

screen() {
    python3 "$root/scripts/x-screen.py" "$@"
}

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x720x24 -nolisten tcp 2>"$work/xvfb.log" &
pids+=($!)
read -r -t "$limit" -u "$display_fd" number || fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
export DISPLAY=":$number"
jwm >/dev/null 2>&1 &
pids+=($!)

mkfifo "$work/game-in"
"$build/corvanta_test_window" --title "Stand-in Game" --size 960x540 <"$work/game-in" >"$work/game-out" &
pids+=($!)
exec {game_fd}>"$work/game-in"
wait_for "$work/game-out" "ready" "the stand-in game's window"
# The game alone, to tell the effects over it.
screen grab "$work/game.png"

cat >"$data/games.ini" <<INI
[Games]
Count=1

[Game0]
Executable=corvanta_test_window
Name=Stand-in Game
Enabled=1
INI
rm -f "$data/Corvanta.log"
log="$data/Corvanta.log"
# A private home keeps the user's own settings and autostart entries apart; the closed local
# port keeps the demo off the internet.
HOME="$work" CORVANTA_ONLINE_SERVER=http://127.0.0.1:1 "$data/corvanta" --minimized \
    >"$work/corvanta.out" 2>&1 &
corvanta=$!
pids+=("$corvanta")
wait_for "$log" "Capturing Stand-in Game" "the stand-in game's attachment"
wait_for "$log" "Effects loaded: " "the effects"
wait_for "$log" "Overlay placed: bounds=" "the overlay over the game"
# "Overlay placed: bounds=X,Y WIDTHxHEIGHT, ..." as X,Y,WIDTH,HEIGHT.
bounds=$(grep -F "Overlay placed: bounds=" "$log" | tail -n 1 | sed -E 's/.*bounds=(-?[0-9]+),(-?[0-9]+) ([0-9]+)x([0-9]+).*/\1,\2,\3,\4/')
screen changed "$work/game.png" "$bounds" "$limit" "$out/overlay.png" ||
    fail "the effects did not show over the game within $limit s: $out/overlay.png shows the game as it was."

menu="the menu, opened by the key $menu_key,"
if [ -n "$menu_key" ]; then
    screen press "$menu_key"
else
    menu="the menu (no key was pressed: CORVANTA_DEMO_MENU_KEY is empty)"
fi
wait_for "$log" "Menu opened." "$menu"
screen changed "$out/overlay.png" "$bounds" "$limit" "$out/overlay-menu.png" ||
    fail "the menu did not show over the game within $limit s after \"Menu opened.\": $out/overlay-menu.png shows the overlay as it was."
kill -INT "$corvanta"
wait "$corvanta" || true
echo quit >&"$game_fd"
grep -E "Attaching|Capturing|is ready|Overlay placed|Menu opened" "$log" | head -n 8
