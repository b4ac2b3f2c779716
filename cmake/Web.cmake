# The browser build (ORBICLAST_WEB, configured with emcmake by tools/web/build.sh): the engine
# and game libraries as for the desktop, without the SDL window, the mixer, the desktop share
# sheet, clips and the command line, and the page that runs them with the web backends.
# Emscripten's ports download their sources while building, so none is used: Bullet is built
# from Debian's source into ORBICLAST_WEB_BULLET, the header-only libraries come through the
# include folder of links ORBICLAST_WEB_DEPS/include.
set(ORBICLAST_WEB_DEPS "" CACHE PATH "Folder with include/ (links to glm, nlohmann, stb)")
set(ORBICLAST_WEB_BULLET "" CACHE PATH "Bullet built for the browser (include/bullet, lib)")
# Also in ORBICLAST_WEB_DEPS: zlib/ and webp/ (include, lib), built from Debian's sources.
if(NOT EXISTS ${ORBICLAST_WEB_DEPS}/include/glm OR NOT EXISTS ${ORBICLAST_WEB_BULLET}/lib)
  message(FATAL_ERROR "the browser build needs its libraries: run tools/web/build.sh")
endif()

configure_file(cmake/Version.h.in ${CMAKE_BINARY_DIR}/generated/orbiclast/Version.h @ONLY)

