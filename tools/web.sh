#!/usr/bin/env bash
# QuibRoll in the browser.
#   bash tools/web.sh          install what is missing, build, and serve the page on 127.0.0.1
#                              (compressed, by tools/web-server.py)
#   bash tools/web.sh build    install what is missing and build the page into build/web
# build/web is a static folder: copy it to any web host as it is (each file's
# .gz copy beside it, for a host that sends those as they are).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/web-deps.sh
# Debian's emscripten finds its JavaScript packages only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
source tools/cpus.sh
cmake --preset web >/dev/null
cmake --build --preset web
case "${1:-serve}" in
  build) echo "The page is in build/web" ;;
  serve)
    port="${PORT:-8000}"
    echo "QuibRoll is at http://127.0.0.1:${port}/ (Ctrl+C ends the server)"
    exec python3 tools/web-server.py --port "$port" --directory build/web
    ;;
  *)
    echo "usage: bash tools/web.sh [build]" >&2
    exit 2
    ;;
esac
