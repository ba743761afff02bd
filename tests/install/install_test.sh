#!/usr/bin/env bash
# What cmake --install gives a player: the program, a desktop entry that
# starts it with its data folder in the player's XDG data home, the icon drawn
# from the game's sprites, and a compressed manual page for each program;
# the game's manual page and the README name every option that --help names.
#
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# A tool a check needs: in CI it must be there, elsewhere its check is left out.
have() {
  command -v "$1" >/dev/null && return 0
  [[ ${CI:-} == true ]] && fail "$1 is not installed (tools/install-deps.sh installs it)"
  echo "note: $1 is not installed; its check is left out"
  return 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"

program=$prefix/bin/quibroll
[[ -x $program ]] || fail "no bin/quibroll"
"$program" --version | grep -q '^quibroll [0-9]' || fail "the installed program does not run"

# The desktop entry.
entry=$prefix/share/applications/quibroll.desktop
[[ -f $entry ]] || fail "no share/applications/quibroll.desktop"
if have desktop-file-validate; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
grep -qx 'Icon=quibroll' "$entry" || fail "the desktop entry names no icon quibroll"
grep -qx "TryExec=$program" "$entry" || fail "the desktop entry does not name $program"
# Its command, read as a desktop environment reads it: the string's escapes
# first, then the quoting, which is that of the shell's double quotes. It is
# run with a stand-in for the program that tells what it was given.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
unescaped=${exec_line//\\\\/\\}
eval "set -- $unescaped"
[[ ${!#} == "$program" ]] || fail "the desktop entry's command does not end in $program: $exec_line"
cat >"$work/stand-in" <<'STANDIN'
#!/bin/sh
printf '%s\n' "$@"
STANDIN
chmod +x "$work/stand-in"
arguments=("${@:1:$#-1}" "$work/stand-in")
got=$(env -u XDG_DATA_HOME HOME="$work/home" "${arguments[@]}")
[[ $got == $'--data-dir\n'"$work/home/.local/share/quibroll" ]] || fail "without XDG_DATA_HOME the entry gives: $got"
got=$(env HOME="$work/home" XDG_DATA_HOME="$work/my data" "${arguments[@]}")
[[ $got == $'--data-dir\n'"$work/my data/quibroll" ]] || fail "with XDG_DATA_HOME the entry gives: $got"

# The icon, in every size, a PNG as wide as high.
for size in 32 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/quibroll.png
  [[ -f $icon ]] || fail "no icon of $size x $size"
  signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
  [[ $signature == 89504e470d0a1a0a ]] || fail "the icon of $size is no PNG"
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$icon")
  width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
  height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
  [[ $width == "$size" && $height == "$size" ]] || fail "the icon of $size is $width x $height"
  if [[ $size == 32 ]] && have identify; then
    # The play screen's four colours and no others: blue, cyan, magenta, white.
    colours=$(convert "$icon" -format '%c' histogram:info:- | grep -o '#[0-9A-F]\{6\}' | sort | tr '\n' ' ')
    [[ $colours == "#0000AA #00AAAA #AA00AA #AAAAAA " ]] || fail "the icon has the colours $colours"
  fi
done

# The league, where it is built, with its reference recordings; the league
# installed admits builds by the archive installed beside it: emptied, it
# stops the start.
if [[ -x $prefix/bin/quibroll-league ]]; then
  reference=$prefix/share/quibroll/league-reference
  [[ -f $reference/final-states ]] || fail "no share/quibroll/league-reference/final-states"
  : >"$reference/final-states"
  if timeout 30 "$prefix/bin/quibroll-league" --data "$work/league" --port 0 >/dev/null 2>"$work/league.err"; then
    fail "the installed league started without its reference recordings"
  fi
  grep -qF "$reference: final-states lists no recordings" "$work/league.err" ||
    fail "the installed league does not read the archive installed beside it: $(cat "$work/league.err")"
fi

# The manual pages, compressed, one for every program installed: each
# renders without a warning; the game's names every option --help names.
for installed in "$prefix"/bin/*; do
  name=${installed##*/}
  [[ -f $prefix/share/man/man6/$name.6.gz ]] || fail "no share/man/man6/$name.6.gz for bin/$name"
  if have groff; then
    warnings=$(gzip -dc "$prefix/share/man/man6/$name.6.gz" | groff -man -Tascii -ww -z 2>&1)
    [[ -z $warnings ]] || fail "the manual page of $name has warnings: $warnings"
  fi
done
gzip -dc "$prefix/share/man/man6/quibroll.6.gz" >"$work/quibroll.6"
options=$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[[ -n $options ]] || fail "--help names no option"
for option in $options; do
  grep -qF -- "${option//-/\\-}" "$work/quibroll.6" || fail "the manual page does not name $option"
  grep -qF -- "$option" "$source/README.md" || fail "the README does not name $option"
done
echo "1 passed, 0 failed"
