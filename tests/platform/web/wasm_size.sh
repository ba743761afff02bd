#!/usr/bin/env bash
# The page's program must stay under 100,000 bytes gzipped (gzip -9): the
# check fails, with the sizes, when a change grows it past that.
set -euo pipefail
wasm="$1/quibroll.wasm"
limit=100000
if [[ ! -f "$wasm" ]]; then
  echo "no $wasm: the page is not built" >&2
  exit 1
fi
raw=$(stat -c %s "$wasm")
packed=$(gzip -9 -c "$wasm" | wc -c)
echo "quibroll.wasm: $raw bytes, $packed gzipped (gzip -9); the limit is $limit"
if ((packed > limit)); then
  echo "quibroll.wasm is $((packed - limit)) bytes over the limit gzipped" >&2
  exit 1
fi
