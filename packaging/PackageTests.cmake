# The package's tests that build or install from it (PackageTest group). They
# run cmake and cpack on this machine; the programs they make run under Wine.

# A consumer of the unpacked ZIP: CMake's find_package with both targets, and
# make with both pkg-config files, each program run.
add_test(NAME PackageTest.ConsumersOfTheUnpackedZipBuildAndRun
  COMMAND ${CMAKE_COMMAND}
    -DCPACK_COMMAND=${CMAKE_CPACK_COMMAND}
    -DCPACK_CONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/consumer-test
    -DPACKAGE_NAME=${EXCLFW_PACKAGE_NAME}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DWINE_RUN=${PROJECT_SOURCE_DIR}/scripts/wine-run
    -P ${CMAKE_CURRENT_SOURCE_DIR}/check-consumer.cmake)
set_tests_properties(PackageTest.ConsumersOfTheUnpackedZipBuildAndRun PROPERTIES TIMEOUT 300)

# The MSI's tables and summary as the fleet tools read them, and the same
# bytes from two stages at different paths.
add_test(NAME PackageTest.MsiPropertiesAndRebuild
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${CMAKE_BINARY_DIR}
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/msi-test
    -DVERSION=${PROJECT_VERSION}
    -DEPOCH_CONFIG=${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake
    -P ${CMAKE_CURRENT_SOURCE_DIR}/check-msi.cmake)
set_tests_properties(PackageTest.MsiPropertiesAndRebuild PROPERTIES TIMEOUT 300)

# The version the documents and consumers ask for is the header's.
add_test(NAME PackageTest.DocumentedVersionIsTheHeaders
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/check-documented-version.cmake)
