# Fails when a source includes a header of a floor above its own. The lower floors (base/,
# engine/, core/rules/, net/, server/) must not climb out of their folder with "../" where their
# include roots cannot see it, their quoted includes must name a folder they may see, and their
# angle-bracket includes no folder of the project. The game's folders above its rules are floors
# too, checked the same way.
#   cmake -DROOT=<project root> -P check_layering.cmake
cmake_policy(SET CMP0057 NEW)

set(project_folders base engine core content shell services multiplayer transitions app net server
                    tools tests bench fuzz)
list(JOIN project_folders "|" project_pattern)

# floor: the folders it may include from. The relay (server/) stays game-blind: server/games/,
# the games service, is a floor of its own that sees the rules; only server/main.cpp, which wires
# the two together, sees both.
set(sees_base "base")
set(sees_engine "engine|base")
set(sees_core/rules "core/rules|engine|base")
set(sees_net "net|base")
set(sees_server "server/[a-z_]+\\.h|net|base")
set(sees_server/games "server/games|core/rules|base")
set(sees_server_main "server/[a-z_]+\\.h|server/games|net|base")

set(faults "")
foreach(floor base engine core/rules net server server/games)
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
# The game's floors above its rules, from the bottom: a folder includes its own floor and those
# below it. The few arrows that run up are the design's own, named one by one:
# - the splash waits for the account start-up and the profile shows the account's id;
# - the match model drives the play screen and its score panel.
set(game_floors content shell services transitions multiplayer core app)
set(arrows_up
    "shell/splash_loader.cpp>services/auth_manager.h"
    "shell/player_info_manager.cpp>services/auth_manager.h"
    "multiplayer/multiplayer_manager.cpp>core/game_ui_manager.h"
    "multiplayer/scores_manager.cpp>core/score.h"
    "multiplayer/scores_manager.cpp>core/timeout_text.h")
set(below "core/rules|engine|net|base")
foreach(floor IN LISTS game_floors)
  # core/ is the play screen's floor; its rules are core/rules/, checked above.
  file(GLOB sources ${ROOT}/${floor}/*.h ${ROOT}/${floor}/*.cpp)
  if(NOT floor STREQUAL "core")
    file(GLOB_RECURSE sources ${ROOT}/${floor}/*.h ${ROOT}/${floor}/*.cpp)
  endif()
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown ${ROOT} ${source})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "^(${floor}|${below})/" AND NOT "${shown}>${header}" IN_LIST arrows_up)
        string(APPEND faults "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
  string(APPEND below "|${floor}")
endforeach()

if(faults)
  message(FATAL_ERROR "A floor includes above itself:\n${faults}")
endif()
