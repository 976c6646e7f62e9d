#!/usr/bin/env bash
# Checks that two builds of tallino-gen make the same level files and the same log lines (the
# time stamps aside) for a few seeded runs: ./bench/same_output.sh OLD_TALLINO_GEN NEW_TALLINO_GEN
set -euo pipefail
old=$1
new=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# The last run stalls (level 0's bounds run out below 3000 games): how many candidates it tries
# before the timeout depends on the machine, so there one log need only begin with the other.
for run in "--levels 2 --count 2000 --seed 1" "--levels 2 --count 2000 --seed 7" \
  "--levels 1 --count 2000 --seed 42" "--levels 0,1,2 --count 500 --seed 3" \
  "--levels 0 --count 3000 --timeout 0.02 --seed 5"; do
  for side in old new; do
    bin=$old
    [ "$side" = new ] && bin=$new
    # shellcheck disable=SC2086
    "$bin" levels $run --out "$work/$side" --log "$work/$side.log" >"$work/$side.out" 2>&1
    cut -c25- "$work/$side.log" >"$work/$side.lines"
  done
  if [[ $run == *--timeout* ]]; then
    for side in old new; do
      grep ' saved$' "$work/$side.lines" >"$work/$side.saved" || true
      grep -v ' saved$' "$work/$side.lines" >"$work/$side.tried" || true
    done
    lines=$(wc -l <"$work/old.tried")
    (($(wc -l <"$work/new.tried") < lines)) && lines=$(wc -l <"$work/new.tried")
    for side in old new; do
      { head -n "$lines" "$work/$side.tried" && cat "$work/$side.saved"; } >"$work/$side.lines"
    done
  fi
  if ! diff -r "$work/old" "$work/new" >/dev/null; then
    echo "DIFFERENT level files: $run"
    status=1
  elif ! cmp -s "$work/old.out" "$work/new.out"; then
    echo "DIFFERENT output: $run"
    status=1
  elif ! cmp "$work/old.lines" "$work/new.lines"; then
    echo "DIFFERENT log lines: $run"
    status=1
  else
    echo "same: $run ($(wc -l <"$work/new.lines") log lines)"
  fi
  rm -rf "$work/old" "$work/new"
done
exit $status
