#!/usr/bin/env bash
# Takes the screenshots of docs/screenshots in a real window under Xvfb, at the design size.
# Run from the project root after ./tallino.sh build. SIZE=WxH for another window size,
# OUT=DIR for another folder (the script's paths are rewritten to it) and BIN=FILE for another
# build of tallino.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${SIZE:-540x960}
out=${OUT:-docs/screenshots}
mkdir -p "$out"
bin=${BIN:-build/release/app/tallino}
data=$(mktemp -d)
script=$(mktemp)
trap 'rm -rf "$data" "$script"' EXIT
sed "s|docs/screenshots|$out|g" scripts/screenshots.txt > "$script"
xvfb-run -a -s "-screen 0 2000x1200x24" \
  "$bin" --width "${size%x*}" --height "${size#*x}" --data-dir "$data" \
  --seed 3 --script "$script"
# The games service, the advertising and a page turn, on the small fixture's short rounds.
sed "s|docs/screenshots|$out|g" scripts/screenshots-services.txt > "$script"
rm -rf "$data" && mkdir -p "$data"
xvfb-run -a -s "-screen 0 2000x1200x24" \
  "$bin" --width "${size%x*}" --height "${size#*x}" --data-dir "$data" \
  --seed 3 --config tests/fixtures/small-config.json --script "$script"
# The daily round's card and the statistics at a phone's and a desktop's size, after four days of
# the bot's play at different speeds (each day's round ends when its five games are solved).
for daily in 360x640 1920x1080; do
  rm -rf "$data" && mkdir -p "$data"
  for played in 2026-12-20:0.2 2026-12-21:1.1 2026-12-22:2.2 2026-12-23:0.6; do
    "$bin" --headless --data-dir "$data" --seed 3 --config tests/fixtures/five-games-config.json \
      --bot --bot-delay "${played#*:}" --bot-errors 0.3 --mode daily --level 0 \
      --today "${played%:*}" > /dev/null
  done
  sed "s|docs/screenshots/\([a-z-]*\)\.png|$out/\1-$daily.png|g" scripts/screenshots-daily.txt > "$script"
  xvfb-run -a -s "-screen 0 2000x1200x24" \
    "$bin" --width "${daily%x*}" --height "${daily#*x}" --data-dir "$data" --seed 3 \
    --config tests/fixtures/five-games-config.json --today 2026-12-24 --script "$script"
done
echo "Screenshots in $out/"
