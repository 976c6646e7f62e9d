# Fails when a source of a lower floor includes a header above it, or climbs out of its folder
# with "../" where the include roots cannot see it. Each floor's quoted includes must name one of
# the folders it may see; angle-bracket includes must not name a folder of the project.
#   cmake -DROOT=<project root> -P check_layering.cmake
set(project_folders engine core content shell services multiplayer transitions app net server tools
                    tests bench fuzz)
list(JOIN project_folders "|" project_pattern)

# floor: the folders it may include from. The relay (server/) stays game-blind: server/games/,
# the games service, is a floor of its own that sees the rules; only server/main.cpp, which wires
# the two together, sees both.
set(sees_engine "engine")
set(sees_core/rules "core/rules|engine")
set(sees_net "net")
set(sees_server "server/[a-z_]+\\.h|net")
set(sees_server/games "server/games|core/rules")
set(sees_server_main "server/[a-z_]+\\.h|server/games|net")

set(faults "")
foreach(floor engine core/rules net server server/games)
  file(GLOB_RECURSE sources ${ROOT}/${floor}/*.h ${ROOT}/${floor}/*.cpp)
  if(floor STREQUAL "server")
    list(FILTER sources EXCLUDE REGEX "/server/games/")
  endif()
  foreach(source IN LISTS sources)
    set(sees "${sees_${floor}}")
    if(source STREQUAL "${ROOT}/server/main.cpp")
      set(sees "${sees_server_main}")
    endif()
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      set(fault FALSE)
      if(line MATCHES "\\.\\./" OR line MATCHES "<(${project_pattern})/")
        set(fault TRUE)
      elseif(line MATCHES "\"([^\"]*)\"" AND NOT CMAKE_MATCH_1 MATCHES "^(${sees})(/|$)")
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
