#!/usr/bin/env bash
# Fetches the libraries of the browser build as Debian source packages (web/deps.lock: name,
# version and the .dsc's SHA-256), checks them, and builds each once with emscripten into
# CACHE/prefix. A library whose stamp matches its locked version is not built again.
#   web/deps.sh CACHE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$cache/prefix
# At most four compilers at once, as the machine is shared; TALLINO_JOBS caps it further.
jobs=${TALLINO_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 4 ] && jobs=4
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$cache/apt/lists/partial" "$cache/apt/archives/partial" "$cache/downloads" \
  "$cache/src" "$cache/stamps" "$prefix"

# A private apt configuration with only the source archives: the machine's own stays as it is.
cat > "$cache/apt/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
apt_options=(-o "Dir::Etc::SourceList=$cache/apt/sources.list" -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt" -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root")
indexed=no

# Unpacks NAME VERSION SHA into CACHE/src/NAME: apt checks the files against the archive's signed
# index, this script the .dsc against the lock, dpkg-source the tarballs against the .dsc.
fetch() {
  local name=$1 version=$2 sha=$3
  local dsc=$cache/downloads/${name}_${version#*:}.dsc
  if [ ! -f "$dsc" ] || ! echo "$sha  $dsc" | sha256sum --quiet -c - 2>/dev/null; then
    if [ $indexed = no ]; then
      apt-get "${apt_options[@]}" update -qq
      indexed=yes
    fi
    (cd "$cache/downloads" && apt-get "${apt_options[@]}" source --download-only -qq "$name=$version")
  fi
  if ! echo "$sha  $dsc" | sha256sum --quiet -c -; then
    echo "web/deps.sh: $dsc does not match web/deps.lock" >&2
    exit 1
  fi
  rm -rf "$cache/src/$name"
  # The uploader's signature on the .dsc needs keys this machine lacks; the lock's checksum stands
  # in for it.
  dpkg-source --require-strong-checksums --skip-debianization -x "$dsc" "$cache/src/$name" \
    > "$cache/src/$name.log" 2>&1 || { cat "$cache/src/$name.log" >&2; exit 1; }
}

cmake_library() {  # name, cmake args...
  local name=$1
  shift
  rm -rf "$cache/build/$name"
  emcmake cmake -S "$cache/src/$name" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$cache/build/$name" --parallel "$jobs" >/dev/null
  cmake --install "$cache/build/$name" >/dev/null
}

build() {
  local name=$1
  case "$name" in
    libsdl2)
      cmake_library "$name" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
      ;;
    freetype)
      cmake_library "$name" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
      ;;
    libsdl2-ttf)
      cmake_library "$name" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
      ;;
    libsdl2-mixer)
      # The game's sounds are synthesized: no decoders beyond WAVE.
      cmake_library "$name" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
      ;;
    libsdl2-image)
      # PNG out through its own encoder and in through stb: no image libraries beneath it.
      cmake_library "$name" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON \
        -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
        -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_XCF=OFF
      ;;
    imgui)
      # Compiled by the game's build from the sources kept here.
      rm -rf "$prefix/src/imgui"
      mkdir -p "$prefix/src"
      cp -r "$cache/src/imgui" "$prefix/src/imgui"
      ;;
    sqlite3)
      # The amalgamation is made from the source tree by its own (native) tools.
      rm -rf "$cache/build/sqlite3"
      mkdir -p "$cache/build/sqlite3"
      (cd "$cache/build/sqlite3" && "$cache/src/sqlite3/configure" --disable-tcl >/dev/null &&
        make -j"$jobs" sqlite3.c >/dev/null)
      emcc -O2 -c "$cache/build/sqlite3/sqlite3.c" -o "$cache/build/sqlite3/sqlite3.o" \
        -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DQS=0
      mkdir -p "$prefix/lib" "$prefix/include"
      emar rcs "$prefix/lib/libsqlite3.a" "$cache/build/sqlite3/sqlite3.o"
      cp "$cache/build/sqlite3/sqlite3.h" "$cache/build/sqlite3/sqlite3ext.h" "$prefix/include/"
      ;;
    muparser)
      cmake_library "$name" -DENABLE_OPENMP=OFF -DENABLE_SAMPLES=OFF -DENABLE_WIDE_CHAR=OFF
      ;;
  esac
}

while read -r name version sha; do
  case "$name" in '' | '#'*) continue ;; esac
  stamp=$cache/stamps/$name
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version $sha" ] && continue
  echo "web/deps.sh: $name $version"
  fetch "$name" "$version" "$sha"
  build "$name"
  echo "$version $sha" > "$stamp"
done < "$here/deps.lock"
