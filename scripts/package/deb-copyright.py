#!/usr/bin/env python3
"""The Debian package's machine-readable copyright file (DEP-5): what the binaries
contain, by part, with the licence texts taken from THIRD-PARTY-NOTICES (its texts
A, B and C), so the notices are written once.

usage: deb-copyright.py THIRD-PARTY-NOTICES YEARS > copyright   (YEARS: of the project's own copyright)"""
import re
import sys

notices = open(sys.argv[1]).read()
years = sys.argv[2]


def text(letter):
    """The body of licence text LETTER: after its underlined heading, up to the next."""
    m = re.search(r"^%s\. [^\n]*\n(?:[^\n]*\n)?-+\n\n(.*?)(?=\n[A-Z]\. [^\n]*\n(?:[^\n]*\n)?-+\n|\Z)" % letter,
                  notices, re.S | re.M)
    if not m:
        sys.exit("deb-copyright: no licence text %s in %s" % (letter, sys.argv[1]))
    return "\n".join(" " + line if line.strip() else " ." for line in m.group(1).strip("\n").splitlines())


print(f"""Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vorlane
Upstream-Contact: Halvern_Audio <support@halvern-audio.com>
Source: https://halvern-audio.com
Comment: The binaries contain the parts below; THIRD-PARTY-NOTICES.gz in this
 folder names them with the Debian packages they were built from.

Files: *
Copyright: {years} Halvern_Audio
 2015-2023 Raw Material Software Limited (JUCE 7.0.5)
 2018-2021 Steinberg Media Technologies GmbH (VST3 SDK interface headers)
 Johan Mabille, Sylvain Corlay, Wolf Vollprecht and Martin Renou (xsimd)
 2015 Google Inc. (Roboto Medium typeface)
License: GPL-3 and BSD-3-clause and Apache-2.0
Comment: Every binary contains JUCE (GPL-3; its modules juce_core, juce_events,
 juce_audio_basics and juce_audio_devices also ISC), the VST3 SDK interface
 headers JUCE carries (GPL-3, their base/ files BSD-3-clause; VST is a trademark
 of Steinberg Media Technologies GmbH), xsimd (BSD-3-clause) and the Roboto
 Medium typeface (Apache-2.0, full text in Roboto-LICENSE.txt.gz here).

Files: usr/lib/lv2/* usr/bin/vorlane-render
Copyright: {years} Halvern_Audio
 2015-2023 Raw Material Software Limited (JUCE 7.0.5)
 2018-2021 Steinberg Media Technologies GmbH (VST3 SDK interface headers)
 Johan Mabille, Sylvain Corlay, Wolf Vollprecht and Martin Renou (xsimd)
 2015 Google Inc. (Roboto Medium typeface)
 2006-2022 Steve Harris, David Robillard (LV2 headers, lilv, serd, sord, sratom)
License: GPL-3 and BSD-3-clause and Apache-2.0 and ISC
Comment: As above, with the LV2 headers and libraries JUCE carries (ISC).

Files: usr/lib/clap/*
Copyright: {years} Halvern_Audio
 2015-2023 Raw Material Software Limited (JUCE 7.0.5)
 2018-2021 Steinberg Media Technologies GmbH (VST3 SDK interface headers)
 Johan Mabille, Sylvain Corlay, Wolf Vollprecht and Martin Renou (xsimd)
 2015 Google Inc. (Roboto Medium typeface)
 2021 Alexandre Bique and the CLAP contributors (CLAP 1.1.1 headers)
License: GPL-3 and BSD-3-clause and Apache-2.0 and Expat
Comment: As above, with the CLAP headers (Expat).

License: GPL-3
 This program is free software: you can redistribute it and/or modify it
 under the terms of the GNU General Public License, version 3, as published
 by the Free Software Foundation.
 .
 On Debian systems, the complete text of the GNU General Public License
 version 3 can be found in "/usr/share/common-licenses/GPL-3".

License: Apache-2.0
 On Debian systems, the complete text of the Apache License 2.0 can be found
 in "/usr/share/common-licenses/Apache-2.0".
""")
for name, letter in (("ISC", "A"), ("BSD-3-clause", "B"), ("Expat", "C")):
    print("License: %s\n%s\n" % (name, text(letter)))
