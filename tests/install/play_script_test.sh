#!/usr/bin/env bash
# tools/play.sh as a newcomer meets it: on a machine without node or npm it
# builds the game alone and plays, and the game keeps its files in the XDG
# data folder (or the --data-dir given), never in the checkout.
#
#   play_script_test.sh SOURCE_DIR
set -euo pipefail

source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A checkout of its own, so that what play.sh builds and what the game writes
# are seen apart from the tree under test.
tree=$work/tree
mkdir -p "$tree"
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -

# The commands of this machine less node and npm.
bin=$work/bin
mkdir -p "$bin"
IFS=: read -ra folders <<<"$PATH"
for folder in "${folders[@]}"; do
  for program in "$folder"/*; do
    name=${program##*/}
    case "$name" in node | nodejs | npm | npx) continue ;; esac
    [[ -x $program && ! -e $bin/$name ]] && ln -s "$program" "$bin/$name"
  done
done
PATH=$bin command -v node >/dev/null && fail "node is still on the PATH given to play.sh"

cat >"$work/title.txt" <<'SCRIPT'
clock 12:00:00
wait 12s
key G
wait 2s
quit
SCRIPT

play() {
  env -u XDG_DATA_HOME HOME="$work/home" PATH="$bin" bash "$tree/tools/play.sh" "$@"
}

mkdir -p "$work/home"
play --headless --script "$work/title.txt" >"$work/out.log" 2>&1 ||
  fail "play.sh without node or npm failed: $(tail -n 20 "$work/out.log")"
folder=$work/home/.local/share/quibroll
[[ -f $folder/QUIBSPED.DAT ]] || fail "the game wrote no QUIBSPED.DAT in $folder: $(tail -n 20 "$work/out.log")"
grep -qF "kept in $folder" "$work/out.log" || fail "play.sh did not say where the game's files are: $(cat "$work/out.log")"
left=$(find "$tree" -path "$tree/build" -prune -o -newer "$work/title.txt" -type f -print)
[[ -z $left ]] || fail "the game wrote into the checkout: $left"

# A --data-dir of the player's own is used as it is.
rm -rf "$folder"
play --headless --script "$work/title.txt" --data-dir "$work/own" >"$work/own.log" 2>&1 ||
  fail "play.sh --data-dir failed: $(tail -n 20 "$work/own.log")"
[[ -f $work/own/QUIBSPED.DAT ]] || fail "the game wrote no QUIBSPED.DAT in the --data-dir given"
[[ ! -e $folder ]] || fail "play.sh made its own data folder although --data-dir was given"
echo "play.sh built and played without node or npm; the files went to $folder"
