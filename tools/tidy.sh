#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over every source file of the
# game, its tests, tools and benchmarks, as the default build compiles them
# (build/default/compile_commands.json; the build is configured when it is
# missing). Exit status 0 when no check finds anything.
#
#   bash tools/tidy.sh [-j N] [FILE-REGEX]
#
# Takes about three minutes on four cores (-j defaults to every CPU this process may use), so CI leaves it out.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
if [[ ${1:-} == -j ]]; then jobs="$2"; shift 2; fi
files="${1:-$PWD/(src|tests|tools|bench)/}"
if [[ ! -f build/default/compile_commands.json ]]; then
  cmake --preset default >/dev/null
fi
run-clang-tidy -quiet -j "$jobs" -p build/default "$files"
