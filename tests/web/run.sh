#!/usr/bin/env bash
# The browser tests (and the page's bench): brings the page up to date (./tallino.sh web),
# Playwright from npm into build/web-node (the lock's version, once), serves the page on a free
# port of 127.0.0.1 and runs against it:
#   run.sh page                       page_test.mjs (screenshots to TALLINO_WEB_SHOTS, default
#                                     build/web-shots)
#   run.sh match TALLINO SERVER       match_test.mjs, with the native game and server given
#   run.sh games SERVER               games_test.mjs, with the server given
#   run.sh bench [RUNS]               bench/web/page_bench.mjs
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
shots=${TALLINO_WEB_SHOTS:-$root/build/web-shots}
node_dir=$root/build/web-node

"$root/tallino.sh" web > "$root/build/web-test-build.log" 2>&1 || {
  cat "$root/build/web-test-build.log" >&2
  exit 1
}

mkdir -p "$node_dir"
if ! cmp -s "$here/package-lock.json" "$node_dir/package-lock.json" ||
  [ ! -d "$node_dir/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
cp "$here"/*.mjs "$root"/bench/web/*.mjs "$node_dir/"

log=$(mktemp)
python3 "$root/web/serve.py" "$root/build/web/site" --port 0 > "$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 1 100); do
  grep -q 'http://' "$log" && break
  sleep 0.1
done
url=$(grep -o 'http://[0-9.:]*/' "$log")
cd "$node_dir"
case "${1:-page}" in
  page) node page_test.mjs "$url" "$shots" ;;
  match) node match_test.mjs "$url" "$2" "$3" ;;
  games) node games_test.mjs "$url" "$2" "$root/tests/fixtures/match-config.json" ;;
  bench) node page_bench.mjs "$url" "$root/build/web/site" "${2:-5}" ;;
esac
