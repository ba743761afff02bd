#!/usr/bin/env bash
# Installs what is missing, builds QuibRoll with warnings as errors and runs
# the whole test suite, as many jobs at once as this process has CPUs. The
# window's pacing is a measurement, not a check: it runs with the benchmarks
# (ctest --preset ci -L pacing), outside this suite's pass or fail.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
source tools/cpus.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci -LE pacing
