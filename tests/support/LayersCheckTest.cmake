# Runs the layer check on copies of the sources: as they are (passes), with an engine file
# including a game header (fails naming it), and with a listed exception gone from the code
# (fails asking for the list to shrink).
function(run_check dir expect_ok expected_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${dir} -P ${CHECK}
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_QUIET)
  if(expect_ok AND NOT result EQUAL 0)
    message(FATAL_ERROR "the sources as they are fail the check:\n${output}")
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
run_check(${SOURCE_DIR} TRUE "")

file(COPY ${SOURCE_DIR}/ DESTINATION ${WORK_DIR}/upward)
file(APPEND ${WORK_DIR}/upward/platform/Log.cpp "#include \"tools/Bomb.h\"\n")
run_check(${WORK_DIR}/upward FALSE "platform/Log.cpp: platform/ includes tools/, a folder above it")

file(COPY ${SOURCE_DIR}/ DESTINATION ${WORK_DIR}/healed)
file(READ ${WORK_DIR}/healed/planet/DamagedGround.cpp text)
string(REPLACE "#include \"tools/" "#include \"platform/tools-" text "${text}")
file(WRITE ${WORK_DIR}/healed/planet/DamagedGround.cpp "${text}")
run_check(${WORK_DIR}/healed FALSE "planet/DamagedGround.cpp:tools: listed as an exception")
file(REMOVE_RECURSE ${WORK_DIR})
