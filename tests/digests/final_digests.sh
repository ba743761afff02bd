#!/usr/bin/env bash
# The recordings and scripts committed in bench/, demos/ and the league's
# reference folder, verified by one build: each must end as final-digests.txt
# says (as the Linux build made it), and the headless course must leave the
# same data files. Run by every build, a Windows one under Wine, so that
# the builds are seen to agree.
#
#   final_digests.sh SOURCE_DIR PROGRAM [RUNNER...]
set -euo pipefail
source_dir=$1
program=$2
shift 2
runner=("$@")
cd "$source_dir"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
checked=0
while read -r kind file result digest rest; do
  [[ -z $kind || $kind == \#* ]] && continue
  case $kind in
    verify)
      # The exit status tells the result, which the table holds too.
      json=$("${runner[@]}" "$program" --verify "$file" --json || true)
      got_result=$(sed -n 's/.*"result":"\([a-z]*\)".*/\1/p' <<<"$json")
      got_digest=$(sed -n 's/.*"finalDigest":"\([0-9a-f]*\)".*/\1/p' <<<"$json")
      if [[ $got_result != "$result" || $got_digest != "$digest" ]]; then
        echo "$file: --verify says ${got_result:-nothing} $got_digest, not $result $digest" >&2
        failed=1
      fi
      ;;
    course)
      # `result` names the data file, `digest` its SHA-256 after the course.
      folder=$scratch/${file//\//_}
      if [[ ! -d $folder ]]; then
        mkdir -p "$folder"
        "${runner[@]}" "$program" --headless --script "$file" --data-dir "$(realpath --relative-to=. "$folder")" >/dev/null
      fi
      got_digest=$(sha256sum <"$folder/$result" | cut -d' ' -f1)
      if [[ $got_digest != "$digest" ]]; then
        echo "$file: the course leaves $result with SHA-256 $got_digest, not $digest" >&2
        failed=1
      fi
      ;;
    *)
      echo "final-digests.txt: unknown line: $kind $file" >&2
      failed=1
      ;;
  esac
  checked=$((checked + 1))
done <"$source_dir/tests/digests/final-digests.txt"
echo "$checked checked"
exit "$failed"
