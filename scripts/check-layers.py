#!/usr/bin/env python3
"""Fails when a file in src/ or setup/ includes from a folder above its own.

Every arrow between folders points down: a folder may include from the layers below it, never
from its own layer's other folders nor from above, nor from a lower folder that it is kept apart
from. A file belongs to the longest folder of the table that holds it.
Usage: check-layers.py [SOURCE_ROOT]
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
    ("launcher/pictures",),
    ("launcher/model",),
    ("launcher/tray",),
    ("launcher",),
    ("launcher/interface",),
    ("program", "setup"),
]

# Folders kept apart from some folders below them. The launcher's views and the tray draw only
# from the Model and act only through the Host: what reads the App sits in launcher/model, and
# the frame functions that the App calls in launcher/interface.
APART = {
    "launcher": ("app",),
    "launcher/tray": ("app",),
}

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


def layer_faults(root):
    """One line for each include that points up or sideways, and each file outside the layers."""
    found = []
    for top in ("src", "setup"):
        for file in sorted((root / top).rglob("*")):
            if file.suffix not in SOURCE_SUFFIXES:
                continue
            relative = file.relative_to(root / "src" if top == "src" else root).as_posix()
            own = folder_of(relative)
            if own is None:
                found.append(f"{file.relative_to(root)}: its folder is in no layer; add it to LAYERS")
                continue
            for included in INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace")):
                target = folder_of(included)
                if target is None or target == own:
                    continue
                if RANK[target] >= RANK[own]:
                    found.append(f'{file.relative_to(root)}: includes "{included}" ({own} -> {target}),'
                                 " which is not below it")
                elif target in APART.get(own, ()):
                    found.append(f'{file.relative_to(root)}: includes "{included}" ({own} -> {target}),'
                                 " which it is kept apart from")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    found = layer_faults(root.resolve())
    for line in found:
        print(line)
    print(f"{len(found)} faults in the folder layers.")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
