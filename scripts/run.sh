#!/usr/bin/env bash
# Installs what is missing, builds in release mode and renders the example picture with the
# example preset into build/example-output.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
dir=$(bash "$root/scripts/build.sh" Release | tail -n 1)

# The program's data folder is the folder of its executable.
data="$dir/example-data"
rm -rf "$data"
mkdir -p "$data/lumivane-shaders/Shaders" "$data/presets"
cp "$dir/corvanta" "$data/"
cp "$root/examples/Shaders/"*.fx "$data/lumivane-shaders/Shaders/"
cp "$root/examples/presets/"*.ini "$data/presets/"
"$data/corvanta" --render "$root/examples/picture.png" "$data/presets/Example.ini" \
    "$root/build/example-output.png"
echo "Wrote $root/build/example-output.png"
