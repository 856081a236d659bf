# cmake -DCPACK_COMMAND=... -DCPACK_CONFIG=... -DWORK_DIR=... -DPACKAGE_NAME=... -DBUILD_DIR=... -DSOURCE_DIR=... -P check-package.cmake
# Makes the package with cpack in WORK_DIR, unpacks it and checks it: exactly
# the expected files under one top folder, SHA256SUMS listing every other file
# once, sorted, in sha256sum's format, each sum right, and each shipped file
# the same bytes as the build tree's or the source's (the .txt files their
# lines with CR LF line ends; README.txt and the CMake package's config file
# as configured with the header's version).
foreach(_var CPACK_COMMAND CPACK_CONFIG WORK_DIR PACKAGE_NAME BUILD_DIR SOURCE_DIR)
  if(NOT ${_var})
    message(FATAL_ERROR "${_var} not given")
  endif()
endforeach()

# The unsigned build is what these checks compare: a signing key in the
# caller's environment would make every run's files differ.
unset(ENV{EXCLFW_SIGN_PFX})
unset(ENV{EXCLFW_SIGN_PASSWORD_FILE})
# What the package holds, and where each file comes from.
set(_expected
  "bin/dbsview.exe|${BUILD_DIR}/bin/dbsview.exe"
  "bin/exclctl.exe|${BUILD_DIR}/bin/exclctl.exe"
  "bin/exclhost.dll|${BUILD_DIR}/bin/exclhost.dll"
  "bin/exclprobe.exe|${BUILD_DIR}/bin/exclprobe.exe"
  "bin/exclset.exe|${BUILD_DIR}/bin/exclset.exe"
  "CHANGES.txt|${SOURCE_DIR}/packaging/CHANGES.txt"
  "README.txt|${BUILD_DIR}/packaging/README.txt"
  "doc/integration-guide.md|${SOURCE_DIR}/docs/integration-guide.md"
  "include/exclhost.h|${SOURCE_DIR}/exclhost/include/exclhost.h"
  "policy/exclfw.admx|${SOURCE_DIR}/policy/exclfw.admx"
  "policy/en-US/exclfw.adml|${SOURCE_DIR}/policy/en-US/exclfw.adml"
    "lib/cmake/exclhost/exclhostConfig.cmake|${BUILD_DIR}/packaging/sdk/exclhostConfig.cmake"
  "lib/cmake/exclhost/exclhostConfigVersion.cmake|${BUILD_DIR}/packaging/sdk/exclhostConfigVersion.cmake"
  "lib/exclhost.def|${SOURCE_DIR}/exclhost/exclhost.def"
  "lib/exclhost.lib|${BUILD_DIR}/packaging/exclhost.lib"
  "lib/pkgconfig/exclhost.pc|${BUILD_DIR}/packaging/sdk/exclhost.pc"
  "lib/pkgconfig/exclhost_static.pc|${BUILD_DIR}/packaging/sdk/exclhost_static.pc"
  "lib/exclhost.dll.a|${BUILD_DIR}/exclhost/exclhost.dll.a"
  "lib/libexclhost_static.a|${BUILD_DIR}/exclhost/libexclhost_static.a")

set(_failures 0)
macro(fail _text)
  message(SEND_ERROR "${_text}")
  math(EXPR _failures "${_failures} + 1")
endmacro()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${CPACK_COMMAND}" -G ZIP --config "${CPACK_CONFIG}" -B "${WORK_DIR}/out"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
set(_zip "${WORK_DIR}/out/${PACKAGE_NAME}.zip")
if(NOT _result EQUAL 0 OR NOT EXISTS "${_zip}")
  message(FATAL_ERROR "cpack failed (${_result}):\n${_output}")
endif()

file(ARCHIVE_EXTRACT INPUT "${_zip}" DESTINATION "${WORK_DIR}/unpacked")
file(GLOB _top RELATIVE "${WORK_DIR}/unpacked" "${WORK_DIR}/unpacked/*")
if(NOT _top STREQUAL PACKAGE_NAME)
  message(FATAL_ERROR "expected one top folder ${PACKAGE_NAME}, found: ${_top}")
endif()
set(_root "${WORK_DIR}/unpacked/${PACKAGE_NAME}")

# The file list, exactly.
file(GLOB_RECURSE _found RELATIVE "${_root}" LIST_DIRECTORIES false "${_root}/*")
list(SORT _found COMPARE STRING)
set(_wanted SHA256SUMS)
foreach(_entry IN LISTS _expected)
  string(REPLACE "|" ";" _pair "${_entry}")
  list(GET _pair 0 _path)
  list(APPEND _wanted "${_path}")
endforeach()
list(SORT _wanted COMPARE STRING)
if(NOT _found STREQUAL _wanted)
  set(_extra ${_found})
  list(REMOVE_ITEM _extra ${_wanted})
  set(_missing ${_wanted})
  list(REMOVE_ITEM _missing ${_found})
  fail("file list differs; not expected: [${_extra}], missing: [${_missing}]")
