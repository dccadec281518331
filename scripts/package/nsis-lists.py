#!/usr/bin/env python3
"""Writes the installer's two file lists from the staged Windows tree, so that the
uninstaller removes exactly what the installer wrote: install-files.nsh and
uninstall-files.nsh in STAGE.

usage: nsis-lists.py STAGE
STAGE/vst3 goes to %CommonProgramFiles%\\VST3, STAGE/clap to %CommonProgramFiles%\\CLAP,
STAGE/app to the install folder."""
import os
import sys

stage = sys.argv[1]
roots = [("vst3", r"$COMMONFILES64\VST3"), ("clap", r"$COMMONFILES64\CLAP"), ("app", r"$INSTDIR")]
install, remove = [], []
for sub, target in roots:
    top = os.path.join(stage, sub)
    if not os.path.isdir(top):
        continue
    dirs = []
    for folder, subfolders, files in sorted(os.walk(top)):
        subfolders.sort()
        rel = os.path.relpath(folder, top)
        dest = target if rel == "." else target + "\\" + rel.replace("/", "\\")
        install.append(f'SetOutPath "{dest}"')
        for name in sorted(files):
            install.append(f'File "{os.path.join(folder, name)}"')
            remove.append(f'Delete "{dest}\\{name}"')
        if rel != ".":
            dirs.append(dest)
    # Deepest first, and only when empty.
    remove += [f'RMDir "{d}"' for d in sorted(dirs, key=lambda d: -d.count("\\"))]
for name, lines in (("install-files.nsh", install), ("uninstall-files.nsh", remove)):
    with open(os.path.join(stage, name), "w") as out:
        out.write("\n".join(lines) + "\n")
