#!/usr/bin/env bash
# Installs the Debian packages this machine lacks: those the build needs (scripts/packages.txt)
# and a player needs at run time (packages-run.txt); with --test, the tests' tools as well
# (packages-test.txt); with --fuzz, the tests' and those of the fuzz build (packages-fuzz.txt:
# clang and libFuzzer); with --package, the Debian packaging tools (packages-package.txt); with
# --web, those of the browser build and its tests (packages-web.txt: emscripten and Chromium);
# with --container, podman and podman-compose for the files in deploy/ (packages-container.txt).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages.txt" "$here/packages-run.txt")
for option in "$@"; do
  case "$option" in
    --test) lists+=("$here/packages-test.txt") ;;
    --fuzz) lists+=("$here/packages-test.txt" "$here/packages-fuzz.txt") ;;
    --package) lists+=("$here/packages-package.txt") ;;
    --web) lists+=("$here/packages-web.txt") ;;
    --container) lists+=("$here/packages-container.txt") ;;
    *) echo "usage: $0 [--test|--fuzz|--package|--web|--container]..." >&2; exit 2 ;;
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
