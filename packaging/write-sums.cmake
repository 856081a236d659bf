# Run at the end of the installation: writes SHA256SUMS beside the installed
# tree, one "<sha256>  <path>" line per file this installation put there
# (sha256sum's format, paths relative to the top with forward slashes, sorted
# byte-wise), so that `sha256sum -c SHA256SUMS` checks the package in place.
set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(TO_CMAKE_PATH "${_root}" _root)
string(REGEX REPLACE "/+$" "" _root "${_root}")
set(_sums_file "${_root}/SHA256SUMS")

# The manifest names files under the prefix, with or without DESTDIR in front.
set(_prefix "${CMAKE_INSTALL_PREFIX}")
file(TO_CMAKE_PATH "${_prefix}" _prefix)
string(REGEX REPLACE "/+$" "" _prefix "${_prefix}")

set(_relative)
foreach(_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  file(TO_CMAKE_PATH "${_file}" _file)
  set(_path "")
  foreach(_top IN ITEMS "${_root}" "${_prefix}")
    string(LENGTH "${_top}/" _skip)
    string(FIND "${_file}" "${_top}/" _at)
    if(_path STREQUAL "" AND _at EQUAL 0)
      string(SUBSTRING "${_file}" ${_skip} -1 _path)
    endif()
  endforeach()
  if(_path STREQUAL "")
    message(FATAL_ERROR "installed outside ${_root}: ${_file}")
  endif()
  # A file installed to the top itself ("DESTINATION .") is named "./file".
  string(REGEX REPLACE "^(\\./)+" "" _path "${_path}")
  if(NOT _path STREQUAL "SHA256SUMS")
    list(APPEND _relative "${_path}")
  endif()
endforeach()
if(NOT _relative)
  message(FATAL_ERROR "nothing was installed to sum")
endif()
list(REMOVE_DUPLICATES _relative)
list(SORT _relative COMPARE STRING)

set(_text "")
foreach(_path IN LISTS _relative)
  file(SHA256 "${_root}/${_path}" _sum)
  string(APPEND _text "${_sum}  ${_path}\n")
endforeach()
message(STATUS "Writing: ${_sums_file}")
file(WRITE "${_sums_file}" "${_text}")
# Not left to the umask: the ZIP records the mode.
file(CHMOD "${_sums_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_sums_file}")
