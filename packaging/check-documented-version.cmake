# cmake -DSOURCE_DIR=... -P check-documented-version.cmake
# Every find_package(exclhost X.Y ...) written in the documents and in the
# consumers asks for the header's version, EXCLHOST_VERSION_MAJOR.MINOR: a
# minor version's bump in exclhost.h fails this until they say it too. (The
# shipped README.txt and the package's own config file are made from the
# header's version at configure time.)
cmake_minimum_required(VERSION 3.21)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()
file(STRINGS "${SOURCE_DIR}/exclhost/include/exclhost.h" _lines REGEX "^#define EXCLHOST_VERSION_(MAJOR|MINOR) +[0-9]+")
string(REGEX REPLACE ".*EXCLHOST_VERSION_MAJOR +([0-9]+).*" "\\1" _major "${_lines}")
string(REGEX REPLACE ".*EXCLHOST_VERSION_MINOR +([0-9]+).*" "\\1" _minor "${_lines}")
if(NOT _major MATCHES "^[0-9]+$" OR NOT _minor MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no EXCLHOST_VERSION_MAJOR and _MINOR in exclhost.h")
endif()
set(_version "${_major}.${_minor}")

set(_failures 0)
foreach(_file README.md docs/integration-guide.md packaging/consumer/CMakeLists.txt
              packaging/consumer/c-only/CMakeLists.txt)
  file(STRINGS "${SOURCE_DIR}/${_file}" _asks REGEX "find_package\\(exclhost ")
  if(NOT _asks)
    message(SEND_ERROR "${_file} asks for no version of exclhost")
    math(EXPR _failures "${_failures} + 1")
  endif()
  foreach(_ask IN LISTS _asks)
    if(NOT _ask MATCHES "find_package\\(exclhost ${_major}\\.${_minor}[ )]")
      string(STRIP "${_ask}" _ask)
      message(SEND_ERROR "${_file} asks for another version than the header's ${_version}: ${_ask}")
      math(EXPR _failures "${_failures} + 1")
    endif()
  endforeach()
endforeach()
if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} request(s) for another version than exclhost.h's ${_version}")
endif()
message(STATUS "every find_package(exclhost) asks for ${_version}, the header's")
