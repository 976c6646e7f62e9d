#!/usr/bin/env bash
# The game's window on a real X server (Xvfb): it carries the game's icon (_NET_WM_ICON), F11 and
# Alt+Enter toggle full screen, and the next start remembers it (the preference it keeps).
# Usage: window_test.sh TALLINO SMALL_CONFIG
set -euo pipefail
game=$1
config=$2
tmp=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$tmp/game.log" ] && tail -20 "$tmp/game.log" >&2
  exit 1
}
export HOME=$tmp/home
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
# SDL's D-Bus helpers keep a few bytes to the end, which is not the game's leak.
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
prefs=$HOME/.local/share/tallino/prefs.db

start() {
  : >"$tmp/game.log"
  "$game" --config "$config" --no-first-game >>"$tmp/game.log" 2>&1 &
  pid=$!
  wid=$(timeout 60 xdotool search --sync --pid "$pid" --name '^Tallino$' | head -1) || fail "no window"
  # Keys sent before the game reads its window's events are lost: wait for the main menu, which
  # comes after the splash has run its frames.
  for _ in $(seq 1 1200); do
    grep -q "name='Main'" "$tmp/game.log" && break
    sleep 0.1
  done
  grep -q "name='Main'" "$tmp/game.log" || fail "the main menu never opened"
  # SDL may make its window again for the renderer it picks, so the game's window is the one of
  # its windows that carries the icon, which the game sets once its renderer is made. The icon
  # reaches the X server with the game's next requests, which a loaded machine delays.
  for _ in $(seq 1 300); do
    for candidate in $(xdotool search --pid "$pid" --name '^Tallino$' 2>/dev/null); do
      if has_icon "$candidate"; then
        wid=$candidate
        return 0
      fi
    done
    sleep 0.1
  done
  fail "no window icon"
}
has_icon() {  # window
  xprop -id "$1" _NET_WM_ICON 2>/dev/null | head -c 300 | grep -qF "Icon (128 x 128)"
}
stop() {
  kill -TERM "$pid"
  wait "$pid" || fail "the game did not end cleanly"
  pid=
}
full_screen() {  # the remembered value, empty before the first toggle
  sqlite3 "$prefs" "select value from prefs where key = 'Screen.fullScreen'" 2>/dev/null || true
}
wait_for_full_screen() {  # value
  for _ in $(seq 1 300); do
    [ "$(full_screen)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "full screen is $(full_screen), not $1"
}

start
xdotool key --window "$wid" F11
wait_for_full_screen 1
xdotool key --window "$wid" alt+Return
wait_for_full_screen 0
xdotool key --window "$wid" F11
wait_for_full_screen 1
stop

# The next start is full screen already: one F11 takes it back.
start
xdotool key --window "$wid" F11
wait_for_full_screen 0
stop
echo "window icon and full screen: ok"
