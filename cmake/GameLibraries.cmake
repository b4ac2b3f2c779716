# One static library per game folder, made bottom first in the order of `layers`
# (cmake/CheckLayers.cmake): each links the library of the folder below it, so a folder reaches
# only those below. An include upwards stops the build at the layer check; a call upwards finds
# its definition in a library that comes before the caller's on the link line, and the link
# fails. Static libraries compile every source once, as one library did, and keep each folder's
# dependencies with it. `orbiclast_game` stands for the top one, the whole game.
set(game_libraries)
set(below orbiclast_platform)
foreach(folder ${game_folders})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  add_library(orbiclast_${folder} STATIC ${sources})
  target_link_libraries(orbiclast_${folder} PUBLIC ${below})
  set(below orbiclast_${folder})
  list(APPEND game_libraries orbiclast_${folder})
endforeach()
add_library(orbiclast_game INTERFACE)
target_link_libraries(orbiclast_game INTERFACE ${below})
