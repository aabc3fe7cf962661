#!/bin/sh
# A run played as shards by GNU parallel on local workers (the ":" login is this machine, as a
# remote one would be named), then merged, must give the summary and digest of the run played in
# one go. Skipped (77) where GNU parallel is not installed; scripts/install-deps installs it.
set -eu
gunrush=$1
if ! command -v parallel >/dev/null 2>&1; then
  echo "GNU parallel is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run="--headless --matches 24 --chains 6 --seed 5 --time-limit 60 --no-progress --jobs 1"

"$gunrush" $run >"$work/whole.txt"
parallel --will-cite --sshlogin 3/: --halt now,fail=1 \
  "'$gunrush' $run --shard {}/3 --json >'$work/shard{}.json'" ::: 1 2 3
"$gunrush" merge "$work"/shard*.json >"$work/merged.txt"

# The first line holds the machine's figures (time, memory); everything after it must agree.
tail -n +2 "$work/whole.txt" >"$work/whole.rest"
tail -n +2 "$work/merged.txt" >"$work/merged.rest"
if ! diff -u "$work/whole.rest" "$work/merged.rest"; then
  echo "the merged shards differ from the whole run"
  exit 1
fi
echo "merged $(tail -n 1 "$work/merged.txt") as the whole run"
