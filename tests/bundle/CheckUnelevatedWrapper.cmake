# cmake -DEMULATOR=<wine-run> -DWRAPPER=<run-unelevated.cmd> -DWORK_DIR=... -P CheckUnelevatedWrapper.cmake
# The workflow's wrapper, the shipped file itself, run by Wine's cmd over a
# run-tests.cmd that exits with the status it is given: unelevated.exit must
# hold exactly that status, and unelevated.txt what the run printed with the
# settings file's variables.
foreach(_var EMULATOR WRAPPER WORK_DIR)
  if(NOT ${_var})
    message(FATAL_ERROR "${_var} not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# CR LF, as the bundle ships it.
file(READ ${WRAPPER} _text)
string(REPLACE "\r\n" "\n" _text "${_text}")
string(REPLACE "\n" "\r\n" _text "${_text}")
file(WRITE ${WORK_DIR}/run-unelevated.cmd "${_text}")
file(WRITE ${WORK_DIR}/run-tests.cmd
  "@echo off\r\necho stand-in run-tests.cmd %* as %EXCLFW_TEST_USER%\r\nexit /b %1\r\n")
file(WRITE ${WORK_DIR}/unelevated-settings.cmd "set EXCLFW_TEST_USER=exclfwother\r\n")

set(_failures "")
# 1 and 2 are the statuses a handle number swallows; 10 has two digits.
foreach(_status 0 1 2 10)
  file(REMOVE ${WORK_DIR}/unelevated.exit ${WORK_DIR}/unelevated.txt)
  execute_process(COMMAND ${EMULATOR} cmd /c run-unelevated.cmd ${_status}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE _result
    OUTPUT_VARIABLE _out ERROR_VARIABLE _out
    TIMEOUT 60)
  if(NOT EXISTS ${WORK_DIR}/unelevated.exit)
    string(APPEND _failures "status ${_status}: no unelevated.exit (cmd: ${_result}, ${_out})\n")
    continue()
  endif()
  file(READ ${WORK_DIR}/unelevated.exit _recorded)
  if(NOT _recorded MATCHES "^${_status}[ ]*\r?\n$")
    string(APPEND _failures "status ${_status}: unelevated.exit holds \"${_recorded}\"\n")
  endif()
  file(READ ${WORK_DIR}/unelevated.txt _printed)
  if(NOT _printed MATCHES "stand-in run-tests.cmd ${_status} +as exclfwother")
    string(APPEND _failures "status ${_status}: unelevated.txt holds \"${_printed}\"\n")
  endif()
  if(EXISTS ${WORK_DIR}/unelevated.exit.tmp)
    string(APPEND _failures "status ${_status}: unelevated.exit.tmp left behind\n")
  endif()
endforeach()
if(_failures)
  message(FATAL_ERROR "${_failures}")
endif()
message(STATUS "each status recorded exactly: 0 1 2 10")
