#!/bin/sh
# The built .clap as Debian's qtractor finds it: its plug-in scanner (the
# program qtractor runs for every plug-in file) loads the module, creates and
# initialises the plug-in and reports what it offers, one line per plug-in:
#   CLAP|name|audio ins:outs|MIDI ins:outs|parameters:outputs|flags|file|index|id
# Vorlane: stereo in and out, one MIDI input, 21 parameters and bypass, an
# editor (EXT). Exits 77 (skipped) where qtractor is not installed.
# usage: qtractor-scan.sh CLAP_FILE
clap="$1"
scanner="${VORLANE_QTRACTOR_SCAN:-}"
if [ -z "$scanner" ]; then
    for candidate in /usr/lib/*/qtractor/qtractor_plugin_scan /usr/lib/qtractor/qtractor_plugin_scan; do
        [ -x "$candidate" ] && scanner="$candidate" && break
    done
fi
if [ -z "$scanner" ] || [ ! -x "$scanner" ]; then
    echo "skipped: qtractor's plug-in scanner is not installed (Debian package qtractor)"
    exit 77
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
out="$(echo "CLAP:$clap" | HOME="$home" QT_QPA_PLATFORM=offscreen timeout 60 "$scanner" 2>"$home/stderr")"
status=$?
echo "$out"
if [ "$status" -ne 0 ]; then
    cat "$home/stderr"
    echo "FAIL: the scanner exited with $status"
    exit 1
fi
lines="$(printf '%s\n' "$out" | grep -c '^CLAP|')"
line="$(printf '%s\n' "$out" | grep '^CLAP|')"
case "$line" in
    "CLAP|Vorlane|2:2|1:0|22:0|"*EXT*"|$clap|0|"*)
        [ "$lines" -eq 1 ] && exit 0 ;;
esac
cat "$home/stderr"
echo "FAIL: expected one line CLAP|Vorlane|2:2|1:0|22:0|...EXT...|$clap|0|..."
exit 1
