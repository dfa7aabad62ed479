#!/usr/bin/env bash
# Shows Corvanta's main road on a private X server: a stand-in game window, Corvanta started
# minimized with the data folder's preset and the effects drawn in the overlay over the game, then
# its menu opened with the menu key: pictures of the screen go to OUT_FOLDER/overlay.png and
# OUT_FOLDER/overlay-menu.png.
#
#   demo-overlay.sh BUILD_FOLDER DATA_FOLDER OUT_FOLDER
set -euo pipefail
build=$1 data=$2 out=$3
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

wait_for() {  # wait_for FILE TEXT SECONDS
    for _ in $(seq $(($3 * 10))); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "Gave up waiting for \"$2\" in $1." >&2
    return 1
}

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x720x24 -nolisten tcp 2>"$work/xvfb.log" &
pids+=($!)
read -r -t 10 -u "$display_fd" number
export DISPLAY=":$number"
jwm >/dev/null 2>&1 &
pids+=($!)

mkfifo "$work/game-in"
"$build/corvanta_test_window" --title "Stand-in Game" --size 960x540 <"$work/game-in" >"$work/game-out" &
pids+=($!)
exec {game_fd}>"$work/game-in"
wait_for "$work/game-out" "^ready" 10

cat >"$data/games.ini" <<INI
[Games]
Count=1

[Game0]
Executable=corvanta_test_window
Name=Stand-in Game
Enabled=1
INI
rm -f "$data/Corvanta.log"
# A private home keeps the user's own settings and autostart entries apart; the closed local
# port keeps the demo off the internet.
HOME="$work" CORVANTA_ONLINE_SERVER=http://127.0.0.1:1 "$data/corvanta" --minimized \
    >"$work/corvanta.out" 2>&1 &
corvanta=$!
pids+=($corvanta)
wait_for "$data/Corvanta.log" "Overlay placed: bounds=" 60
sleep 2
python3 "$root/scripts/x-screen.py" grab "$out/overlay.png"
python3 "$root/scripts/x-screen.py" press Home
sleep 2
python3 "$root/scripts/x-screen.py" grab "$out/overlay-menu.png"
kill -INT "$corvanta"
wait "$corvanta" || true
echo quit >&"$game_fd"
grep -E "Attaching|Capturing|is ready|Overlay placed" "$data/Corvanta.log" | head -n 8
