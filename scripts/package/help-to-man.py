#!/usr/bin/env python3
"""vorlane-render's man page from its --help text: the usage line as the synopsis,
each option as a tagged paragraph, the exit status at the end.

usage: help-to-man.py VERSION HELP_FILE > vorlane-render.1"""
import re
import sys

version, path = sys.argv[1], sys.argv[2]
lines = open(path).read().splitlines()


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


out = ['.TH VORLANE-RENDER 1 "" "Vorlane %s" "User Commands"' % version,
       ".SH NAME", "vorlane-render \\- render audio through the Vorlane plug-in from the command line",
       ".SH SYNOPSIS", ".B vorlane-render", "[\\fIoptions\\fR]",
       ".SH DESCRIPTION",
       "Loads the Vorlane VST3 (or an LV2 with \\fB\\-\\-lv2\\fR) as a host loads it and renders a demo signal, "
       "an audio file or a folder of them through it, with the parameters, state, preset and quality given.",
       ".SH OPTIONS"]
tail = []
for line in lines[1:]:
    m = re.match(r"^  (-[-\w]+)(?: ([A-Z0-9|=]+[a-z]?))?\s+(\S.*)$", line)
    if m:
        flag, arg, text = m.groups()
        out += [".TP", "\\fB%s\\fR%s" % (roff(flag), " \\fI%s\\fR" % roff(arg) if arg else ""), roff(text)]
    elif line.startswith("   ") and out[-1] != ".TP":
        out.append(roff(line.strip()))
    elif line.strip():
        tail.append(re.sub(r"^Exit status:\s*", "", line.strip()))
if tail:
    out += [".SH EXIT STATUS", roff(" ".join(tail))]
out += [".SH SEE ALSO", ".BR vorlane (1)"]
print("\n".join(out))
