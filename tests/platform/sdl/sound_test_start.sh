# What the window's sound tests share, sourced by them with the game's path
# as their first argument: $quibroll, that path made absolute (the tests run
# the game from a folder of their own), a work folder removed at the end
# whatever happens, and fail to end the test with a message.
#
#   source sound_test_start.sh QUIBROLL_BINARY

quibroll=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