# Every source under the folders, as on the desktop.
function(orbiclast_web_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The assets are packed into the page's file system at /assets.
set(ORBICLAST_INSTALLED_ASSETS_DIR /assets)
set(ORBICLAST_SOURCE_TREE_ASSETS_DIR "")
configure_file(cmake/BuildPaths.h.in ${CMAKE_BINARY_DIR}/generated/orbiclast/BuildPaths.h @ONLY)

add_library(orbiclast_web_deps INTERFACE)
target_include_directories(orbiclast_web_deps SYSTEM INTERFACE
                           ${ORBICLAST_WEB_DEPS}/include ${ORBICLAST_WEB_DEPS}/include/stb
                           ${ORBICLAST_WEB_BULLET}/include/bullet ${ORBICLAST_WEB_DEPS}/zlib/include
                           ${ORBICLAST_WEB_DEPS}/webp/include)
target_link_libraries(orbiclast_web_deps INTERFACE
                      ${ORBICLAST_WEB_BULLET}/lib/libBulletDynamics.a
                      ${ORBICLAST_WEB_BULLET}/lib/libBulletCollision.a
                      ${ORBICLAST_WEB_BULLET}/lib/libLinearMath.a
                      ${ORBICLAST_WEB_DEPS}/webp/lib/libwebpmux.a
                      ${ORBICLAST_WEB_DEPS}/webp/lib/libwebpdemux.a
                      ${ORBICLAST_WEB_DEPS}/webp/lib/libwebp.a
                      ${ORBICLAST_WEB_DEPS}/zlib/lib/libz.a)
target_compile_definitions(orbiclast_web_deps INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

# Desktop-only pieces; the web backends in platform/web stand in for them.
orbiclast_web_sources(platform_sources platform)
list(FILTER platform_sources EXCLUDE REGEX
     "/platform/(sdl/.*|MixerAudioBackend|gl/GlClipGrabber)\\.cpp$")
add_library(orbiclast_platform STATIC ${platform_sources})
# Threads are the page's workers (the page must be served cross-origin isolated); exceptions
# are thrown and caught as on the desktop.
target_compile_options(orbiclast_platform PUBLIC -Wall -Wextra -Wpedantic -Wshadow
                       -Wnon-virtual-dtor -pthread -fexceptions)
target_include_directories(orbiclast_platform PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(orbiclast_platform PUBLIC orbiclast_web_deps)

include(cmake/GameLibraries.cmake)

# The page: index.html (tools/web), index.js, index.wasm, index.worker.js and index.data (the assets and
# the font, in the page's file system).
add_library(orbiclast_app STATIC ${CMAKE_SOURCE_DIR}/src/app/InputBridge.cpp
            ${CMAKE_SOURCE_DIR}/src/app/ReplayScript.cpp ${CMAKE_SOURCE_DIR}/src/app/GameReplay.cpp
            ${CMAKE_SOURCE_DIR}/src/app/CommandLine.cpp ${CMAKE_SOURCE_DIR}/src/app/PageQuery.cpp)
target_link_libraries(orbiclast_app PUBLIC orbiclast_game)
add_executable(orbiclast ${CMAKE_SOURCE_DIR}/src/app/web/WebMain.cpp)
target_link_libraries(orbiclast PRIVATE orbiclast_app)
# EM_ASM's arguments are $0, $1...
target_compile_options(orbiclast PRIVATE -Wno-dollar-in-identifier-extension)
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set_target_properties(orbiclast PROPERTIES OUTPUT_NAME index SUFFIX .js)
# The linker's JavaScript tools need Debian's node modules (acorn) under any node.
set_target_properties(orbiclast PROPERTIES CXX_LINKER_LAUNCHER
                      "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
target_link_options(orbiclast PRIVATE
  -pthread -fexceptions -sPTHREAD_POOL_SIZE=navigator.hardwareConcurrency+6 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=512MB
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0
  -lidbfs.js -sEXPORTED_RUNTIME_METHODS=ccall
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${font}@${font}")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.html
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tools/web/index.html
                           ${CMAKE_BINARY_DIR}/index.html
                   DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/index.html)
add_custom_target(orbiclast_page ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html)

# The icons of the web app manifest, from the game's icon painter: a tool built with the page's
# compiler and run under node (the same node that runs emscripten; its own fetch is turned off,
# as emscripten of this age loads the module through fetch when there is one).
add_executable(orbiclast_web_icons ${CMAKE_SOURCE_DIR}/tools/web/WebIcons.cpp)
target_link_libraries(orbiclast_web_icons PRIVATE orbiclast_game)
set_target_properties(orbiclast_web_icons PROPERTIES SUFFIX .js CXX_LINKER_LAUNCHER
                      "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
target_link_options(orbiclast_web_icons PRIVATE -pthread -fexceptions -sENVIRONMENT=node
                    -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
find_program(ORBICLAST_NODE NAMES node nodejs REQUIRED)
set(web_icons ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png)
add_custom_command(OUTPUT ${web_icons}
                   COMMAND ${ORBICLAST_NODE} --no-experimental-fetch $<TARGET_FILE:orbiclast_web_icons> ${CMAKE_BINARY_DIR} 192 512
                   DEPENDS orbiclast_web_icons)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/manifest.webmanifest
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tools/web/manifest.webmanifest
                           ${CMAKE_BINARY_DIR}/manifest.webmanifest
                   DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/manifest.webmanifest)
# The service worker lists every file of the page and is versioned by their contents.
set(page_files index.html index.js index.wasm index.worker.js index.data manifest.webmanifest
               icon-192.png icon-512.png)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_BINARY_DIR}
                           -DTEMPLATE=${CMAKE_SOURCE_DIR}/tools/web/sw.js "-DFILES=${page_files}"
                           -P ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
                   DEPENDS orbiclast ${CMAKE_BINARY_DIR}/index.html ${web_icons}
                           ${CMAKE_BINARY_DIR}/manifest.webmanifest
                           ${CMAKE_SOURCE_DIR}/tools/web/sw.js
                           ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
                   VERBATIM)
add_custom_target(orbiclast_offline ALL DEPENDS ${CMAKE_BINARY_DIR}/sw.js)

# bench/web/bench.js runs this beside its native build: the held beam's frame in WebAssembly.
add_executable(beam_case EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/web/BeamCase.cpp)
target_include_directories(beam_case PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(beam_case PRIVATE orbiclast_game)
set_target_properties(beam_case PROPERTIES SUFFIX .js CXX_LINKER_LAUNCHER
                      "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
target_link_options(beam_case PRIVATE -pthread -fexceptions -sENVIRONMENT=node -sNODERAWFS=1
                    -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=256MB)
