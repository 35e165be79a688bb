# A desktop install and the Debian package made from it.
#
# The game goes where Debian puts games, games/ under the prefix: /usr/games in the package,
# /usr/local/games for a plain cmake --install. Both are on a Debian user's PATH, and the menu entry
# names the binary by its full path anyway. The game reads SOUNDS/ from its working directory when
# it has one, and otherwise from the data folder installed here, so it plays with sound wherever it
# is started; the menu entry leaves it in the player's home.
include(GNUInstallDirs)
set(TILVARA_GAMES_DIR games)
set(TILVARA_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/tilvara)

# The program knows its data and catalogue folders two ways: where this build installs them, and
# where they are from the installed program's own folder. The second finds them wherever the
# install went (the package's /usr, an unpacked package, a plain install under another prefix).
file(RELATIVE_PATH data_from_program ${CMAKE_INSTALL_PREFIX}/${TILVARA_GAMES_DIR}
  ${CMAKE_INSTALL_PREFIX}/${TILVARA_DATA_SUBDIR})
file(RELATIVE_PATH locale_from_program ${CMAKE_INSTALL_PREFIX}/${TILVARA_GAMES_DIR} ${CMAKE_INSTALL_FULL_LOCALEDIR})
target_compile_definitions(tilvara_gtk PRIVATE
  TILVARA_DATA_DIR="${CMAKE_INSTALL_PREFIX}/${TILVARA_DATA_SUBDIR}"
  TILVARA_DATA_FROM_PROGRAM="${data_from_program}"
  TILVARA_LOCALE_DIR="${CMAKE_INSTALL_FULL_LOCALEDIR}"
  TILVARA_LOCALE_FROM_PROGRAM="${locale_from_program}")

# Built as Debian builds its own packages: all symbols bound at start, and the checked variants of
# the C library's buffer functions where the compiler can tell the sizes.
target_link_options(tilvara PRIVATE -Wl,-z,relro,-z,now)
if(NOT TILVARA_SANITIZE)
  foreach(target tilvara tilvara_game ${TILVARA_FACILITY_TARGETS})
    target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endforeach()
endif()

install(TARGETS tilvara RUNTIME DESTINATION ${TILVARA_GAMES_DIR})
install(DIRECTORY SOUNDS pictures DESTINATION ${TILVARA_DATA_SUBDIR})
install(DIRECTORY data/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${TILVARA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The licence as a machine-readable Debian copyright file: the notice of LICENSE, indented, with
# its blank lines written as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "^.*(Permission is hereby granted)" "\\1" license_body "${license_text}")
string(STRIP "${license_body}" license_body)
string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " LICENSE_BODY " ${license_body}")
configure_file(packaging/copyright.in ${CMAKE_BINARY_DIR}/install-doc/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install-doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The menu entry and the manual page name the folders under the prefix of the install itself (the
# package's is /usr, a plain cmake --install's /usr/local), so they are written when installing, not
# when configuring. Compressed without name or time stamp, so the same sources give the same bytes.
set(staged ${CMAKE_BINARY_DIR}/install-staged)
install(CODE "
  set(TILVARA_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${TILVARA_DATA_SUBDIR}\")
  set(TILVARA_GAME \"\${CMAKE_INSTALL_PREFIX}/${TILVARA_GAMES_DIR}/tilvara\")
  set(PROJECT_VERSION ${PROJECT_VERSION})
  configure_file(${TILVARA_DESKTOP_TEMPLATE} ${staged}/org.tilvara.Tilvara.desktop @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/data/tilvara.6.in ${staged}/tilvara.6 @ONLY)
  foreach(pair tilvara.6:${staged}/tilvara.6 changelog:${CMAKE_SOURCE_DIR}/packaging/changelog)
    string(REPLACE \":\" \";\" pair \"\${pair}\")
    list(GET pair 0 name)
    list(GET pair 1 source)
    execute_process(COMMAND gzip -9 -n -c \${source} OUTPUT_FILE ${staged}/\${name}.gz
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"gzip of \${source} failed\")
    endif()
  endforeach()")
install(FILES ${staged}/org.tilvara.Tilvara.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/tilvara.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${staged}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilvara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tilvara developers <tilvara@tilvara.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Picture puzzle: restore a picture cut into turned tiles")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/packaging/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl2-2.0-0 (>= 2.26), libsdl2-mixer-2.0-0, libgtk-3-0, libjpeg62-turbo, libx11-6, libxi6, libxrandr2, libxext6, libstdc++6, libc6")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
