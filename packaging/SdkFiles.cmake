# The SDK's build-system files beside the libraries: the CMake package
# (lib/cmake/exclhost), pkg-config files (lib/pkgconfig) and an import library
# in the format MSVC's linker reads (lib/exclhost.lib, made from the .def).

# The package's version is the interface's, read from the header so that it
# cannot drift from EXCLHOST_VERSION_MAJOR and _MINOR.
file(STRINGS ${PROJECT_SOURCE_DIR}/exclhost/include/exclhost.h _exclhost_version_lines
     REGEX "^#define EXCLHOST_VERSION_(MAJOR|MINOR) +[0-9]+")
foreach(_part MAJOR MINOR)
  set(EXCLHOST_VERSION_${_part} "")
  foreach(_line IN LISTS _exclhost_version_lines)
    if(_line MATCHES "^#define EXCLHOST_VERSION_${_part} +([0-9]+)")
      set(EXCLHOST_VERSION_${_part} ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(EXCLHOST_VERSION_${_part} STREQUAL "")
    message(FATAL_ERROR "EXCLHOST_VERSION_${_part} not found in exclhost.h")
  endif()
endforeach()
set(EXCLHOST_PACKAGE_VERSION ${EXCLHOST_VERSION_MAJOR}.${EXCLHOST_VERSION_MINOR})

include(CMakePackageConfigHelpers)
set(_sdk_out ${CMAKE_CURRENT_BINARY_DIR}/sdk)
write_basic_package_version_file(${_sdk_out}/exclhostConfigVersion.cmake
  VERSION ${EXCLHOST_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
configure_file(sdk/exclhostConfig.cmake.in ${_sdk_out}/exclhostConfig.cmake @ONLY)
configure_file(sdk/exclhost.pc.in ${_sdk_out}/exclhost.pc @ONLY)
configure_file(sdk/exclhost_static.pc.in ${_sdk_out}/exclhost_static.pc @ONLY)
install(FILES ${_sdk_out}/exclhostConfig.cmake ${_sdk_out}/exclhostConfigVersion.cmake
        DESTINATION lib/cmake/exclhost)
install(FILES ${_sdk_out}/exclhost.pc ${_sdk_out}/exclhost_static.pc DESTINATION lib/pkgconfig)

# llvm-dlltool writes the short import members that lib.exe itself writes;
# GNU dlltool's long form is what MSVC's link reads only in part.
find_program(EXCLFW_LLVM_DLLTOOL NAMES llvm-dlltool REQUIRED)
set(_msvc_implib ${CMAKE_CURRENT_BINARY_DIR}/exclhost.lib)
add_custom_command(OUTPUT ${_msvc_implib}
  COMMAND ${EXCLFW_LLVM_DLLTOOL} -m i386:x86-64 -d ${PROJECT_SOURCE_DIR}/exclhost/exclhost.def
          -l ${_msvc_implib}
  DEPENDS ${PROJECT_SOURCE_DIR}/exclhost/exclhost.def
  COMMENT "import library for MSVC: exclhost.lib"
  VERBATIM)
add_custom_target(exclhost_msvc_implib ALL DEPENDS ${_msvc_implib})
install(FILES ${_msvc_implib} DESTINATION lib)
