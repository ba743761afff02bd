#!/usr/bin/env bash
# Installs what the browser build and its tests need on Debian 12, asking
# only for what is missing: Debian's emscripten (with its clang and binaryen),
# chromium for the tests, Python for serving the page, and playwright-core
# from npm into build/node (it drives the Debian chromium; no browser of its
# own is downloaded). Node 20 and npm are taken as they are: asking apt for
# them would pull in packages that conflict with the installed ones.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(emscripten chromium python3)
bash tools/apt-install.sh "${packages[@]}"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "tools/web-deps.sh: node and npm are needed (node 18 or later)" >&2
  exit 1
fi
mkdir -p build/node
if ! cmp -s tests/platform/web/package.json build/node/package.json || [[ ! -d build/node/node_modules/playwright-core ]]; then
  cp tests/platform/web/package.json build/node/package.json
  (cd build/node && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error)
fi
