# Install tree and Debian package: the game, its data, desktop entry, icons, metadata, manual
# page and documents. `cmake --install build [--prefix P]` strips the program unless
# ORBICLAST_INSTALL_STRIP is OFF; `cpack -G DEB` in the build folder makes the .deb.
include(GNUInstallDirs)

set(ORBICLAST_APP_ID org.orbiclast.Orbiclast)
option(ORBICLAST_INSTALL_STRIP "Strip the program when installing" ON)

# Icons are painted by the game's own emblem code at build time, never committed.
add_executable(orbiclast_make_icons tools/icons/MakeIcons.cpp)
target_link_libraries(orbiclast_make_icons PRIVATE orbiclast_game)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_stamp ${icon_dir}/scalable/apps/${ORBICLAST_APP_ID}.svg)
add_custom_command(OUTPUT ${icon_stamp}
                   COMMAND orbiclast_make_icons ${icon_dir}
                   DEPENDS orbiclast_make_icons
                   COMMENT "Painting the desktop icons")
add_custom_target(orbiclast_icons ALL DEPENDS ${icon_stamp})

string(TIMESTAMP ORBICLAST_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(packaging/orbiclast.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${ORBICLAST_APP_ID}.desktop @ONLY)
configure_file(packaging/orbiclast.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${ORBICLAST_APP_ID}.metainfo.xml @ONLY)

if(ORBICLAST_INSTALL_STRIP)
  # Read by the target's install step below; `--strip` on the command line does the same.
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()
install(TARGETS orbiclast RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orbiclast/assets)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${ORBICLAST_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${ORBICLAST_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES packaging/orbiclast.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md LICENSE assets/NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME orbiclast)
set(CPACK_PACKAGE_VENDOR "The Orbiclast developers")
set(CPACK_PACKAGE_CONTACT "The Orbiclast developers <dev@orbiclast.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Touch-first planet sandbox: crater, scorch and repair planets")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Pick a planet from a catalogue of thirteen and strike it with rockets, bombs, three "
       "beams, an alien ship or a skull, and repair what you broke. On Earth every strike is "
       "charged to the country under it and a casualty board ranks the dead.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Found at run time rather than linked: the font and the GL driver.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1-mesa-dri | libgl1")
set(CPACK_GENERATOR DEB)
include(CPack)
