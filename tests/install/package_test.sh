#!/usr/bin/env bash
# The Debian package that cpack -G DEB makes: it holds the program, the
# desktop entry, the icons, the manual page and a valid AppStream metainfo
# file; as root (CI) it is installed with dpkg -i, the installed program and
# manual page are found, and dpkg -r removes it leaving nothing behind.
#
#   package_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
missing=()
for tool in cpack dpkg-deb appstreamcli desktop-file-validate man; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  [[ ${CI:-} == true ]] && fail "${missing[*]} not installed (tools/install-deps.sh installs them)"
  echo "skipped: ${missing[*]} not installed (Debian: appstream, desktop-file-utils, man-db)"
  exit 77
fi

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  fail "cpack -G DEB failed: $(tail -20 "$work/cpack.log")"
package=$(ls "$work"/out/quibroll_*.deb 2>/dev/null | head -n 1)
[[ -n $package ]] || fail "cpack made no quibroll_*.deb: $(ls "$work/out")"

dpkg-deb -c "$package" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/contents"
for file in /usr/bin/quibroll /usr/share/applications/quibroll.desktop /usr/share/man/man6/quibroll.6 \
  /usr/share/metainfo/io.github.quibroll.QuibRoll.metainfo.xml \
  /usr/share/icons/hicolor/32x32/apps/quibroll.png /usr/share/icons/hicolor/256x256/apps/quibroll.png; do
  grep -qx -- "$file" "$work/contents" || fail "the package holds no $file"
done
dpkg-deb -x "$package" "$work/root"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/io.github.quibroll.QuibRoll.metainfo.xml" >"$work/as.log" 2>&1 ||
  fail "the metainfo file is not valid: $(cat "$work/as.log")"
grep -q '^Depends:.*libsdl2' < <(dpkg-deb -f "$package") || fail "the package does not depend on SDL 2"

if [[ $(id -u) -ne 0 ]]; then
  [[ ${CI:-} == true ]] && fail "CI runs as root, to install the package"
  echo "the package is as it should be; installing it is left out (not root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' quibroll 2>/dev/null | grep -q "install ok installed"; then
  fail "a quibroll package is installed already; the test would replace it"
fi
removed=false
cleanup() {
  [[ $removed == true ]] || dpkg -r quibroll >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
dpkg -i "$package" >"$work/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$work/dpkg.log")"
dpkg -L quibroll | sort >"$work/installed"
/usr/bin/quibroll --version | grep -q '^quibroll [0-9]' || fail "the installed quibroll --version does not answer"
[[ $(man -w quibroll) == /usr/share/man/man6/quibroll.6* ]] || fail "man -w quibroll finds $(man -w quibroll 2>&1)"
desktop-file-validate /usr/share/applications/quibroll.desktop || fail "the installed desktop entry is not valid"
grep -qx 'TryExec=/usr/bin/quibroll' /usr/share/applications/quibroll.desktop ||
  fail "the installed desktop entry does not name /usr/bin/quibroll"
dpkg -r quibroll >"$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$work/dpkg.log")"
removed=true
left=()
while read -r path; do
  [[ -f $path || -L $path ]] && left+=("$path")
done <"$work/installed"
((${#left[@]} == 0)) || fail "dpkg -r left behind: ${left[*]}"
dpkg-query -W -f='${Status}' quibroll 2>/dev/null | grep -q "installed" && fail "dpkg still knows quibroll as installed"
echo "the package installs, runs, is found by man, and is removed without a trace"
