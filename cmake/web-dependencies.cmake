# The browser build's libraries under the names the native build uses. SDL2 and its companions,
# FreeType, SQLite, muparser and Dear ImGui were built from Debian's source packages by
# web/deps.sh; the header-only libraries are Debian's own headers, seen through a folder that
# holds only them (the rest of /usr/include is the host's C library, not the browser's).
set(TALLINO_WEB_PREFIX ${TALLINO_WEB_DEPS}/prefix)
set(TALLINO_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${TALLINO_HOST_HEADERS})
foreach(header fmt spdlog nlohmann CLI)
  if(NOT EXISTS ${TALLINO_HOST_HEADERS}/${header})
    file(CREATE_LINK /usr/include/${header} ${TALLINO_HOST_HEADERS}/${header} SYMBOLIC)
  endif()
endforeach()

function(tallino_header_library name)  # name, compile definitions...
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${TALLINO_HOST_HEADERS})
  set_property(TARGET ${name} PROPERTY INTERFACE_COMPILE_DEFINITIONS ${ARGN})
endfunction()

add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
tallino_header_library(fmt::fmt FMT_HEADER_ONLY)
tallino_header_library(spdlog::spdlog SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
add_library(tallino_spdlog INTERFACE)
target_link_libraries(tallino_spdlog INTERFACE spdlog::spdlog)
tallino_header_library(nlohmann_json::nlohmann_json)
tallino_header_library(CLI11::CLI11)

find_package(SQLite3 REQUIRED)
find_package(muparser REQUIRED CONFIG)
find_package(SDL2 REQUIRED CONFIG)
find_package(Freetype REQUIRED)
# SDL2_image's package file asks for libpng even with its own PNG code: the three companions are
# imported by hand.
foreach(companion SDL2_ttf SDL2_mixer SDL2_image)
  add_library(${companion}::${companion} STATIC IMPORTED GLOBAL)
  set_target_properties(${companion}::${companion} PROPERTIES
    IMPORTED_LOCATION ${TALLINO_WEB_PREFIX}/lib/lib${companion}.a
    INTERFACE_INCLUDE_DIRECTORIES ${TALLINO_WEB_PREFIX}/include/SDL2
    INTERFACE_LINK_LIBRARIES SDL2::SDL2)
endforeach()
set_property(TARGET SDL2_ttf::SDL2_ttf APPEND PROPERTY INTERFACE_LINK_LIBRARIES Freetype::Freetype)

# Dear ImGui is compiled here from its source package, as Debian's libimgui does.
set(TALLINO_IMGUI ${TALLINO_WEB_PREFIX}/src/imgui)
add_library(tallino_web_imgui STATIC
  ${TALLINO_IMGUI}/imgui.cpp ${TALLINO_IMGUI}/imgui_draw.cpp ${TALLINO_IMGUI}/imgui_tables.cpp
  ${TALLINO_IMGUI}/imgui_widgets.cpp)
target_include_directories(tallino_web_imgui PUBLIC ${TALLINO_IMGUI})
target_link_libraries(tallino_web_imgui PRIVATE SDL2::SDL2)
add_library(PkgConfig::IMGUI ALIAS tallino_web_imgui)

# Standard headers emscripten's libc++ lacks, and a prelude for what it does differently
# (web/compat). Coroutines hand over to each other by tail calls.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/../web/compat)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_CURRENT_LIST_DIR}/../web/compat/prelude.h>
                    -mtail-call)
add_link_options(-mtail-call)
