#!/usr/bin/env bash
# Installs what is missing, builds in release mode, renders the example picture with the example
# preset into build/example-output.png, then shows the program's main road on a private X server:
# Corvanta over a stand-in game window with the same preset, and its menu, in pictures of the
# screen written to build/overlay.png and build/overlay-menu.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# Only what this script runs: the program, the setup program and the stand-in game. The tests and
# benchmarks are built by scripts/test.sh and by a plain build of the tree.
dir=$(CORVANTA_TARGETS="corvanta corvanta-setup corvanta_test_window" bash "$root/scripts/build.sh" Release |
    tail -n 1)

# The program's data folder is the folder of its executable.
data="$dir/example-data"
rm -rf "$data"
mkdir -p "$data/lumivane-shaders/Shaders" "$data/presets"
cp "$dir/corvanta" "$data/"
cp "$root/examples/Shaders/"*.fx "$data/lumivane-shaders/Shaders/"
cp "$root/examples/presets/"*.ini "$data/presets/"
printf '[GENERAL]\r\nPresetPath=presets/Example.ini\r\n' >"$data/Corvanta.ini"

"$data/corvanta" --render "$root/examples/picture.png" "$data/presets/Example.ini" \
    "$root/build/example-output.png"
echo "Wrote $root/build/example-output.png"

# The stand-in game is no game of the user's: the first real start looks for installed games,
# also after a demonstration that failed.
trap 'rm -f "$data/games.ini"' EXIT
bash "$root/scripts/demo-overlay.sh" "$dir" "$data" "$root/build"
echo "Wrote $root/build/overlay.png and $root/build/overlay-menu.png"
echo "To play with Corvanta, run the setup program $dir/corvanta-setup on an X11 desktop as the"
echo "user who plays (a copy of that one file will do: it carries the program) and choose Install."
