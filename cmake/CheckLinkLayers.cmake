# The layer order at link time: a library may use what it defines and what the libraries below
# it define, never a definition found only above it.
#
#   cmake -DNM=<nm> -DLIBRARIES=<lib>|<lib>|... (bottom first) [-DSTAMP=<file>] -P CheckLinkLayers.cmake
#
# fails, naming each library and the symbols it takes from above. A static link resolves such a
# call only when something else already pulled that definition in, so the link alone would
# catch it by luck; the names are mangled (c++filt reads them).

if(NOT NM OR NOT LIBRARIES)
  message(FATAL_ERROR "CheckLinkLayers: pass -DNM=<nm> -DLIBRARIES=<lib>|<lib>|...")
endif()
string(REPLACE "|" ";" libraries "${LIBRARIES}")

set(rank 0)
foreach(library ${libraries})
  set(listing ${library}.symbols)
  execute_process(COMMAND ${NM} -g -P ${library} OUTPUT_FILE ${listing} RESULT_VARIABLE result
                  ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "CheckLinkLayers: ${NM} could not read ${library}:\n${error}")
  endif()
  # POSIX lines: "<name> <type> [<value> <size>]"; U is a use, w and v are weak uses.
  file(STRINGS ${listing} lines REGEX "^[^ ]+ [A-Za-z]( |$)")
  file(REMOVE ${listing})
  set(uses_${rank})
  foreach(line ${lines})
    string(REGEX MATCH "^([^ ]+) ([A-Za-z])" _ "${line}")
    set(name ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2 MATCHES "^[Uwv]$")
      list(APPEND uses_${rank} ${name})
    elseif(NOT DEFINED defined_${name})
      set(defined_${name} ${rank})
    endif()
  endforeach()
  set(library_${rank} ${library})
  math(EXPR rank "${rank} + 1")
endforeach()

set(problems "")
math(EXPR last "${rank} - 1")
foreach(r RANGE ${last})
  set(above "")
  foreach(name ${uses_${r}})
    if(DEFINED defined_${name} AND defined_${name} GREATER r)
      list(APPEND above ${name})
    endif()
  endforeach()
  if(above)
    list(REMOVE_DUPLICATES above)
    list(JOIN above "\n    " names)
    get_filename_component(library ${library_${r}} NAME)
    string(APPEND problems "  ${library} uses what only a library above it defines:\n    ${names}\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "Calls against the layer order (see ARCHITECTURE.md):\n${problems}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
