#!/usr/bin/env bash
# The threads of the state and MIDI code under ThreadSanitizer: an audio thread,
# the message thread and a host thread at once. VORLANE_CHECK_TSAN=0 skips it.
set -euo pipefail
if [ "${VORLANE_CHECK_TSAN:-1}" = 0 ]; then
  echo "tsan: skipped (VORLANE_CHECK_TSAN=0)"
  exit 0
fi
exec bash "$(dirname "$0")/../tsan-stress.sh"
