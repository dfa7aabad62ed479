#!/usr/bin/env python3
"""Fails when a file in src/ or setup/ includes from a folder above its own.

Every arrow between folders points down: a folder may include from the layers below it, never
from its own layer's other folders nor from above. A file belongs to the longest folder of the
table that holds it. Usage: check-layers.py [SOURCE_ROOT]
"""

import pathlib
import re
import sys

# Bottom to top; the folders of one layer do not include each other.
LAYERS = [
    ("platform",),
    ("core",),
    ("core/gpu", "compiler", "online"),
    ("effects", "ui"),
    ("addons",),
    ("app",),
    ("launcher/model",),
    ("launcher/tray",),
    ("launcher",),
    ("program", "setup"),
]

RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = {".c", ".cpp", ".h", ".hpp"}


def folder_of(path):
    """The longest folder of the table that path (relative to src/, or setup/...) lies in."""
    parts = path.split("/")
    for length in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:length])
        if folder in RANK:
            return folder
    return None


def upward_includes(root):
    found = []
    for top in ("src", "setup"):
        for file in sorted((root / top).rglob("*")):
            if file.suffix not in SOURCE_SUFFIXES:
                continue
            relative = file.relative_to(root / "src" if top == "src" else root).as_posix()
            own = folder_of(relative)
            if own is None:
                found.append((file.relative_to(root), "(none)", "its folder is in no layer"))
                continue
            for included in INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace")):
                target = folder_of(included)
                if target is None or target == own:
                    continue
                if RANK[target] >= RANK[own]:
                    found.append((file.relative_to(root), included, f"{own} -> {target}"))
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    found = upward_includes(root.resolve())
    for file, included, arrow in found:
        print(f"{file}: includes \"{included}\" ({arrow}), which is not below it")
    print(f"{len(found)} includes point up or sideways between folders.")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
