#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that this machine lacks; with --fuzz, those
# of scripts/packages-fuzz.txt (clang and libFuzzer) as well; with --web, those of
# scripts/packages-web.txt (emscripten and Chromium for the browser build and its tests).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages.txt")
for option in "$@"; do
  case "$option" in
    --fuzz) lists+=("$here/packages-fuzz.txt") ;;
    --web) lists+=("$here/packages-web.txt") ;;
  esac
done
mapfile -t wanted < <(cat "${lists[@]}" | grep -v -E '^\s*(#|$)')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
