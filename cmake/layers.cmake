# An include root per lower layer: a folder in the build tree holding only a link to the layer's
# source folder. A layer's targets include from it instead of the project root, so
# "#include \"core/common.h\"" from engine/ finds nothing and the build fails.
function(tallino_layer_root layer out)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${layer})
    file(CREATE_LINK ${TALLINO_ROOT}/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()
