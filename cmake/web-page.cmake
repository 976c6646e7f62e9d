# The page of the browser build, in <build>/site: tallino.js and tallino.wasm, tallino.data (the
# shipped data and the two fonts, at the paths the game opens them from) and index.html.
set(TALLINO_SITE ${CMAKE_BINARY_DIR}/site)
set(TALLINO_WEB ${TALLINO_ROOT}/web)
set_target_properties(tallino PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TALLINO_SITE})
set(TALLINO_FONTS /usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf
                  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# SHELL: keeps each option with its value (CMake folds repeated options together).
set(TALLINO_PRELOAD "SHELL:--preload-file ${TALLINO_ASSETS}@/assets")
foreach(font IN LISTS TALLINO_FONTS)
  list(APPEND TALLINO_PRELOAD "SHELL:--preload-file ${font}@${font}")
endforeach()
target_link_options(tallino PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_RUNTIME_METHODS=FS -sFORCE_FILESYSTEM=1 -lidbfs.js
  # SDL's sound calls back through dynCall, a helper the linker leaves out unless asked; the
  # name starts with "$", which is kept whole in a response file.
  @${TALLINO_WEB}/link.rsp
  "SHELL:--pre-js ${TALLINO_WEB}/pre.js" ${TALLINO_PRELOAD})
set_property(TARGET tallino APPEND PROPERTY LINK_DEPENDS ${TALLINO_WEB}/pre.js ${TALLINO_WEB}/link.rsp ${TALLINO_FONTS})
add_custom_command(TARGET tallino POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TALLINO_WEB}/index.html ${TALLINO_SITE}/index.html)
