#!/usr/bin/env bash
# Takes the screenshots of docs/screenshots in a real window under Xvfb, at the design size.
# Run from the project root after ./tallino.sh build. SIZE=WxH for another window size,
# OUT=DIR for another folder (the script's paths are rewritten to it), GAME_LANG=Italian for the
# screens in another language and BIN=FILE for another build of tallino.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${SIZE:-540x960}
out=${OUT:-docs/screenshots}
lang=(--lang "${GAME_LANG:-English}")
mkdir -p "$out"
bin=${BIN:-build/release/app/tallino}
data=$(mktemp -d)
script=$(mktemp)
trap 'rm -rf "$data" "$script"' EXIT
sed "s|docs/screenshots|$out|g" scripts/screenshots.txt > "$script"
xvfb-run -a -s "-screen 0 2000x1200x24" \
  "$bin" --width "${size%x*}" --height "${size#*x}" --data-dir "$data" \
  --seed 3 "${lang[@]}" --no-first-game --script "$script"
# The games service, the advertising and a page turn, on the small fixture's short rounds.
sed "s|docs/screenshots|$out|g" scripts/screenshots-services.txt > "$script"
rm -rf "$data" && mkdir -p "$data"
xvfb-run -a -s "-screen 0 2000x1200x24" \
  "$bin" --width "${size%x*}" --height "${size#*x}" --data-dir "$data" \
  --seed 3 "${lang[@]}" --no-first-game --config tests/fixtures/small-config.json --script "$script"
# The quit question, the network states with no server answering, the typed number, the card.
# The status line it waits for is in the screens' language.
failed=$(python3 -c 'import json,sys; w={i["key"]: i["value"] for i in json.load(open(sys.argv[1]))["items"]}; print(w["match_could_not_connect"] + w["match_why_no_answer"])' \
  "assets/lang/$(echo "${GAME_LANG:-English}" | tr a-z A-Z).json")
sed -e "s|docs/screenshots|$out|g" -e "s|Could not connect: the server does not answer.|$failed|" \
  scripts/screenshots-states.txt > "$script"
rm -rf "$data" && mkdir -p "$data"
xvfb-run -a -s "-screen 0 2000x1200x24" \
  "$bin" --width "${size%x*}" --height "${size#*x}" --data-dir "$data" \
  --seed 3 "${lang[@]}" --no-first-game --config tests/fixtures/small-config.json --server 127.0.0.1:1 \
  --script "$script"
# The larger text and the high-contrast tiles, switched on in the profile.
sed "s|docs/screenshots|$out|g" scripts/screenshots-reading.txt > "$script"
rm -rf "$data" && mkdir -p "$data"
xvfb-run -a -s "-screen 0 2000x1200x24" \
  "$bin" --width "${size%x*}" --height "${size#*x}" --data-dir "$data" \
  --seed 3 "${lang[@]}" --no-first-game --config tests/fixtures/small-config.json --script "$script"
# A first start: the first game walked through, then practice.
sed "s|docs/screenshots|$out|g" scripts/screenshots-first.txt > "$script"
rm -rf "$data" && mkdir -p "$data"
xvfb-run -a -s "-screen 0 2000x1200x24" \
  "$bin" --width "${size%x*}" --height "${size#*x}" --data-dir "$data" \
  --seed 3 "${lang[@]}" --config tests/fixtures/small-config.json --script "$script"
# The daily round against a tallino-server (on a test clock): four earlier days of Cy's, then
# Ada's and Bob's rounds of the day, then Cy's in a window: the card with its rank, the
# statistics and the day's board, at a phone's and a desktop's size. Rounds of 30 s of the five
# fixture games.
server=$(dirname "$(dirname "$bin")")/server/tallino-server
python3 -c 'import json,sys; c=json.load(open(sys.argv[1])); c["Level0_duration"]=30; json.dump(c, open(sys.argv[2], "w"))' \
  tests/fixtures/five-games-config.json "$data.daily.json"
serverPid=
trap 'if [ -n "$serverPid" ]; then kill "$serverPid" 2>/dev/null || true; fi; rm -rf "$data" "$script" "$data.daily.json"' EXIT
for daily in 360x640 1920x1080; do
  rm -rf "$data" && mkdir -p "$data"
  port=$((17100 + RANDOM % 800))
  "$server" --port 0 --http-port "$port" --config "$data.daily.json" --db "$data/games.db" \
    --test-clock > "$data/server.log" 2>&1 &
  serverPid=$!
  sleep 1
  bot() {
    "$bin" --headless --data-dir "$data/$1" --seed 3 --config "$data.daily.json" \
      --games-url "http://127.0.0.1:$port" --name "$1" --bot --bot-delay "$2" --bot-errors 0.2 \
      --mode daily --level 0 --today "$3" > /dev/null
  }
  bot Cy 0.5 2026-12-20 && bot Cy 1.0 2026-12-21 && bot Cy 0.7 2026-12-23
  bot Ada 0.6 2026-12-23 && bot Ada 0.8 2026-12-24 && bot Bob 0.5 2026-12-24
  sed "s|docs/screenshots/\([a-z-]*\)\.png|$out/\1-$daily.png|g" scripts/screenshots-daily.txt > "$script"
  xvfb-run -a -s "-screen 0 2000x1200x24" \
    "$bin" --width "${daily%x*}" --height "${daily#*x}" --data-dir "$data/Cy" --seed 3 \
    --config "$data.daily.json" --games-url "http://127.0.0.1:$port" --today 2026-12-24 \
    --script "$script"
  kill "$serverPid"
  wait "$serverPid" || true
  serverPid=
done
# The account screens against a tallino-server: Ada (with a round her device kept unranked while
# no server answered) and Bob signed in; Ada's boards, profile, rename to Bob's name and her code
# for another device; then a second device's sign-in with a code.
for account in 360x640 1920x1080; do
  rm -rf "$data" && mkdir -p "$data"
  port=$((17100 + RANDOM % 800))
  "$server" --port 0 --http-port "$port" --config "$data.daily.json" --db "$data/games.db" \
    > "$data/server.log" 2>&1 &
  serverPid=$!
  sleep 1
  train() {  # folder, games url, name
    "$bin" --headless --data-dir "$data/$1" --seed 3 --config "$data.daily.json" \
      --games-url "$2" --name "$3" --bot --bot-delay 0.5 --mode train --level 0 > /dev/null
  }
  train Ada http://127.0.0.1:1 Ada && train Ada "http://127.0.0.1:$port" Ada
  train Bob "http://127.0.0.1:$port" Bob
  for part in account code; do
    folder=Ada
    [ "$part" = code ] && folder=Other
    sed "s|docs/screenshots/\([a-z-]*\)\.png|$out/\1-$account.png|g" \
      "scripts/screenshots-$part.txt" > "$script"
    xvfb-run -a -s "-screen 0 2000x1200x24" \
      "$bin" --width "${account%x*}" --height "${account#*x}" --data-dir "$data/$folder" \
      --seed 3 "${lang[@]}" --no-first-game --config "$data.daily.json" \
      --games-url "http://127.0.0.1:$port" \
      --script "$script"
  done
  kill "$serverPid"
  wait "$serverPid" || true
  serverPid=
done
echo "Screenshots in $out/"
