# The order of the source folders, bottom first: a folder may include its own headers and those
# of the folders below it, never those above. ARCHITECTURE.md draws it.
#
#   cmake -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P CheckLayers.cmake
#
# fails, naming every include that runs upwards and is not a known exception below. The
# exceptions are the crossings the layering has not untangled yet; one removed from the code
# must be removed here too, so that it cannot come back.

set(layers
  platform
  art audio procgen share
  state
  deformation
  countries
  camera
  menu
  ads
  planet
  tools
  session
  content
  app)

cmake_policy(SET CMP0057 NEW)

# Known upward includes, as "<file under src>:<folder it includes>"; the file part is a regular
# expression.
set(exceptions
  # The menu and the rewarded video reload the planet through the scene initializer, which
  # wires them: components the scene connects both ways.
  menu/MenuController.cpp:session
  ads/RewardedVideoAds.cpp:session
  # The menu and the rewarded videos are wired to each other by the scene.
  menu/MenuController.cpp:ads
  # The planet's renderers map damage markers to the planet texture.
  planet/SPlanetRenderer.cpp:tools
  planet/DamagedGround.cpp:tools)

# Folders that are not layers (generated headers, the program's own name space).
set(ignored orbiclast)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: pass -DSOURCE_DIR=<src>")
endif()

set(rank 0)
foreach(layer ${layers})
  set(rank_${layer} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(problems "")
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" own ${file})
  if(NOT DEFINED rank_${own})
    string(APPEND problems "  ${file}: the folder ${own} has no place in the layer order\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" used "${line}")
    if(used IN_LIST ignored OR used STREQUAL own)
      continue()
    endif()
    if(NOT DEFINED rank_${used})
      string(APPEND problems "  ${file}: includes ${used}/, which has no place in the layer order\n")
    elseif(rank_${used} GREATER rank_${own})
      set(known FALSE)
      foreach(entry ${exceptions})
        if("${file}:${used}" MATCHES "^${entry}$")
          set(known TRUE)
          set(used_${entry} TRUE)
        endif()
      endforeach()
      if(NOT known)
        string(APPEND problems "  ${file}: ${own}/ includes ${used}/, a folder above it\n")
      endif()
    endif()
  endforeach()
endforeach()

# An exception the code no longer needs is dropped, so that it cannot come back unseen.
foreach(entry ${exceptions})
  if(NOT used_${entry})
    string(APPEND problems "  ${entry}: listed as an exception but no longer included; remove it from cmake/CheckLayers.cmake\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes against the layer order (see ARCHITECTURE.md):\n${problems}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
