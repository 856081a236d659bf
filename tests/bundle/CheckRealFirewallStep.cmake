# cmake -DEMULATOR=<wine-run> -DWORKFLOW=<windows.yml> -DWORK_DIR=... -P CheckRealFirewallStep.cmake
# The workflow's real-firewall step, its script taken from the workflow as it
# stands, run by Wine's cmd with BUNDLE naming a folder whose run-tests.cmd
# prints a line and exits with the status it is given: the step must print
# that line (the run's output reaches the job's log) and end with that status.
foreach(_var EMULATOR WORKFLOW WORK_DIR)
  if(NOT ${_var})
    message(FATAL_ERROR "${_var} not given")
  endif()
endforeach()

file(READ ${WORKFLOW} _yaml)
set(_step_name "      - name: The real firewall policy, elevated\n")
string(FIND "${_yaml}" "${_step_name}" _at)
if(_at LESS 0)
  message(FATAL_ERROR "no step \"The real firewall policy, elevated\" in ${WORKFLOW}")
endif()
string(SUBSTRING "${_yaml}" ${_at} -1 _step)
string(FIND "${_step}" "        run: |\n" _at)
if(_at LESS 0)
  message(FATAL_ERROR "the real-firewall step has no run block")
endif()
math(EXPR _at "${_at} + 15")
string(SUBSTRING "${_step}" ${_at} -1 _script)
# The block ends at the first line that is not indented as its own.
string(REGEX MATCH "^(          [^\n]*\n)+" _script "${_script}")
string(REGEX REPLACE "(^|\n)          " "\\1" _script "${_script}")
string(REPLACE "\n" "\r\n" _script "${_script}")

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/step.cmd "${_script}")
file(WRITE ${WORK_DIR}/run-tests.cmd "@echo off\r\necho stand-in run-tests.cmd %*\r\nexit /b %EXCLFW_STEP_STATUS%\r\n")
# BUNDLE as the workflow sets it: a Windows path, here of Wine's drive Z:.
string(REPLACE "/" "\\" _bundle "Z:${WORK_DIR}")

set(_failures "")
foreach(_status 0 1 2 10)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "BUNDLE=${_bundle}" EXCLFW_STEP_STATUS=${_status}
      ${EMULATOR} cmd /d /c step.cmd
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE _result
    OUTPUT_VARIABLE _out ERROR_VARIABLE _out
    TIMEOUT 60)
  if(NOT _result STREQUAL "${_status}")
    string(APPEND _failures "status ${_status}: the step ended with ${_result}\n")
  endif()
  if(NOT _out MATCHES "stand-in run-tests.cmd --real-firewall")
    string(APPEND _failures "status ${_status}: the run's output is not in the step's: \"${_out}\"\n")
  endif()
endforeach()
if(_failures)
  message(FATAL_ERROR "${_failures}")
endif()
message(STATUS "the step shows the run's output and ends with its status: 0 1 2 10")
