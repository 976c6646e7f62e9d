#!/usr/bin/env bash
# One entry point for players and developers. Installs the Debian packages that are missing
# (scripts/packages*.txt: only what building and playing need, unless testing), configures and
# builds incrementally, then runs.
#   ./tallino.sh play      build and play the game in a window (args go to tallino)
#   ./tallino.sh package   build the Debian packages tallino and tallino-server (build/packages)
#   ./tallino.sh test      build under AddressSanitizer and UBSan, run every test, then fuzz
#                          each fuzz target for a few seconds (clang, in build/fuzz)
#   ./tallino.sh fuzz [S]  fuzz each target for S seconds (default 60)
#   ./tallino.sh demo      the engine's demo page in a window (--headless --script FILE: scripted)
#   ./tallino.sh bench     build optimized, run the benchmarks
#   ./tallino.sh build     build optimized only
#   ./tallino.sh server    build and run tallino-server (args go to it; --help lists them)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
# TALLINO_JOBS=N caps the parallel jobs of builds and tests (default: every core).
jobs=${TALLINO_JOBS:-$(nproc 2>/dev/null || echo 2)}

configure_and_build() {  # dir, cmake args...
  local dir=$1
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" --parallel "$jobs"
}

release() {
  configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DTALLINO_TESTS=OFF \
    -DTALLINO_BENCH=OFF
}

fuzz() {  # builds the fuzz targets with clang and runs each under ctest
  if [ ! -f build/fuzz/build.ninja ]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$root" -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DTALLINO_FUZZ=ON -DTALLINO_TESTS=OFF -DTALLINO_BENCH=OFF
  fi
  cmake --build build/fuzz --parallel "$jobs" --target tallino_fuzz
  ctest --test-dir build/fuzz --output-on-failure --parallel "$jobs"
}

command=${1:-play}
[ $# -gt 0 ] && shift
case "$command" in
  play)
    scripts/setup.sh
    release
    exec build/release/app/tallino "$@"
    ;;
  demo)
    scripts/setup.sh
    release
    build/release/tools/demo/tallino-engine-demo "$@"
    ;;
  test)
    scripts/setup.sh --fuzz
    configure_and_build build/test -DCMAKE_BUILD_TYPE=Debug -DTALLINO_SANITIZE=ON -DTALLINO_BENCH=OFF
    (cd build/test && ctest --output-on-failure --parallel "$jobs" "$@")
    fuzz
    ;;
  fuzz)
    scripts/setup.sh --fuzz
    TALLINO_FUZZ_SECONDS=${1:-60} fuzz
    ;;
  bench)
    scripts/setup.sh --test
    configure_and_build build/bench -DCMAKE_BUILD_TYPE=Release -DTALLINO_TESTS=OFF -DTALLINO_BENCH=ON
    find build/bench/bench -name '*_bench' -type f -executable | sort | while read -r b; do "$b" "$@"; done
    ;;
  build)
    scripts/setup.sh
    release
    ;;
  package)
    scripts/setup.sh --package
    release
    (cd build/release && cpack -G DEB -B "$root/build/packages")
    ls "$root"/build/packages/*.deb
    ;;
  server)
    scripts/setup.sh
    if [ ! -f build/release/build.ninja ]; then
      cmake -S "$root" -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLINO_TESTS=OFF \
        -DTALLINO_BENCH=OFF
    fi
    cmake --build build/release --parallel "$jobs" --target tallino-server
    # The games service deals from the bundled level lists and keeps its store beside the
    # sources, unless the command line says otherwise.
    defaults=()
    case " $* " in *" --config "*|*" --config="*) ;; *) defaults+=(--config "$root/assets/config/remote-config.json") ;; esac
    case " $* " in *" --db "*|*" --db="*) ;; *) defaults+=(--db "$root/tallino-games.db") ;; esac
    exec build/release/server/tallino-server "${defaults[@]}" "$@"
    ;;
  *)
    echo "usage: $0 play|test|fuzz|demo|bench|build|package|server [args...]" >&2
    exit 2
    ;;
esac
