# Install tree and Debian package: the game, its data, desktop entry, icons, metadata, manual
# page and documents. `cmake --install build [--prefix P]` strips the program unless
# ORBICLAST_INSTALL_STRIP is OFF; `cpack -G DEB` in the build folder makes the .deb.
include(GNUInstallDirs)

set(ORBICLAST_APP_ID org.orbiclast.Orbiclast)
option(ORBICLAST_INSTALL_STRIP "Strip the program when installing" ON)
# The package build turns it off, so the installed program never reads the builder's tree.
option(ORBICLAST_SOURCE_TREE_FALLBACK
       "Let the program fall back on this checkout's assets/ (off for builds made to be installed)"
       ON)
# Debian puts the programs of a game package into /usr/games.
set(ORBICLAST_INSTALL_PROGRAMDIR games CACHE STRING "Folder of the program under the prefix")

# The few build paths the program knows go into one generated header (see BuildPaths.h.in).
set(ORBICLAST_INSTALLED_ASSETS_DIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/orbiclast/assets)
set(ORBICLAST_SOURCE_TREE_ASSETS_DIR "")
if(ORBICLAST_SOURCE_TREE_FALLBACK)
  set(ORBICLAST_SOURCE_TREE_ASSETS_DIR ${CMAKE_SOURCE_DIR}/assets)
endif()
configure_file(cmake/BuildPaths.h.in ${CMAKE_BINARY_DIR}/generated/orbiclast/BuildPaths.h @ONLY)

# Reproducible builds: file names in assertion messages and debug information are relative to
# the checkout, wherever it is.
foreach(target orbiclast_platform ${game_libraries} orbiclast_app orbiclast)
  target_compile_options(${target} PRIVATE "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")
endforeach()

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

# Both honour SOURCE_DATE_EPOCH, so a package build can be repeated bit for bit.
string(TIMESTAMP ORBICLAST_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP ORBICLAST_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)

# Debian policy: manual pages and the changelog are installed compressed, without time stamps.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed)
foreach(pair "packaging/orbiclast.6|orbiclast.6.gz" "${CMAKE_BINARY_DIR}/packaging/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  get_filename_component(from ${from} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${to}
                     COMMAND ${GZIP_PROGRAM} -9n -c ${from} > ${CMAKE_BINARY_DIR}/packaging/${to}
                     DEPENDS ${from} VERBATIM)
  list(APPEND compressed ${CMAKE_BINARY_DIR}/packaging/${to})
endforeach()
add_custom_target(orbiclast_compressed_docs ALL DEPENDS ${compressed})
configure_file(packaging/orbiclast.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${ORBICLAST_APP_ID}.desktop @ONLY)
configure_file(packaging/orbiclast.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${ORBICLAST_APP_ID}.metainfo.xml @ONLY)

if(ORBICLAST_INSTALL_STRIP)
  # Read by the target's install step below; `--strip` on the command line does the same.
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()
install(TARGETS orbiclast RUNTIME DESTINATION ${ORBICLAST_INSTALL_PROGRAMDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orbiclast/assets)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${ORBICLAST_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${ORBICLAST_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_BINARY_DIR}/packaging/orbiclast.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md LICENSE assets/NOTICE packaging/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME orbiclast)
set(CPACK_PACKAGE_VENDOR "The Orbiclast developers")
set(CPACK_PACKAGE_CONTACT "The Orbiclast developers <dev@orbiclast.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Touch-first planet sandbox: crater, scorch and repair planets")
# Lines of at most 80 characters: the control file keeps them as they are written here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Pick a planet from a catalogue of thirteen and strike it with rockets, bombs,\n"
       "three beams, an alien ship or a skull, and repair what you broke. On Earth\n"
       "every strike is charged to the country under it and a casualty board ranks\n"
       "the dead.")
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
