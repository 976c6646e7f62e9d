#!/usr/bin/env bash
# One entry point for players and developers. Installs the Debian packages that are missing
# (scripts/packages.txt), configures and builds incrementally, then runs.
#   ./tallino.sh play      build and run (for now: tallino-gen on the bundled configuration)
#   ./tallino.sh test      build under AddressSanitizer and UBSan, run every test
#   ./tallino.sh demo      the engine's demo page in a window (--headless --script FILE: scripted)
#   ./tallino.sh bench     build optimized, run the benchmarks
#   ./tallino.sh build     build optimized only
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

configure_and_build() {  # dir, cmake args...
  local dir=$1
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" --parallel "$jobs"
}

release() { configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DTALLINO_TESTS=OFF; }

command=${1:-play}
[ $# -gt 0 ] && shift
case "$command" in
  play)
    scripts/setup.sh
    release
    out=build/levels
    echo "The game's screens are not built yet: running tallino-gen on the bundled configuration."
    echo "Level files go to $out/ (log: $out/tallino-gen.log)."
    build/release/tools/gen/tallino-gen levels --out "$out" --log "$out/tallino-gen.log" "$@"
    ;;
  demo)
    scripts/setup.sh
    release
    build/release/tools/demo/tallino-engine-demo "$@"
    ;;
  test)
    scripts/setup.sh
    configure_and_build build/test -DCMAKE_BUILD_TYPE=Debug -DTALLINO_SANITIZE=ON -DTALLINO_BENCH=OFF
    cd build/test
    ctest --output-on-failure --parallel "$jobs" "$@"
    ;;
  bench)
    scripts/setup.sh
    configure_and_build build/bench -DCMAKE_BUILD_TYPE=Release -DTALLINO_TESTS=OFF -DTALLINO_BENCH=ON
    find build/bench/bench -name '*_bench' -type f -executable | sort | while read -r b; do "$b" "$@"; done
    ;;
  build)
    scripts/setup.sh
    release
    ;;
  *)
    echo "usage: $0 play|test|demo|bench|build [args...]" >&2
    exit 2
    ;;
esac