endif()

# Each shipped file is the one of this tree.
foreach(_entry IN LISTS _expected)
  string(REPLACE "|" ";" _pair "${_entry}")
  list(GET _pair 0 _path)
  list(GET _pair 1 _origin)
  if(EXISTS "${_root}/${_path}" AND _path MATCHES "\\.txt$")
    # The texts: the source's lines with CR LF line ends, byte for byte.
    file(READ "${_origin}" _text)
    string(REPLACE "\r\n" "\n" _text "${_text}")
    string(REPLACE "\n" "\r\n" _text "${_text}")
    file(WRITE "${WORK_DIR}/crlf-${_path}" "${_text}")
    file(SHA256 "${_root}/${_path}" _packed)
    file(SHA256 "${WORK_DIR}/crlf-${_path}" _wanted)
    if(NOT _packed STREQUAL _wanted)
      fail("${_path} is not ${_origin} with CR LF line ends")
    endif()
  elseif(EXISTS "${_root}/${_path}")
    file(SHA256 "${_root}/${_path}" _packed)
    file(SHA256 "${_origin}" _built)
    if(NOT _packed STREQUAL _built)
      fail("${_path} is not ${_origin}")
    endif()
  endif()
endforeach()

# SHA256SUMS: "<64 lower-case hex>  <path>\n" per file, every file but itself,
# once each, sorted, every sum right.
if(EXISTS "${_root}/SHA256SUMS")
  file(READ "${_root}/SHA256SUMS" _text)
  if(NOT _text MATCHES "\n$" OR _text MATCHES "\r")
    fail("SHA256SUMS must be LF-terminated lines")
  endif()
  string(REGEX REPLACE "\n$" "" _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")
  set(_listed)
  foreach(_line IN LISTS _lines)
    string(LENGTH "${_line}" _length)
    set(_sum "")
    set(_gap "")
    set(_path "")
    if(_length GREATER 66)
      string(SUBSTRING "${_line}" 0 64 _sum)
      string(SUBSTRING "${_line}" 64 2 _gap)
      string(SUBSTRING "${_line}" 66 -1 _path)
    endif()
    if(NOT _sum MATCHES "^[0-9a-f]+$" OR NOT _gap STREQUAL "  " OR _path MATCHES "^[/ ]")
      fail("SHA256SUMS line not in sha256sum's format: '${_line}'")
      continue()
    endif()
    if(_path MATCHES "\\\\|(^|/)\\.\\.(/|$)")
      fail("SHA256SUMS path not relative with forward slashes: '${_path}'")
      continue()
    endif()
    list(APPEND _listed "${_path}")
    if(NOT EXISTS "${_root}/${_path}")
      fail("SHA256SUMS lists a file the package lacks: ${_path}")
      continue()
    endif()
    file(SHA256 "${_root}/${_path}" _actual)
    if(NOT _actual STREQUAL _sum)
      fail("SHA256 of ${_path} is ${_actual}, SHA256SUMS says ${_sum}")
    endif()
  endforeach()
  set(_sorted ${_listed})
  list(SORT _sorted COMPARE STRING)
  list(REMOVE_DUPLICATES _sorted)
  if(NOT _listed STREQUAL _sorted)
    fail("SHA256SUMS is not sorted, or lists a file twice: ${_listed}")
  endif()
  set(_others ${_found})
  list(REMOVE_ITEM _others SHA256SUMS)
  if(NOT _listed STREQUAL _others)
    fail("SHA256SUMS lists [${_listed}], the package holds [${_others}]")
  endif()
endif()

# Each program and the DLL names the publisher in its version resource, as
# the MSI's Manufacturer does: "CompanyName", its padding, the name, in the
# resource's UTF-16LE.
include("${SOURCE_DIR}/cmake/Publisher.cmake")
function(utf16le_hex out text)
  string(HEX "${text}" _hex)
  string(REGEX REPLACE "(..)" "\\100" _hex "${_hex}")
  set(${out} "${_hex}" PARENT_SCOPE)
endfunction()
utf16le_hex(_key "CompanyName")
utf16le_hex(_value "${EXCLFW_PUBLISHER}")
foreach(_pe bin/dbsview.exe bin/exclctl.exe bin/exclhost.dll bin/exclprobe.exe bin/exclset.exe)
  file(READ "${_root}/${_pe}" _bytes HEX)
  if(NOT _bytes MATCHES "${_key}(0000)+${_value}0000")
    fail("${_pe}: no CompanyName '${EXCLFW_PUBLISHER}' in its version resource")
  endif()
endforeach()

if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} check(s) failed for ${_zip}")
endif()
message(STATUS "package ${PACKAGE_NAME}.zip: ${_found}")
