#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need,
# asking apt only for those that are missing.
#
#   bash tools/install-deps.sh          everything the tests need (tools/test.sh, .ci/run)
#   bash tools/install-deps.sh --game   only what building the game needs (tools/play.sh)
#   bash tools/install-deps.sh --windows  what the Windows build needs (tools/windows.sh)
set -euo pipefail
# The game: a compiler, CMake, SDL2 for the window and libpng for the
# screenshots and the icon.
game=(build-essential cmake pkg-config libsdl2-dev libpng-dev)
if [[ ${1:-} == --windows ]]; then
  # MinGW-w64 with posix threads, Wine to run the tests, dpkg-dev to unpack
  # the source packages of the libraries (tools/mingw-libs.sh), GoogleTest's
  # sources, and an X server, xdotool and ImageMagick for the window's test.
  # apt-get source needs a deb-src entry: one for Debian 12's main archive,
  # added for that alone.
  sources=/etc/apt/sources.list.d/quibroll-mingw-src.sources
  if [[ ! -f $sources ]]; then
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm bookworm-updates" \
      "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo tee "$sources" >/dev/null
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  fi
  bash "$(dirname "$0")/apt-install.sh" "${game[@]}" g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev googletest \
    xvfb xdotool imagemagick
  exit 0
fi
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
