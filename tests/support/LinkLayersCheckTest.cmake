# Runs the symbol check on the fixture's libraries: in their order (passes), and with a library
# below them that calls one above it (fails naming the function).
function(run_check libraries expect_ok)
  execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DLIBRARIES=${libraries} -P ${CHECK}
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_QUIET)
  if(expect_ok AND NOT result EQUAL 0)
    message(FATAL_ERROR "the check refuses ${libraries}, which keep the order:\n${output}")
  endif()
  if(NOT expect_ok)
    if(result EQUAL 0)
      message(FATAL_ERROR "the check passed ${libraries}, which it must refuse")
    endif()
    foreach(expected_text ${ARGN})
      string(FIND "${output}" "${expected_text}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "the check's message lacks \"${expected_text}\":\n${output}")
      endif()
    endforeach()
  endif()
endfunction()

run_check("${BASE}|${ABOVE}" TRUE)
get_filename_component(upward ${UPWARD} NAME)
run_check("${UPWARD}|${BASE}|${ABOVE}" FALSE "${upward} uses what only a library above it defines"
          _Z11layersAbovev)
