#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need
# (clang and its runtime for the fuzz targets), asking apt only for those
# that are missing.
set -euo pipefail
# xvfb, xdotool, x11-utils, imagemagick, desktop-file-utils and groff-base serve the
# tests that run the game as a player meets it: in a window on an X server of
# its own, and installed with its desktop entry and manual page; appstream
# and man-db the test of the Debian package (cpack -G DEB). The league
# server needs cpp-httplib, SQLite and libpq; its tests a PostgreSQL server
# and bubblewrap for the verifiers' sandbox.
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick desktop-file-utils groff-base appstream man-db clang libclang-rt-14-dev
  libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql bubblewrap "$@")
bash "$(dirname "$0")/apt-install.sh" "${packages[@]}"
# The browser build and its tests.
bash "$(dirname "$0")/web-deps.sh"
