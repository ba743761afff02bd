#!/usr/bin/env bash
# No lost league courses, at the size of a busy evening: the lost-runs test of
# the league's suite (tests/league/lost_runs_test.cpp) with 100 courses (or
# N), every one through a league down for a while, answers cut, clients
# killed between their send and the answer, and bursts of 429 and 503. It
# prints how long after the league came back the last course was verified.
#   bash tools/league/lost-runs.sh [N]      (after cmake --build --preset default)
set -euo pipefail
cd "$(dirname "$0")/../.."
QUIBROLL_LOST_RUNS="${1:-100}" exec build/default/quibroll_league_tests --gtest_filter='LostRunsTest.*'
