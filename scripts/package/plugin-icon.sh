#!/bin/sh
# Draws the plug-in's icon from the V of Resources/Vorlane_Logo.svg (its first
# path, drawn by ImageMagick, which has no SVG reader here): white on a dark
# rounded square. Writes OUTPUT as .ico (256, 48, 32, 16) or .png (SIZE square).
#
# usage: plugin-icon.sh OUTPUT.ico|OUTPUT.png [SIZE]
set -eu
out="$1" size="${2:-256}"
logo="$(dirname "$0")/../../Resources/Vorlane_Logo.svg"
path="$(grep -o 'd="M10,52[^"]*"' "$logo" | head -n 1 | sed 's/^d="//; s/"$//')"
[ -n "$path" ] || { echo "plugin-icon: the V's path is not in $logo" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The V spans x 0..100, y 40..160 of the logo: a 140-unit square around it.
convert -size 256x256 xc:none -fill '#1b1d22' -draw "roundrectangle 0,0 255,255 44,44" \
    -fill none -stroke white -strokewidth 20 \
    -draw "translate 36.57,-54.86 scale 1.8286,1.8286 stroke-linecap round stroke-linejoin round path '$path'" \
    +set date:create +set date:modify -define png:exclude-chunk=time,date "$tmp/icon.png"
case "$out" in
    *.ico) convert "$tmp/icon.png" -define icon:auto-resize=256,48,32,16 "$out" ;;
    *) convert "$tmp/icon.png" -resize "${size}x${size}" -define png:exclude-chunk=time,date "$out" ;;
esac
