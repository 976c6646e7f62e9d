# Fails when a source of a lower floor includes a header above it, or climbs out of its folder
# with "../" where the include roots cannot see it. Each floor's quoted includes must name one of
# the folders it may see; angle-bracket includes must not name a folder of the project.
#   cmake -DROOT=<project root> -P check_layering.cmake
set(project_folders base engine core content shell services multiplayer transitions app net server tools
                    tests bench fuzz)
list(JOIN project_folders "|" project_pattern)

# floor: the folders it may include from
set(sees_base "base")
set(sees_engine "engine|base")
set(sees_core/rules "core/rules|engine|base")
set(sees_net "net|base")
set(sees_server "server|net|base")

set(faults "")
foreach(floor base engine core/rules net server)
  file(GLOB_RECURSE sources ${ROOT}/${floor}/*.h ${ROOT}/${floor}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      set(fault FALSE)
      if(line MATCHES "\\.\\./" OR line MATCHES "<(${project_pattern})/")
        set(fault TRUE)
      elseif(line MATCHES "\"([^\"]*)\"" AND NOT CMAKE_MATCH_1 MATCHES "^(${sees_${floor}})/")
        set(fault TRUE)
      endif()
      if(fault)
        file(RELATIVE_PATH shown ${ROOT} ${source})
        string(APPEND faults "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "A lower floor includes above itself:\n${faults}")
endif()
