#!/usr/bin/env bash
# Builds the page for the browser tests (build/web) and the core's unit tests
# for node (build/web-node) when asked. Skipped (status 77) where emscripten,
# chromium or playwright-core are missing, except in CI.
set -euo pipefail
source_dir="$1"
what="${2:-page}"
cd "$source_dir"
if ! command -v emcc >/dev/null || ! command -v chromium >/dev/null || [[ ! -d build/node/node_modules/playwright-core ]]; then
  if [[ -n "${CI:-}" ]]; then
    echo "emscripten, chromium or playwright-core is missing: bash tools/install-deps.sh installs them" >&2
    exit 1
  fi
  echo "skipped: emscripten, chromium or playwright-core is missing (bash tools/web-deps.sh installs them)"
  exit 77
fi
export NODE_PATH=/usr/share/nodejs
case "$what" in
  page)
    cmake --preset web >/dev/null
    cmake --build --preset web -- --quiet
    ;;
  node)
    cmake --preset web-node >/dev/null
    cmake --build --preset web-node -- --quiet
    ctest --preset web-node -L unit --output-on-failure --quiet
    ;;
esac
