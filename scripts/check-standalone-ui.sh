#!/usr/bin/env bash
# Starts the standalone app in a real window on a virtual display, clicks the
# routing diagram and the distortion power button with real mouse events, and
# checks on screenshots that the panels swap and the section dims.
# Usage: check-standalone-ui.sh [path/to/Standalone/Vorlane]   (needs Xvfb, xdotool, ImageMagick)
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
app="$(realpath -m "${1:-$ROOT/build/Vorlane_artefacts/Release/Standalone/Vorlane}")"
[ -x "$app" ] || die "no standalone app at $app"

if [ "${2:-}" != --on-display ]; then
    on_virtual_display 1280x800x24 bash "$0" "$app" --on-display
    exit 0
fi

work="$(mktemp -d)"
remove_on_exit "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
"$app" > "$work/app.log" 2>&1 &
app_pid=$!
on_exit "kill $app_pid 2>/dev/null"

xdotool search --sync --name '^Vorlane$' > /dev/null
sleep 2

shot() { import -window root "$work/$1.png"; }

# Exact-colour pixels in a rectangle of the editor (x y w h in editor pixels).
count() { # file colour x y w h
    convert "$work/$1.png" -crop "$5x$6+$((ox + $3))+$((oy + $4))" +repage \
        -fuzz 12% -fill white -opaque "$2" -fill black +opaque white -format "%[fx:round(mean*w*h)]" info:
}

shot before
# Find the editor: roughly from the gear (editor 10,13), the top-left-most
# thing in the bar colour, then exactly from the preset name field (262,349).
read -r gx gy < <(convert "$work/before.png" -fuzz 6% -fill black +opaque "#1C91AB" -trim -format "%X %Y\n" info: | tr -d '+')
cx=$((gx - 10 + 257)); cy=$((gy - 13 + 340))
read -r fx fy < <(convert "$work/before.png" -crop "184x40+$cx+$cy" +repage -fuzz 3% -fill black +opaque "#1C91AB" \
                      -trim -format "%X %Y\n" info: | tr -d '+')
ox=$((cx + fx - 262)); oy=$((cy + fy - 349))
echo "editor at $ox,$oy"

fail=0
expect() { # description, condition
    if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}

red="#D8504D"; green="#4BC89A"
expect "distortion power lit at the distortion panel's first position" "[ $(count before $red 358 48 12 12) -gt 5 ]"
expect "filter power lit at the filter panel's first position" "[ $(count before $green 10 48 12 12) -gt 5 ]"

# Click the routing diagram: the filter moves after the distortion.
xdotool mousemove $((ox + 612)) $((oy + 20)) click 1
sleep 1
shot swapped
expect "distortion panel moved to the left" "[ $(count swapped $red 10 48 12 12) -gt 5 ]"
expect "filter panel moved to the middle" "[ $(count swapped $green 184 48 12 12) -gt 5 ]"
drive_lit=$(count swapped $red 66 88 46 46)

# Switch the distortion off with its power button: the button goes grey and
# the three knobs dim.
xdotool mousemove $((ox + 16)) $((oy + 54)) click 1
sleep 1
shot dimmed
expect "distortion power button grey" "[ $(count dimmed $red 10 48 12 12) -eq 0 ]"
expect "drive knob dimmed ($drive_lit lit pixels before)" "[ $drive_lit -gt 0 ] && [ $(count dimmed $red 66 88 46 46) -lt $((drive_lit / 4 + 1)) ]"

if [ -n "${VORLANE_UI_SHOTS:-}" ]; then
    mkdir -p "$VORLANE_UI_SHOTS"
    cp "$work"/*.png "$VORLANE_UI_SHOTS"/
fi

exit $fail
