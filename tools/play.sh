#!/usr/bin/env bash
# Installs what is missing, builds the game alone (no tests, no benchmarks)
# and starts it in a window. Options go to the game: bash tools/play.sh --fullscreen
set -euo pipefail
cd "$(dirname "$0")/.."
echo "play.sh: checking the packages the build needs (tools/install-deps.sh)..." >&2
bash tools/install-deps.sh
echo "play.sh: configuring the build in build/play (the game only: no tests, no benchmarks)..." >&2
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQUIBROLL_BENCH=OFF >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
echo "play.sh: building quibroll on $jobs processors (a minute at most the first time, seconds after)..." >&2
cmake --build build/play --target quibroll -j "$jobs" -- --no-print-directory >/dev/null ||
  cmake --build build/play --target quibroll -j "$jobs"
echo "play.sh: starting build/play/quibroll $*" >&2
exec ./build/play/quibroll "$@"
