#!/usr/bin/env bash
# Every include names its header from a layer's root ("play/ball.h"), so
# that the layers' include paths alone decide what a file can reach. A path
# that goes up ("../play/ball.h", or "widgets/../play/ball.h" through the
# layer's link to its folder) finds a higher layer's header from the file's
# own folder, and the build would not stop it.
#
#   includes_from_layer_roots.sh SOURCE_DIR
set -euo pipefail
cd "$1"
going_up='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*/)?\.\./'

# The pattern itself, on lines it must find and lines it must leave.
found=$(grep -cE "$going_up" <<'LINES' || true
#include "../play/ball.h"
#  include "widgets/../play/ball.h"
#include <../host/pc.h>
  #include "./../state/game.h"
#include "play/ball.h"
#include "widgets/strip..h"
// #include "../play/ball.h" in a comment
LINES
)
if [[ $found != 4 ]]; then
  echo "FAIL: the pattern finds $found of the 4 includes that go up" >&2
  exit 1
fi

if grep -rnE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' --include='*.cc' \
  --include='*.in' "$going_up" src tests tools bench fuzz; then
  echo "FAIL: the includes above go up a folder; name the header from its layer's root (\"play/ball.h\")" >&2
  exit 1
fi
echo "every include in src, tests, tools, bench and fuzz names its header from a layer's root"
