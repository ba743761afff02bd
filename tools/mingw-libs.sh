#!/usr/bin/env bash
# Builds zlib, libpng and SDL2 for 64-bit Windows with MinGW-w64, static,
# from Debian's own source packages (apt-get source; tools/install-deps.sh
# --windows adds the deb-src entry), and GoogleTest from Debian's
# googletest sources for the tests. Nothing comes from anywhere else.
#
#   bash tools/mingw-libs.sh      prints the folder that holds them
#
# The result is kept in $QUIBROLL_MINGW_CACHE (~/.cache/quibroll-mingw by
# default), one folder per set of source versions and version of this
# script, and built again only when that folder is missing or incomplete.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${QUIBROLL_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quibroll-mingw}
jobs=$(nproc)
host=x86_64-w64-mingw32
toolchain=$here/../cmake/mingw-w64-x86_64.cmake

# Which versions apt would give: the cache is for exactly those.
version_of() { apt-cache showsrc "$1" | awk '/^Version:/ {print $2; exit}'; }
versions="zlib $(version_of zlib) libpng $(version_of libpng1.6) sdl $(version_of libsdl2)"
versions+=" gtest $(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo none)"
# And for this recipe: a change to it builds them anew.
key=$(printf '%s %s' "$versions" "$(sha256sum <"$0")" | sha256sum | cut -c1-16)
prefix=$cache/$key
if [[ -f $prefix/complete ]]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix/lib" "$prefix/include"
echo "Building the Windows libraries ($versions) in $prefix" >&2
cd "$work"
apt-get source -qq zlib libpng1.6 libsdl2 >/dev/null 2>"$work/source.log" || {
  cat "$work/source.log" >&2
  exit 1
}

# zlib: its few sources, compiled as they are.
(
  cd zlib-*/
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    $host-gcc-posix -O2 -c "$c.c" -o "$c.o" &
  done
  wait
  $host-ar rcs "$prefix/lib/libz.a" ./*.o
  cp zlib.h zconf.h "$prefix/include/"
)

cmake_cross() {
  local source=$1
  shift
  cmake -S "$source" -B "$source/build-mingw" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DQUIBROLL_MINGW_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$source/build-mingw" -j"$jobs" >/dev/null
  cmake --install "$source/build-mingw" >/dev/null
}

cmake_cross "$(echo libpng1.6-*/)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"

# SDL2: only what the game uses (video, events, audio, joysticks and
# gamepads, its timer and threads); the rest is left out to keep the build short.
cmake_cross "$(echo libsdl2-*/)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF \
  -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_HIDAPI=ON -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
  -DSDL_RENDER_D3D=ON -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF -DSDL_STATIC_PIC=OFF

# What their licences ask to travel with the programs.
mkdir -p "$prefix/licences"
for package in zlib libpng1.6 libsdl2; do
  cp "$(echo $package-*/)debian/copyright" "$prefix/licences/$package"
done

# GoogleTest, for the unit tests under Wine.
cp -r /usr/src/googletest gtest
cmake_cross gtest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF

touch "$prefix/complete"
echo "$prefix"
