#!/usr/bin/env bash
# The server's systemd unit as the tallino-server package installs it: in place beside the
# program and the game document it names, accepted by systemd-analyze, hardened (its exposure
# score at most 2 of 10), and its settings those of a server that starts, keeps its store in the
# state folder and logs JSON.
# Usage: systemd_unit_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --component server --prefix "$tmp/usr" >/dev/null
unit=$tmp/usr/lib/systemd/system/tallino-server.service
[ -f "$unit" ] || fail "the unit is not installed under lib/systemd/system"
grep -qxF "ExecStart=/usr/bin/tallino-server" "$unit" || fail "ExecStart is not /usr/bin/tallino-server"
[ -x "$tmp/usr/bin/tallino-server" ] || fail "no program beside the unit"

# The unit as it would read with this prefix as /usr: systemd-analyze checks the program exists.
# Its exposure threshold counts tenths: 20 is 2.0 of 10.
sed "s|^ExecStart=/usr/|ExecStart=$tmp/usr/|" "$unit" >"$tmp/tallino-server.service"
out=$(systemd-analyze verify --man=no "$tmp/tallino-server.service" 2>&1) ||
  fail "systemd-analyze verify: $out"
[ -z "$out" ] || fail "systemd-analyze verify warns: $out"
out=$(systemd-analyze security --offline=yes --threshold=20 "$tmp/tallino-server.service" 2>&1) ||
  fail "the unit is exposed above 2: $(tail -n 3 <<<"$out")"
grep -qxF "DynamicUser=yes" "$unit" || fail "the unit does not run as a dynamic user"
grep -qxF "StateDirectory=tallino-server" "$unit" || fail "no state folder"

# The unit's own settings, the state folder here: a server that starts with them.
state=/var/lib/tallino-server
envs=()
while IFS= read -r line; do
  value=${line#Environment=}
  value=${value//$state/$tmp/state}
  value=${value//=\/usr\//=$tmp/usr/}
  envs+=("$value")
done < <(grep '^Environment=' "$unit")
for setting in "${envs[@]}"; do
  case "$setting" in
    TALLINO_GAME_DOCUMENT=*) [ -f "${setting#*=}" ] || fail "the unit's game document ${setting#*=} is not installed" ;;
  esac
done
mkdir -p "$tmp/state"
env "${envs[@]}" "$tmp/usr/bin/tallino-server" --port 0 --http-port 0 >"$tmp/out" 2>"$tmp/err" &
server_pid=$!
for _ in $(seq 600); do
  grep -q "listening on" "$tmp/err" && break
  kill -0 "$server_pid" 2>/dev/null || fail "the server with the unit's settings stopped: $(cat "$tmp/err")"
  sleep 0.1
done
grep -q "listening on" "$tmp/err" || fail "the server with the unit's settings did not start: $(cat "$tmp/err")"
[ -f "$tmp/state/games.sqlite3" ] || fail "no store in the state folder: $(ls "$tmp/state")"
while IFS= read -r line; do
  [[ $line == "{"* ]] || fail "a log line that is not JSON: $line"
done <"$tmp/err"
kill -TERM "$server_pid"
code=0
wait "$server_pid" || code=$?
server_pid=""
[ "$code" -eq 0 ] || fail "the server exited $code on SIGTERM: $(cat "$tmp/err")"
[ -z "$(cat "$tmp/out")" ] || fail "the server wrote on standard output"
echo "unit verified, exposure within 2, the server starts with its settings"
