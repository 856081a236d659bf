# cmake -DFILES=<a;b> -DTOP_FILES=<c;d> -DSTAGE_DIR=... -DNAME=... -DZIP=... -DEPOCH_SCRIPT=... -P MakeBundle.cmake
# Stages the bundle (FILES into bin/, TOP_FILES at the top, with CR LF line
# ends as cmd and Notepad want them) and writes the ZIP in sorted order,
# stamped SOURCE_DATE_EPOCH in UTC like the package, so that the bytes
# depend on the files alone.
foreach(_var FILES TOP_FILES STAGE_DIR NAME ZIP EPOCH_SCRIPT)
  if(NOT ${_var})
    message(FATAL_ERROR "${_var} not given")
  endif()
endforeach()
# The package's rule for the time stamp: SOURCE_DATE_EPOCH, else the last
# commit's date, else a fixed date.
include(${EPOCH_SCRIPT})

set(_top ${STAGE_DIR}/${NAME})
file(REMOVE_RECURSE ${STAGE_DIR})
file(MAKE_DIRECTORY ${_top}/bin)
file(COPY ${FILES} DESTINATION ${_top}/bin)
foreach(_file IN LISTS TOP_FILES)
  get_filename_component(_base ${_file} NAME)
  file(READ ${_file} _text)
  string(REPLACE "\r\n" "\n" _text "${_text}")
  string(REPLACE "\n" "\r\n" _text "${_text}")
  file(WRITE ${_top}/${_base} "${_text}")
endforeach()

file(GLOB_RECURSE _entries RELATIVE ${STAGE_DIR} LIST_DIRECTORIES false ${_top}/*)
list(SORT _entries COMPARE STRING)
string(REPLACE ";" "\n" _list "${_entries}")
file(WRITE ${STAGE_DIR}/entries.txt "${_list}\n")
get_filename_component(_zip_dir ${ZIP} DIRECTORY)
file(MAKE_DIRECTORY ${_zip_dir})
file(REMOVE ${ZIP})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC "SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}"
          ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip --files-from=${STAGE_DIR}/entries.txt
  WORKING_DIRECTORY ${STAGE_DIR}
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0 OR NOT EXISTS ${ZIP})
  message(FATAL_ERROR "could not write ${ZIP} (${_result})")
endif()
