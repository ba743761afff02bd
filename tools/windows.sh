#!/usr/bin/env bash
# QuibRoll for Windows, cross-built on Debian 12 by MinGW-w64:
#
#   bash tools/windows.sh          build/windows/QuibRoll-VERSION-windows-x64.zip
#   bash tools/windows.sh --test   and the Windows build's tests under Wine
#
# Installs what is missing (tools/install-deps.sh --windows), builds zlib,
# libpng, SDL2 and GoogleTest from Debian's source packages once
# (tools/mingw-libs.sh, kept in $QUIBROLL_MINGW_CACHE), then the programs,
# statically linked: the zip's folder runs on a bare Windows 10. The tests
# run in a Wine prefix of their own ($QUIBROLL_WINEPREFIX, made on first use)
# without a display, but for the window's picture on an X server of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
test=false
[[ ${1:-} == --test ]] && test=true
bash tools/install-deps.sh --windows
source tools/cpus.sh
# Wine's server for the prefix ends with the script (it would linger a few
# seconds after the last program).
export QUIBROLL_WINEPREFIX=${QUIBROLL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quibroll-wine}
trap 'WINEPREFIX=$QUIBROLL_WINEPREFIX TMPDIR=$QUIBROLL_WINEPREFIX/tmp wineserver -k 2>/dev/null || true' EXIT
QUIBROLL_MINGW_PREFIX=$(bash tools/mingw-libs.sh)
export QUIBROLL_MINGW_PREFIX
cmake --preset windows -DBUILD_TESTING="$($test && echo ON || echo OFF)" >/dev/null
cmake --build --preset windows

# The zip: the two programs, stripped, and the players' README in Windows'
# line ends, in a folder of the version's name.
version=$(sed -n 's/^project(quibroll VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=QuibRoll-$version-windows-x64
stage=build/windows/package
rm -rf "$stage" "build/windows/$name.zip"
mkdir -p "$stage/$name"
for program in quibroll quibroll-headless; do
  x86_64-w64-mingw32-strip -o "$stage/$name/$program.exe" "build/windows/$program.exe"
done
sed 's/$/\r/' src/platform/windows/README.txt >"$stage/$name/README.txt"
# The licences of what is linked in: SDL 2, libpng and zlib, MinGW-w64's
# runtime and winpthreads, GCC's runtime libraries.
for licence in "$QUIBROLL_MINGW_PREFIX"/licences/* /usr/share/doc/mingw-w64-common/copyright \
  /usr/share/doc/gcc-mingw-w64-base/copyright; do
  name_of=$(basename "$licence")
  [[ $name_of == copyright ]] && name_of=$(basename "$(dirname "$licence")")
  printf '%s\n\n' "==== $name_of ====" && cat "$licence" && printf '\n'
done | sed 's/$/\r/' >"$stage/$name/THIRD-PARTY-LICENCES.txt"
(cd "$stage" && cmake -E tar cf "../$name.zip" --format=zip --mtime="2000-01-01 00:00:00 UTC" "$name")
echo "build/windows/$name.zip: $(stat -c %s "build/windows/$name.zip") bytes"

if $test; then
  ctest --preset windows -L "unit|window|windows"
fi
