#!/usr/bin/env bash
# The page's program must stay under 100,000 bytes gzipped (gzip -9): the
# check fails, with the sizes, when a change grows it past that. Skipped
# (status 77) where the page was never built, as where emscripten is
# missing, except in CI, where it must be there.
set -euo pipefail
wasm="$1/quibroll.wasm"
limit=100000
if [[ ! -f "$wasm" ]]; then
  if [[ -n "${CI:-}" ]]; then
    echo "no $wasm: the page is not built" >&2
    exit 1
  fi
  echo "skipped: no $wasm, the page is not built (bash tools/web.sh build builds it)"
  exit 77
fi
raw=$(stat -c %s "$wasm")
packed=$(gzip -9 -c "$wasm" | wc -c)
echo "quibroll.wasm: $raw bytes, $packed gzipped (gzip -9); the limit is $limit"
if ((packed > limit)); then
  echo "quibroll.wasm is $((packed - limit)) bytes over the limit gzipped" >&2
  exit 1
fi
