#!/usr/bin/env bash
# The readers of outside documents under ASan + UBSan, then each fuzz target
# for a bounded time (see scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/fuzz.sh "${VORLANE_FUZZ_SECONDS:-45}"
