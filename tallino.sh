#!/usr/bin/env bash
# One entry point for players and developers. Installs the Debian packages that are missing
# (scripts/packages*.txt: only what building and playing need, unless testing), configures and
# builds incrementally, then runs.
#   ./tallino.sh play      build and play the game in a window (args go to tallino; a
#                          tallino-server on 127.0.0.1:7778 is its shared games service)
#   ./tallino.sh package   build the Debian packages tallino and tallino-server (build/packages)
#   ./tallino.sh test      build under AddressSanitizer and UBSan, build the page for the browser,
#                          run every test (the page's in headless Chromium), then build the whole
#                          tree with clang (build/fuzz) and fuzz each target a few seconds
#   ./tallino.sh fuzz [S]  fuzz each target for S seconds (default 60)
#   ./tallino.sh demo      the engine's demo page in a window (--headless --script FILE: scripted)
#   ./tallino.sh bench     build optimized, run the benchmarks
#   ./tallino.sh build     build optimized only
#   ./tallino.sh server    build and run tallino-server (args go to it; --help lists them)
#   ./tallino.sh web       build the game for the browser into build/web/site (emscripten; the
#                          libraries once, from Debian's source packages, into build/web-deps);
#                          --serve then serves the page on 127.0.0.1 (--port N, default 8080);
#                          --bench measures it in headless Chromium (download, load, frame)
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

fuzz() {  # builds the whole tree and the fuzz targets with clang and runs each under ctest
  if [ ! -f build/fuzz/build.ninja ]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$root" -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DTALLINO_FUZZ=ON -DTALLINO_TESTS=OFF -DTALLINO_BENCH=OFF
  fi
  # Everything, not only the fuzzers: the tree must build with clang as well as with GCC.
  cmake --build build/fuzz --parallel "$jobs"
  ctest --test-dir build/fuzz --output-on-failure --parallel "$jobs"
}

web() {  # builds the page; its libraries only when web/deps.lock changed
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  web/deps.sh build/web-deps
  if [ ! -f build/web/build.ninja ]; then
    cmake -S "$root" -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/web-toolchain.cmake" -DTALLINO_WEB_DEPS="$root/build/web-deps" \
      -DTALLINO_TESTS=OFF -DTALLINO_BENCH=OFF
  fi
  cmake --build build/web --parallel "$jobs" --target tallino
}

command=${1:-play}
[ $# -gt 0 ] && shift
case "$command" in
  play)
    scripts/setup.sh
    release
    # A tallino-server answering on this machine's default port is the shared games service,
    # unless the command line names one or asks for the local store. Asked through bash's own
    # /dev/tcp: a fresh machine may have no curl.
    case " $* " in
      *" --games-url"*|*" --games "*|*" --games="*) ;;
      *) if timeout 2 bash -c 'exec 3<>/dev/tcp/127.0.0.1/7778 &&
              printf "GET /healthz HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" >&3 && head -c 12 <&3' \
              2>/dev/null | grep -q ' 200'; then
           echo "tallino.sh: the games service of the tallino-server at 127.0.0.1:7778" >&2
           set -- --games-url http://127.0.0.1:7778 "$@"
         else
           echo "tallino.sh: no tallino-server at 127.0.0.1:7778; the games service is this device's" >&2
         fi ;;
    esac
    exec build/release/app/tallino "$@"
    ;;
  demo)
    scripts/setup.sh
    release
    build/release/tools/demo/tallino-engine-demo "$@"
    ;;
  test)
    scripts/setup.sh --fuzz --web
    web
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
    # sources, unless told otherwise: defaults in the environment, which the command line, a
    # settings file and the caller's own TALLINO_* variables all override.
    export TALLINO_GAME_DOCUMENT="${TALLINO_GAME_DOCUMENT:-$root/assets/config/remote-config.json}"
    export TALLINO_DB="${TALLINO_DB:-$root/tallino-games.db}"
    exec build/release/server/tallino-server "$@"
    ;;
  web)
    scripts/setup.sh --web
    web
    if [ "${1:-}" = "--serve" ]; then
      shift
      exec python3 web/serve.py build/web/site "$@"
    fi
    if [ "${1:-}" = "--bench" ]; then
      shift
      exec tests/web/run.sh bench "$@"
    fi
    echo "The page is in build/web/site; ./tallino.sh web --serve serves it on 127.0.0.1"
    ;;
  *)
    echo "usage: $0 play|test|fuzz|demo|bench|build|package|server|web [args...]" >&2
    exit 2
    ;;
esac
