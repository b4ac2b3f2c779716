# The order of the source folders, bottom first: a folder may include its own headers and those
# of the folders below it, never those above. ARCHITECTURE.md draws it.
#
#   cmake -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P CheckLayers.cmake
#
# fails, naming every include that runs upwards; there are no exceptions. Included by the build,
# it only sets `layers`, from which the folders' libraries are made in the same order.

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
  assets
  ui
  scenes
  app)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

cmake_policy(SET CMP0057 NEW)

# Folders that are not layers (generated headers, the program's own name space).
set(ignored orbiclast)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: pass -DSOURCE_DIR=<src>")
endif()
# A relative glob would name files the reads below cannot find, and nothing would be checked.
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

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
      string(APPEND problems "  ${file}: ${own}/ includes ${used}/, a folder above it\n")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes against the layer order (see ARCHITECTURE.md):\n${problems}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
