#!/usr/bin/env bash
# The Debian packages that cpack -G DEB makes from one build: quibroll, what
# a player installs (the game, its build without the window, the desktop
# entry, the icons, a valid AppStream metainfo file and the manual pages),
# and, where the league is built, quibroll-league, what a league operator
# installs (the server, its player's client, the reference recordings and
# their manual pages, and the service: its systemd unit, its user and its
# settings in /etc). Each is lintian-clean at errors and warnings, holds
# its own files and no other's, depends on what its programs need (the
# player's on none of the league's libraries), and has a manual page for
# each program that renders and names every option its --help names. As
# root (CI) they are installed with dpkg -i, the installed programs run and
# their manual pages are found, the league starts with the installed game
# as its verifier, the service's user is made and its unit passes
# systemd-analyze verify (and, where systemd runs the machine, starts and
# serves), and dpkg --purge removes them leaving nothing behind.
#
#   package_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
league_pid=
installed=()
cleanup() {
  [[ -n $league_pid ]] && kill "$league_pid" 2>/dev/null && wait "$league_pid" 2>/dev/null
  local i
  for ((i = ${#installed[@]} - 1; i >= 0; i--)); do
    dpkg --purge "${installed[i]}" >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
missing=()
for tool in cpack dpkg-deb lintian appstreamcli desktop-file-validate groff man; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  [[ ${CI:-} == true ]] && fail "${missing[*]} not installed (tools/install-deps.sh installs them)"
  echo "skipped: ${missing[*]} not installed (Debian: lintian, appstream, desktop-file-utils, groff-base, man-db)"
  exit 77
fi

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  fail "cpack -G DEB failed: $(tail -20 "$work/cpack.log")"

# The packages expected of this build, and the programs each holds.
packages=(quibroll)
declare -A programs=([quibroll]=quibroll)
[[ -x $build/quibroll-headless ]] && programs[quibroll]+=" quibroll-headless"
if [[ -x $build/quibroll-league ]]; then
  packages+=(quibroll-league)
  programs[quibroll-league]="quibroll-league quibroll-league-play"
fi
made=$(for file in "$work"/out/*.deb; do
  file=${file##*/}
  echo "${file%%_*}"
done | sort)
[[ $made == "$(printf '%s\n' "${packages[@]}" | sort)" ]] ||
  fail "cpack made $(ls "$work/out") where it should make the packages ${packages[*]}"

declare -A deb
for package in "${packages[@]}"; do
  deb[$package]=$(ls "$work"/out/"$package"_*.deb)
  mkdir -p "$work/root/$package"
  dpkg-deb -x "${deb[$package]}" "$work/root/$package"
  dpkg-deb -c "${deb[$package]}" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./|/|' | sort >"$work/$package.files"
  dpkg-deb -f "${deb[$package]}" >"$work/$package.control"
done
field() { sed -n "s/^$2: //p" "$work/$1.control"; }
version=$(field quibroll Version)

# lintian, at its most particular: any error or warning fails (its notes are
# printed; what the packages tell it is in data/debian/*.lintian-overrides).
for package in "${packages[@]}"; do
  # lintian leaves caches of its own in TMPDIR: they go with the work folder.
  TMPDIR=$work lintian -I -E --pedantic --fail-on error,warning "${deb[$package]}" >"$work/lintian.log" 2>&1 ||
    fail "lintian on $package: $(grep -v 'root privileges' "$work/lintian.log")"
  grep -v 'root privileges' "$work/lintian.log" || true
done

# What each package holds, and what it must leave to the other.
game_files=(/usr/share/applications/quibroll.desktop
  /usr/share/metainfo/io.github.quibroll.QuibRoll.metainfo.xml
  /usr/share/icons/hicolor/{32x32,64x64,128x128,256x256}/apps/quibroll.png)
league_files=(/usr/share/quibroll/league-reference/final-states /usr/lib/systemd/system/quibroll-league.service
  /usr/lib/sysusers.d/quibroll-league.conf /etc/quibroll-league/league.conf)
if [[ -v 'programs[quibroll-league]' ]]; then
  while read -r recording _; do
    league_files+=("/usr/share/quibroll/league-reference/$recording")
  done <"$work/root/quibroll-league/usr/share/quibroll/league-reference/final-states"
fi
for package in "${packages[@]}"; do
  wanted=("/usr/share/doc/$package/copyright" "/usr/share/doc/$package/changelog.Debian.gz")
  for program in ${programs[$package]}; do
    wanted+=("/usr/games/$program" "/usr/share/man/man6/$program.6.gz")
  done
  if [[ $package == quibroll ]]; then wanted+=("${game_files[@]}"); else wanted+=("${league_files[@]}"); fi
  for file in "${wanted[@]}"; do
    grep -qx -- "$file" "$work/$package.files" || fail "$package holds no $file"
  done
  printf '%s\n' "${wanted[@]}" | sort >"$work/$package.wanted"
  extra=$(comm -13 "$work/$package.wanted" "$work/$package.files" |
    grep -v "^/usr/share/lintian/overrides/$package$\|^/usr/share/doc/$package/" || true)
  [[ -z $extra ]] || fail "$package holds what it should not: $extra"
  # Its changelog is of this version, and its copyright file machine-readable.
  head=$(gzip -dc "$work/root/$package/usr/share/doc/$package/changelog.Debian.gz" | head -n 1)
  [[ $head == "quibroll ($version) "* ]] || fail "the changelog of $package begins $head, not with version $version"
  [[ $(head -n 1 "$work/root/$package/usr/share/doc/$package/copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the copyright file of $package is not machine-readable"
done

# Dependencies: the player's package names none of the league's libraries;
# the league's names the game's build of the same version.
depends=$(field quibroll Depends)
for library in libsdl2 libpng; do
  grep -q "$library" <<<"$depends" || fail "quibroll does not depend on $library: $depends"
done
for library in libpq libsqlite3 libcpp-httplib libmicrohttpd; do
  grep -q "$library" <<<"$depends" && fail "quibroll depends on $library, the league's: $depends"
done
if [[ -v 'programs[quibroll-league]' ]]; then
  depends=$(field quibroll-league Depends)
  for library in "quibroll (= $version)" libpq libsqlite3 libcpp-httplib libmicrohttpd; do
    grep -qF "$library" <<<"$depends" || fail "quibroll-league does not depend on $library: $depends"
  done
fi
for package in "${packages[@]}"; do
  [[ $(field "$package" Section) == games && $(field "$package" Version) == "$version" ]] ||
    fail "$package is not a game of version $version"
  [[ $(dpkg-deb -f "${deb[$package]}" Description | wc -l) -gt 3 ]] ||
    fail "$package has no description beyond its summary"
done

# The manual pages: each renders without a warning, names its program, and
# names every option the program's --help prints.
for package in "${packages[@]}"; do
  for program in ${programs[$package]}; do
    page=$work/root/$package/usr/share/man/man6/$program.6.gz
    warnings=$(gzip -dc "$page" | groff -man -Tascii -ww -z 2>&1)
    [[ -z $warnings ]] || fail "the manual page of $program has warnings: $warnings"
    gzip -dc "$page" | grep -q "^$program \\\\- " || fail "the manual page of $program does not say what $program is"
    options=$("$work/root/$package/usr/games/$program" --help 2>&1 | grep -o -- '--[a-z][a-z-]*' | sort -u || true)
    [[ -n $options ]] || fail "$program --help names no option"
    for option in $options; do
      gzip -dc "$page" | grep -qF -- "${option//-/\\-}" || fail "the manual page of $program does not name $option"
    done
  done
done
appstreamcli validate --no-net "$work/root/quibroll/usr/share/metainfo/io.github.quibroll.QuibRoll.metainfo.xml" \
  >"$work/as.log" 2>&1 || fail "the metainfo file is not valid: $(cat "$work/as.log")"

if [[ $(id -u) -ne 0 ]]; then
  [[ ${CI:-} == true ]] && fail "CI runs as root, to install the packages"
  echo "the packages are as they should be; installing them is left out (not root)"
  exit 0
fi
# Two test runs on one machine take their turns at the system's packages:
# the other's installation would look like a package installed already.
exec {turn}>/run/lock/quibroll-package-test.lock
flock "$turn"
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    fail "a $package package is installed already; the test would replace it"
  fi
done

# The player's package alone, then the league's beside it.
for package in "${packages[@]}"; do
  installed+=("$package")
  dpkg -i "${deb[$package]}" >"$work/dpkg.log" 2>&1 || fail "dpkg -i $package failed: $(cat "$work/dpkg.log")"
  for program in ${programs[$package]}; do
    [[ $(man -w "$program") == "/usr/share/man/man6/$program.6.gz" ]] || fail "man -w $program finds $(man -w "$program" 2>&1)"
  done
done
for program in ${programs[quibroll]}; do
  "/usr/games/$program" --version | grep -q '^quibroll [0-9]' || fail "the installed $program --version does not answer"
done
desktop-file-validate /usr/share/applications/quibroll.desktop || fail "the installed desktop entry is not valid"
grep -qx 'TryExec=/usr/games/quibroll' /usr/share/applications/quibroll.desktop ||
  fail "the installed desktop entry does not name /usr/games/quibroll"

# The installed league admits the installed game as its verifier (it
# replays the reference recordings with it) and serves; its first line says
# so. The limits are far beyond what the replays take.
if [[ -v 'programs[quibroll-league]' ]]; then
  mkfifo "$work/league.out"
  timeout 120 /usr/games/quibroll-league --data "$work/league" --port 0 --workers 1 --no-web --verify-seconds 100 --lease-seconds 110 \
    >"$work/league.out" 2>"$work/league.err" &
  league_pid=$!
  exec {out}<"$work/league.out"
  read -r -u "$out" line || line=
  [[ $line == "quibroll-league: serving http://127.0.0.1:"*" 1 build(s)"* ]] ||
    fail "the installed league does not serve: $line $(cat "$work/league.err")"
  kill "$league_pid"
  wait "$league_pid" || fail "the installed league did not stop at SIGTERM: $(cat "$work/league.err")"
  league_pid=
  exec {out}<&-

  # The service: its own user, a unit systemd takes, settings the league reads.
  getent passwd quibroll-league >/dev/null || fail "the package made no user quibroll-league"
  [[ $(stat -c %U /etc/quibroll-league/league.conf) == root ]] || fail "the service's settings are not root's"
  unit=/usr/lib/systemd/system/quibroll-league.service
  if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify "$unit" >"$work/verify.log" 2>&1 || fail "systemd-analyze verify: $(cat "$work/verify.log")"
    systemd-analyze security --offline=true "$unit" 2>/dev/null | tail -n 1 || true
  elif [[ ${CI:-} == true ]]; then
    fail "systemd-analyze is not installed (tools/install-deps.sh installs systemd)"
  fi
  if [[ -d /run/systemd/system ]]; then
    systemctl daemon-reload
    systemctl start quibroll-league || fail "the service did not start: $(journalctl -u quibroll-league -n 20)"
    for _ in $(seq 600); do
      journalctl -u quibroll-league -o cat | grep -q "serving http://127.0.0.1:8017/" && break
      systemctl is-active -q quibroll-league || break
      sleep 0.1
    done
    journalctl -u quibroll-league -o cat | grep -q "serving http://127.0.0.1:8017/" ||
      fail "the service does not serve: $(journalctl -u quibroll-league -n 20 -o cat)"
    systemctl stop quibroll-league
  else
    echo "the service is not started: systemd does not run this machine"
  fi
fi

for ((i = ${#installed[@]} - 1; i >= 0; i--)); do
  package=${installed[i]}
  dpkg --purge "$package" >"$work/dpkg.log" 2>&1 || fail "dpkg --purge $package failed: $(cat "$work/dpkg.log")"
  unset 'installed[i]'
  [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == "install ok installed" ]] && fail "dpkg still knows $package as installed"
  left=()
  while read -r path; do
    [[ -e $path || -L $path ]] && left+=("$path")
  done <"$work/$package.files"
  ((${#left[@]} == 0)) || fail "dpkg --purge $package left behind: ${left[*]}"
done
echo "the packages ${packages[*]} are lintian-clean, install, run, are found by man, and are removed without a trace"
