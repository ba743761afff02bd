# What the window's sound tests share, sourced by them with the game's path
# as their first argument and their own time limit (below ctest's TIMEOUT)
# as the second: $quibroll, that path made absolute (the tests run the game
# from a folder of their own), a work folder removed at the end whatever
# happens, fail to end the test with a message, and bounded to run the game
# within the limit (tests/support/bounded.sh).
#
#   source sound_test_start.sh QUIBROLL_BINARY SECONDS

quibroll=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../../support/bounded.sh" "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
