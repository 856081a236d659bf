# Run by cpack after it made the ZIP. cpack adds the staged files in the order
# the file system lists them and stamps them in local time; this writes the
# ZIP again from the same staged files, sorted by path, stamped
# SOURCE_DATE_EPOCH in UTC, so that the bytes depend on the files alone.
if(NOT CPACK_PACKAGE_FILES OR NOT CPACK_TOPLEVEL_DIRECTORY OR NOT CPACK_TEMPORARY_DIRECTORY)
  message(FATAL_ERROR "run by cpack as a post-build script only")
endif()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set (the project config file sets it)")
endif()

# The staged tree is the ZIP's top folder inside the top-level directory.
get_filename_component(_top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
file(GLOB_RECURSE _files RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}" LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT _files COMPARE STRING)
string(REPLACE ";" "\n" _list "${_files}")
set(_list_file "${CPACK_TOPLEVEL_DIRECTORY}/${_top}.files")
file(WRITE "${_list_file}" "${_list}\n")

foreach(_package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _package MATCHES "\\.zip$")
    continue()
  endif()
  file(REMOVE "${_package}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}"
            "${CMAKE_COMMAND}" -E tar cf "${_package}" --format=zip "--files-from=${_list_file}"
    WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
    RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0 OR NOT EXISTS "${_package}")
    message(FATAL_ERROR "could not write ${_package} again in sorted order (${_result})")
  endif()
endforeach()
