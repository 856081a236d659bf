# The host library as a CMake package:
#   find_package(exclhost 1.1 CONFIG REQUIRED)   # CMAKE_PREFIX_PATH at the package's top folder
#   target_link_libraries(app PRIVATE exclhost::exclhost)         # exclhost.dll through its import library
#   target_link_libraries(app PRIVATE exclhost::exclhost_static)  # the static library (mingw-w64 only)
# Found relative to this file, so the folder may be unpacked or installed anywhere.
get_filename_component(_exclhost_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT TARGET exclhost::exclhost)
  add_library(exclhost::exclhost SHARED IMPORTED)
  # MSVC's linker gets the import library in its own format; mingw-w64's ld the GNU one.
  if(MSVC)
    set(_exclhost_implib "${_exclhost_prefix}/lib/exclhost.lib")
  else()
    set(_exclhost_implib "${_exclhost_prefix}/lib/exclhost.dll.a")
  endif()
  set_target_properties(exclhost::exclhost PROPERTIES
    IMPORTED_LOCATION "${_exclhost_prefix}/bin/exclhost.dll"
    IMPORTED_IMPLIB "${_exclhost_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_exclhost_prefix}/include")
  unset(_exclhost_implib)
endif()

# The static library is mingw-w64 g++'s object code: it needs libstdc++ at the
# link, so CMake links with the C++ driver even for a C host. MSVC cannot link it.
if(NOT MSVC AND NOT TARGET exclhost::exclhost_static)
  add_library(exclhost::exclhost_static STATIC IMPORTED)
  set_target_properties(exclhost::exclhost_static PROPERTIES
    IMPORTED_LOCATION "${_exclhost_prefix}/lib/libexclhost_static.a"
    IMPORTED_LINK_INTERFACE_LANGUAGES CXX
    INTERFACE_INCLUDE_DIRECTORIES "${_exclhost_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS EXCLHOST_STATIC
    INTERFACE_LINK_LIBRARIES "advapi32;ole32;oleaut32;iphlpapi")
endif()
unset(_exclhost_prefix)
