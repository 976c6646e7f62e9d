# An include root per lower floor: a folder in the build tree holding only links to the source
# folders that floor may see. A floor's targets include from its roots instead of the project
# root, so "#include \"shell/notebook.h\"" from core/rules/ finds nothing and the build fails.
#   tallino_layer_root(NAME OUT FOLDER...)  FOLDER is a path under the project root, such as
#   engine or core/rules; OUT receives the root to give target_include_directories.
function(tallino_layer_root name out)
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${TALLINO_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()
