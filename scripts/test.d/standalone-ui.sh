#!/usr/bin/env bash
# The standalone app in a real window, driven with real mouse events.
exec "$(dirname "$0")/../check-standalone-ui.sh"
