# Runs the layer check on the sources as they are (passes), on a copy with an engine file
# including a game header (fails naming it), and on a small tree of its own: clean (passes),
# then with an include upwards, a folder outside the order and a relative path to the tree.
function(run_check dir expect_ok expected_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${dir} -P ${CHECK}
                  WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_QUIET)
  if(expect_ok AND NOT result EQUAL 0)
    message(FATAL_ERROR "the check refuses ${dir}, which is clean:\n${output}")
  endif()
  if(NOT expect_ok)
    if(result EQUAL 0)
      message(FATAL_ERROR "the check passed ${dir}, which it must refuse")
    endif()
    string(FIND "${output}" "${expected_text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the check's message lacks \"${expected_text}\":\n${output}")
    endif()
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run_check(${SOURCE_DIR} TRUE "")

file(COPY ${SOURCE_DIR}/ DESTINATION ${WORK_DIR}/upward)
file(APPEND ${WORK_DIR}/upward/platform/Log.cpp "#include \"tools/Bomb.h\"\n")
run_check(${WORK_DIR}/upward FALSE "platform/Log.cpp: platform/ includes tools/, a folder above it")

# The fixture: state and tools above the engine, each including what lies below it or its own.
file(WRITE ${WORK_DIR}/tree/platform/Engine.h "#pragma once\n")
file(WRITE ${WORK_DIR}/tree/state/Game.h "#pragma once\n#include \"platform/Engine.h\"\n")
file(WRITE ${WORK_DIR}/tree/tools/Tool.cpp
     "#include \"tools/Tool.h\"\n  #  include \"state/Game.h\"\n#include <vector>\n")
file(WRITE ${WORK_DIR}/tree/tools/Tool.h "#pragma once\n#include \"orbiclast/Version.h\"\n")
run_check(${WORK_DIR}/tree TRUE "")

file(COPY ${WORK_DIR}/tree/ DESTINATION ${WORK_DIR}/up)
file(APPEND ${WORK_DIR}/up/state/Game.h "  # include \"tools/Tool.h\"\n")
run_check(${WORK_DIR}/up FALSE "state/Game.h: state/ includes tools/, a folder above it")
run_check(up FALSE "state/Game.h: state/ includes tools/, a folder above it")

file(COPY ${WORK_DIR}/tree/ DESTINATION ${WORK_DIR}/stray)
file(WRITE ${WORK_DIR}/stray/misc/Stray.h "#pragma once\n")
run_check(${WORK_DIR}/stray FALSE "misc/Stray.h: the folder misc has no place in the layer order")
file(REMOVE_RECURSE ${WORK_DIR})
