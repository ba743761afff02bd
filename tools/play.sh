#!/usr/bin/env bash
# Installs what the game's build needs (and nothing the tests need), builds
# the game alone (no tests, no benchmarks) and starts it in a window. Options
# go to the game: bash tools/play.sh --fullscreen
#
# The game keeps its files where the installed game does, in
# $XDG_DATA_HOME/quibroll (~/.local/share/quibroll), never in the checkout;
# a --data-dir among the options names another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "play.sh: checking the packages the game's build needs (tools/install-deps.sh --game)..." >&2
bash tools/install-deps.sh --game
echo "play.sh: configuring the build in build/play (the game only: no tests, no benchmarks)..." >&2
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQUIBROLL_BENCH=OFF >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
echo "play.sh: building quibroll on $jobs processors (a few minutes the first time, seconds after)..." >&2
cmake --build build/play --target quibroll -j "$jobs" -- --no-print-directory >/dev/null ||
  cmake --build build/play --target quibroll -j "$jobs"
data=()
if [[ " $* " != *" --data-dir "* && " $* " != *" --data-dir="* ]]; then
  folder="${XDG_DATA_HOME:-$HOME/.local/share}/quibroll"
  mkdir -p "$folder"
  echo "play.sh: the game's files (best scores, speed, recordings) are kept in $folder" >&2
  data=(--data-dir "$folder")
fi
echo "play.sh: starting build/play/quibroll ${data[*]} $*" >&2
exec ./build/play/quibroll "${data[@]}" "$@"
