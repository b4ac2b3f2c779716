# The browser build (ORBICLAST_WEB, configured with emcmake by tools/web/build.sh): the engine
# and game libraries as for the desktop, without the SDL window, the mixer, the desktop share
# sheet, clips and the command line, and the page that runs them with the web backends.
# Emscripten's ports download their sources while building, so none is used: Bullet is built
# from Debian's source into ORBICLAST_WEB_BULLET, the header-only libraries come through the
# include folder of links ORBICLAST_WEB_DEPS/include.
set(ORBICLAST_WEB_DEPS "" CACHE PATH "Folder with include/ (links to glm, nlohmann, stb)")
set(ORBICLAST_WEB_BULLET "" CACHE PATH "Bullet built for the browser (include/bullet, lib)")
# Also in ORBICLAST_WEB_DEPS: zlib/ (include, lib), built from Debian's source like Bullet.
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
                           ${ORBICLAST_WEB_BULLET}/include/bullet ${ORBICLAST_WEB_DEPS}/zlib/include)
target_link_libraries(orbiclast_web_deps INTERFACE
                      ${ORBICLAST_WEB_BULLET}/lib/libBulletDynamics.a
                      ${ORBICLAST_WEB_BULLET}/lib/libBulletCollision.a
                      ${ORBICLAST_WEB_BULLET}/lib/libLinearMath.a
                      ${ORBICLAST_WEB_DEPS}/zlib/lib/libz.a)
target_compile_definitions(orbiclast_web_deps INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

# Desktop-only pieces; the web backends in platform/web stand in for them.
orbiclast_web_sources(platform_sources platform)
list(FILTER platform_sources EXCLUDE REGEX
     "/platform/(sdl/.*|MixerAudioBackend|ShareSheet|ClipRecorder|gl/GlClipGrabber)\\.cpp$")
add_library(orbiclast_platform STATIC ${platform_sources})
target_compile_options(orbiclast_platform PUBLIC -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
target_include_directories(orbiclast_platform PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(orbiclast_platform PUBLIC orbiclast_web_deps)

set(game_folders state planet tools deformation countries camera menu audio ads share procgen content)
orbiclast_web_sources(game_sources ${game_folders})
add_library(orbiclast_game STATIC ${game_sources})
target_link_libraries(orbiclast_game PUBLIC orbiclast_platform)
