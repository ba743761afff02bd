#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need,
# asking apt only for those that are missing.
#
#   bash tools/install-deps.sh          everything the tests need (tools/test.sh, .ci/run)
#   bash tools/install-deps.sh --game   only what building the game needs (tools/play.sh)
set -euo pipefail
# The game: a compiler, CMake, SDL2 for the window and libpng for the
# screenshots and the icon.
game=(build-essential cmake pkg-config libsdl2-dev libpng-dev)
if [[ ${1:-} == --game ]]; then
  bash "$(dirname "$0")/apt-install.sh" "${game[@]}"
  exit 0
fi
# The tests, the benchmarks and the league. xvfb, xdotool, x11-utils,
# imagemagick, desktop-file-utils and groff-base serve the tests that run the
# game as a player meets it: in a window on an X server of its own, and
# installed with its desktop entry and manual page; appstream, man-db and
# lintian the test of the Debian packages (cpack -G DEB); clang and its
# runtime the fuzz targets. The league server needs libmicrohttpd (its HTTP
# server), cpp-httplib (the player's client), SQLite and libpq; its tests a
# PostgreSQL server and bubblewrap for the verifiers' sandbox, and iproute2
# and nftables for the test hosts of the many-hosts test (network namespaces
# on a bridge, links cut); systemd for systemd-analyze, which checks the
# package's unit.
packages=("${game[@]}" libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick desktop-file-utils groff-base appstream man-db lintian clang libclang-rt-14-dev
  libcpp-httplib-dev libmicrohttpd-dev libsqlite3-dev libpq-dev postgresql bubblewrap iproute2 nftables systemd "$@")
bash "$(dirname "$0")/apt-install.sh" "${packages[@]}"
# The browser build and its tests.
bash "$(dirname "$0")/web-deps.sh"
