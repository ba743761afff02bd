#!/usr/bin/env bash
# Runs a Windows program under Wine (Debian's wine and wine64), for CMake's
# cross-compiling emulator: a Wine prefix of the build's own (made on first
# use, $QUIBROLL_WINEPREFIX or ~/.cache/quibroll-wine), no Wine chatter, and
# no display unless the caller gives one.
set -euo pipefail
export WINEPREFIX=${QUIBROLL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quibroll-wine}
export WINEDEBUG=-all
# Debian's wineserver keeps its socket in a folder of its own under TMPDIR,
# and leaves it behind: it goes into the prefix instead.
export TMPDIR=$WINEPREFIX/tmp
mkdir -p "$TMPDIR"
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
exec wine "$@"
