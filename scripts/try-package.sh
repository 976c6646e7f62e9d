#!/usr/bin/env bash
# Tries the game's package as a player gets it, on a clean Debian 12: debootstrap makes a minimal
# system in a folder, apt installs build/packages/tallino_*.deb there (its dependencies from
# Debian), and the checks run in a chroot as an ordinary user: the desktop entry validates, its
# Exec line opens the game's window (on an Xvfb of this machine), the game finds its shipped
# data and plays a headless bot round; then purging the package must leave nothing behind but
# the player's data. Run as root after ./tallino.sh package.
# Usage: scripts/try-package.sh [ROOT]   (default: build/clean-debian, kept for the next try)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(realpath -m "${1:-build/clean-debian}")
deb=$(ls build/packages/tallino_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no build/packages/tallino_*.deb: run ./tallino.sh package" >&2; exit 2; }
scripts/setup.sh --package
# The mirror this machine's apt uses.
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null ||
  true)
[ -n "$mirror" ] || mirror=$(awk '/^deb / {print $2; exit}' /etc/apt/sources.list)

display=:$((90 + RANDOM % 9))
mounted=()
xvfb=
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" 2>/dev/null || true; done
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  true
}
trap cleanup EXIT
bind() {  # host folder, folder in the root
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
  mounted+=("$root$2")
}
in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive "$@"
}
apt_in_root() {  # apt-get arguments; its chatter goes to apt.log
  in_root apt-get -y -qq --no-install-recommends "$@" >>"$root/../apt.log" 2>&1 ||
    { tail -20 "$root/../apt.log"; fail "apt-get $*"; }
}
as_player() { chroot --userspec=player:player "$root" env -i PATH=/usr/bin:/bin HOME=/home/player "$@"; }
step() { echo "== $*"; }
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ ! -x "$root/usr/bin/apt-get" ]; then
  step "debootstrap a minimal Debian 12 into $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
fi
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
bind /dev /dev
bind /dev/pts /dev/pts
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -S "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
bind /tmp/.X11-unix /tmp/.X11-unix

step "the checking tools and a player, before the package"
apt_in_root update
apt_in_root install desktop-file-utils xdotool
in_root id player >/dev/null 2>&1 || in_root useradd -m player
in_root rm -rf /home/player/.local /home/player/.cache
# Everything on the system but what apt, logs and the player's home change on their own.
snapshot() {
  in_root find / -xdev \( -path /proc -o -path /dev -o -path /tmp -o -path /run \
    -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \
    -o -path /home/player -o -path /root \) -prune -o -print | sort
}
snapshot >"$root/../before.txt"

step "apt install $(basename "$deb")"
cp "$deb" "$root/tmp/"
apt_in_root install "/tmp/$(basename "$deb")"
in_root dpkg -s tallino | grep -E '^(Version|Depends):'

step "the desktop entry validates"
entry=/usr/share/applications/org.tallino.Tallino.desktop
in_root desktop-file-validate "$entry" || fail "the desktop entry does not validate"
for file in /usr/share/icons/hicolor/scalable/apps/org.tallino.Tallino.svg \
  /usr/share/icons/hicolor/48x48/apps/org.tallino.Tallino.png \
  /usr/share/metainfo/org.tallino.Tallino.metainfo.xml /usr/share/man/man6/tallino.6.gz; do
  [ -f "$root$file" ] || fail "$file is missing"
done

step "the game finds its shipped data"
as_player tallino --version
paths=$(as_player tallino --paths)
echo "$paths"
grep -qx "assets /usr/share/tallino" <<<"$paths" || fail "the assets are not the installed ones"

step "the desktop entry's Exec opens the window"
exec_line=$(sed -n 's/^Exec=//p' "$root$entry" | head -1)
chroot --userspec=player:player "$root" env -i PATH=/usr/bin:/bin HOME=/home/player \
  DISPLAY="$display" SDL_AUDIODRIVER=dummy sh -c "exec $exec_line" >"$root/../window.log" 2>&1 &
game=$!
wid=$(chroot "$root" env -i DISPLAY="$display" timeout 60 xdotool search --sync --name '^Tallino$' |
  head -1) || true
kill -TERM "$game" 2>/dev/null || true
wait "$game" || true
[ -n "$wid" ] || { cat "$root/../window.log"; fail "no window opened"; }
echo "window $wid opened"
[ -f "$root/home/player/.local/share/tallino/prefs.db" ] || fail "no preferences in the data folder"

step "a headless bot round"
out=$(as_player tallino --headless --bot --mode train --level 0 2>"$root/../bot.log") ||
  fail "the bot failed: $out"
echo "$out"
solved=$(sed -n 's/^level 0, games solved \([0-9]*\),.*/\1/p' <<<"$out")
[ -n "$solved" ] && [ "$solved" -gt 0 ] || fail "the bot solved nothing"
as_player tallino-gen levels --levels 0 --count 3 --seed 1 --out /home/player/levels >/dev/null ||
  fail "tallino-gen could not generate levels"

step "purge: nothing is left but the player's data"
apt_in_root purge tallino
apt_in_root autoremove --purge
snapshot >"$root/../after.txt"
if ! diff "$root/../before.txt" "$root/../after.txt"; then
  fail "purging left the files above"
fi
echo "the player's data, kept:"
(cd "$root/home/player" && find . -type f -newer "$root/../before.txt" | sort)
echo "package tried: ok"
