# The browser build: Debian's emscripten, with the libraries web/deps.sh built from Debian's
# source packages in TALLINO_WEB_DEPS (its cache folder).
#   cmake -S . -B build/web -DCMAKE_TOOLCHAIN_FILE=cmake/web-toolchain.cmake -DTALLINO_WEB_DEPS=DIR
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(TALLINO_WEB_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/web-deps" CACHE PATH
    "The folder web/deps.sh built the browser's libraries in")
# Before the compiler's own root, whose SDL2 package stands for emscripten's downloading port.
list(PREPEND CMAKE_FIND_ROOT_PATH ${TALLINO_WEB_DEPS}/prefix)
# The game reports errors by exceptions: catching them is off by default in emscripten.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
