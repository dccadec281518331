#!/bin/sh
# Runs a command on its own virtual X server. The server picks a free display
# itself (-displayfd), so parallel test runs never race for the same one.
# VORLANE_XVFB_SCREEN sets its screen (default 1280x1024x24).
set -u

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

Xvfb -displayfd 3 -screen 0 "${VORLANE_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!

tries=0
while [ ! -s "$dir/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "run-with-xvfb: the X server did not start" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    sleep 0.05
done

DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY

# Under LeakSanitizer, leave the X libraries' allocations out of the report.
LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp}"
export LSAN_OPTIONS

"$@"
status=$?

kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
