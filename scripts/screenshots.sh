#!/usr/bin/env bash
# Takes the screenshots of docs/screenshots in a real window under Xvfb, at the design size.
# Run from the project root after ./tallino.sh build. SIZE=WxH for another window size and
# OUT=DIR for another folder (the script's paths are rewritten to it), GAME_LANG=Italian for the
# screens in another language.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${SIZE:-540x960}
out=${OUT:-docs/screenshots}
lang=(--lang "${GAME_LANG:-English}")
mkdir -p "$out"
data=$(mktemp -d)
script=$(mktemp)
trap 'rm -rf "$data" "$script"' EXIT
sed "s|docs/screenshots|$out|g" scripts/screenshots.txt > "$script"
xvfb-run -a -s "-screen 0 2000x1200x24" \
  build/release/app/tallino --width "${size%x*}" --height "${size#*x}" --data-dir "$data" \
  --seed 3 "${lang[@]}" --script "$script"
# The games service, the advertising and a page turn, on the small fixture's short rounds.
sed "s|docs/screenshots|$out|g" scripts/screenshots-services.txt > "$script"
rm -rf "$data" && mkdir -p "$data"
xvfb-run -a -s "-screen 0 2000x1200x24" \
  build/release/app/tallino --width "${size%x*}" --height "${size#*x}" --data-dir "$data" \
  --seed 3 "${lang[@]}" --config tests/fixtures/small-config.json --script "$script"
# The quit question, the network states with no server answering, the typed number, the card.
sed "s|docs/screenshots|$out|g" scripts/screenshots-states.txt > "$script"
rm -rf "$data" && mkdir -p "$data"
xvfb-run -a -s "-screen 0 2000x1200x24" \
  build/release/app/tallino --width "${size%x*}" --height "${size#*x}" --data-dir "$data" \
  --seed 3 "${lang[@]}" --config tests/fixtures/small-config.json --server 127.0.0.1:1 \
  --script "$script"
echo "Screenshots in $out/"
