#!/usr/bin/env bash
# Installs what is missing, builds QuibRoll and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec ./build/default/quibroll "$@"
