#!/usr/bin/env python3
"""Fails when a source file includes a header from a folder it may not know.

The folders of src/ stand in layers, each knowing only the ones below it:

    app -> selection, files, painter, settings -> imaging -> viewport -> surface
        -> pictures -> system

and the four feature folders know nothing of one another. Every project
include names its folder ("surface/PictureBox.h"); one that climbs out with
".." or names no folder is refused as well, since it hides where it points.
The picture formats and the system services stand below every control: no
file in pictures/ or system/ includes a header of the toolkit's widgets.

Usage: check_include_layers.py <src folder>
"""

import pathlib
import re
import sys

FEATURES = ("selection", "files", "painter", "settings")
BASE = ("pictures", "system")
BELOW = {
    "system": (),
    "pictures": ("system",),
    "surface": BASE,
    "viewport": ("surface",) + BASE,
    "imaging": ("viewport", "surface") + BASE,
    **{feature: ("imaging", "viewport", "surface") + BASE for feature in FEATURES},
    "app": FEATURES + ("imaging", "viewport", "surface") + BASE,
}
WITHOUT_WIDGETS = BASE
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TOOLKIT_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
# The widget module's classes, and any header named through its folder.
WIDGET_HEADER = re.compile(
    r"^(QtWidgets(/.*)?|Q(Widget|Application|MainWindow|Dialog|MessageBox|FileDialog|"
    r"ProgressDialog|Label|ScrollBar|AbstractScrollArea|ScrollArea|Menu|MenuBar|Action|"
    r"PushButton|AbstractButton|CheckBox|SpinBox|LineEdit|Layout|BoxLayout|HBoxLayout|"
    r"VBoxLayout|GridLayout|FormLayout|Splitter|Frame|StatusBar|ToolTip|Style|"
    r"DialogButtonBox|ComboBox|Slider|ListWidget|GraphicsView|GraphicsScene)\w*)$"
)


def problems_of(path, folder):
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        target = match.group(1)
        parts = target.split("/")
        if ".." in parts:
            yield number, target, "climbs out of its folder"
        elif len(parts) < 2 or parts[0] not in BELOW:
            yield number, target, "names no folder of src/"
        elif folder is not None and parts[0] != folder and parts[0] not in BELOW[folder]:
            yield number, target, f"{folder}/ may not know {parts[0]}/"
    if folder not in WITHOUT_WIDGETS:
        return
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = TOOLKIT_INCLUDE.match(line)
        if match and WIDGET_HEADER.match(match.group(1)):
            yield number, match.group(1), f"{folder}/ may not know the toolkit's widgets"


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1])
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".in") or not path.is_file():
            continue
        relative = path.relative_to(root)
        # Files beside the folders (main.cpp) stand above them all.
        folder = relative.parts[0] if len(relative.parts) > 1 else None
        if folder is not None and folder not in BELOW:
            found.append(f"{relative}: a folder the layers do not name")
            continue
        for number, target, why in problems_of(path, folder):
            found.append(f"{relative}:{number}: #include {target}: {why}")
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layers", file=sys.stderr)
        return 1
    print(f"includes of {root} keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
