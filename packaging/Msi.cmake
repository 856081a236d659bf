# `cmake --build build --target msi`: build/package/exclfw-<version>-win64.msi,
# the package's files staged by the install rules (and so signed as the ZIP's
# are), then put into an MSI by make-msi.cmake.
set(EXCLFW_MSI_FILE ${CMAKE_BINARY_DIR}/package/exclfw-${PROJECT_VERSION}-win64.msi)
add_custom_target(msi
  COMMAND ${CMAKE_COMMAND}
    -DINSTALL_FROM=${CMAKE_BINARY_DIR}
    -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/msi-stage
    -DVERSION=${PROJECT_VERSION}
    -DOUTPUT=${EXCLFW_MSI_FILE}
    -DEPOCH_CONFIG=${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake
    -P ${CMAKE_CURRENT_SOURCE_DIR}/make-msi.cmake
  COMMENT "MSI: ${EXCLFW_MSI_FILE}"
  VERBATIM)
add_dependencies(msi exclset exclprobe exclctl dbsview exclhost exclhost_static exclhost_msvc_implib)
