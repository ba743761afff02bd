#!/usr/bin/env bash
# Installs what is missing, builds QuibRoll with warnings as errors and runs
# the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci
