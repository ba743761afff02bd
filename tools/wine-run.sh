#!/usr/bin/env bash
# Runs a Windows program under Wine (Debian's wine and wine64), for CMake's
# cross-compiling emulator: a Wine prefix of the build's own (made on first
# use, $QUIBROLL_WINEPREFIX or ~/.cache/quibroll-wine), no Wine chatter, and
# no display unless the caller gives one.
set -euo pipefail
export WINEPREFIX=${QUIBROLL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quibroll-wine}
export WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
exec wine "$@"
