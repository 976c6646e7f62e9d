# Install rules: the game and the content tool (component "game"), the session server
# (component "server"); the shipped data under share/tallino, where the programs look first.
install(TARGETS tallino tallino-gen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(TARGETS tallino_evaluator LIBRARY DESTINATION ${TALLINO_EVALUATOR_DIR} COMPONENT game)
install(TARGETS tallino-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
# The server's systemd unit (its ExecStart names /usr/bin, the package's place) and the game
# document it serves unless told another, under a name of its own beside the game's copy.
install(FILES ${TALLINO_ROOT}/deploy/tallino-server.service
        DESTINATION lib/systemd/system COMPONENT server)
install(FILES ${TALLINO_ASSETS}/config/remote-config.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tallino-server RENAME game-document.json
        COMPONENT server)
install(DIRECTORY ${TALLINO_ASSETS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tallino COMPONENT game)

# Desktop integration: the menu entry, the AppStream metainfo and the icon in the hicolor theme
# (the SVG and its PNG sizes, rendered by scripts/make-icons.sh).
set(TALLINO_APP_ID org.tallino.Tallino)
set(TALLINO_DESKTOP ${TALLINO_ROOT}/desktop)
install(FILES ${TALLINO_DESKTOP}/${TALLINO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${TALLINO_DESKTOP}/${TALLINO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${TALLINO_DESKTOP}/icons/${TALLINO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${TALLINO_DESKTOP}/icons/${size}x${size}/${TALLINO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()

# Man pages made from each program's --help and --version (help2man), compressed as Debian's are.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(HELP2MAN AND GZIP)
  set(TALLINO_MAN ${CMAKE_BINARY_DIR}/man)
  set(TALLINO_MAN_PAGES)
  foreach(page "tallino;6;game;the arithmetic puzzle game"
               "tallino-gen;1;game;the content tool of Tallino"
               "tallino-server;1;server;the session server of Tallino's matches")
    list(GET page 0 program)
    list(GET page 1 section)
    list(GET page 2 component)
    list(GET page 3 name)
    set(out ${TALLINO_MAN}/${program}.${section})
    add_custom_command(
      OUTPUT ${out}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TALLINO_MAN}
      COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=${section} --name=${name}
              --output=${out} $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -n -9 -f ${out}
      DEPENDS ${program}
      COMMENT "Writing the man page of ${program}"
      VERBATIM)
    list(APPEND TALLINO_MAN_PAGES ${out}.gz)
    install(FILES ${out}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            COMPONENT ${component})
  endforeach()
  add_custom_target(tallino_man_pages ALL DEPENDS ${TALLINO_MAN_PAGES})
else()
  message(WARNING "help2man or gzip not found: no man pages (Debian package help2man)")
endif()

# Debian packages (`./tallino.sh package`, or cpack -G DEB in a build): "tallino" holds the game
# and the content tool, "tallino-server" the session server. Their library dependencies are
# worked out from the programs by dpkg-shlibdeps; the fonts the game draws with are named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallino)
set(CPACK_PACKAGE_VENDOR Tallino)
set(CPACK_PACKAGE_CONTACT "Tallino developers <developers@tallino.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME tallino)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-comic-neue, fonts-dejavu-core")
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "arithmetic puzzle game: tap the tiles in the order of a true equation\n\
Each game is an equation such as 3 + 4 * 2 = 11 whose numbers and operators lie on shuffled\n\
tiles; tap them in the order of a true equation before the round's clock runs out. Training\n\
alone, realtime matches and matches against a friend. Holds the game (tallino) and its\n\
content tool (tallino-gen).")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME tallino-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# systemd learns of the unit at install and forgets it at removal; the operator enables it once
# its settings are written, so nothing listens before it is configured.
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${TALLINO_ROOT}/deploy/debian/postinst
                                              ${TALLINO_ROOT}/deploy/debian/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "session server of Tallino's two-player matches\n\
Sessions, matchmaking and relayed calls of Tallino's realtime matches over ENet, with an HTTP\n\
side for health, metrics and the remote configuration. Brings its systemd unit\n\
(tallino-server.service, not enabled at install), run as a dynamic user with its store in\n\
/var/lib/tallino-server.")
include(CPack)
