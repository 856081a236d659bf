# cmake -DCPACK_COMMAND=... -DCPACK_CONFIG=... -DWORK_DIR=... -DPACKAGE_NAME=... -DSOURCE_DIR=...
#       -DWINE_RUN=... -P check-consumer.cmake
# Makes the ZIP, unpacks it, and builds the consumer of packaging/consumer
# against it twice, as integrators do: with CMake (find_package, both
# targets; and a C-only project with the static one) and with make and
# pkg-config (both .pc files), and once with
# lld-link against the MSVC import library; then runs each program under
# Wine, each of which must link and call the library.
foreach(_var CPACK_COMMAND CPACK_CONFIG WORK_DIR PACKAGE_NAME SOURCE_DIR WINE_RUN)
  if(NOT ${_var})
    message(FATAL_ERROR "${_var} not given")
  endif()
endforeach()

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${_result}):\n${_output}")
  endif()
  set(_step_output "${_output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
run_step("cpack" "${CPACK_COMMAND}" -G ZIP --config "${CPACK_CONFIG}" -B "${WORK_DIR}/out")
file(ARCHIVE_EXTRACT INPUT "${WORK_DIR}/out/${PACKAGE_NAME}.zip" DESTINATION "${WORK_DIR}/unpacked")
set(_package "${WORK_DIR}/unpacked/${PACKAGE_NAME}")
set(_consumer "${SOURCE_DIR}/packaging/consumer")

run_step("configuring the CMake consumer"
  "${CMAKE_COMMAND}" -S "${_consumer}" -B "${WORK_DIR}/cmake" -G Ninja
  "-DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchain-mingw64.cmake"
  "-DCMAKE_PREFIX_PATH=${_package}" -DCMAKE_BUILD_TYPE=Release)
run_step("building the CMake consumer" "${CMAKE_COMMAND}" --build "${WORK_DIR}/cmake")
# Through a cross toolchain file as they usually are (packages only under the
# root path), where CMAKE_PREFIX_PATH finds nothing: exclhost_DIR, as the
# guide says.
file(WRITE "${WORK_DIR}/cross-toolchain.cmake"
  "include(\"${SOURCE_DIR}/cmake/toolchain-mingw64.cmake\")\nset(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n")
run_step("configuring the C-only CMake consumer"
  "${CMAKE_COMMAND}" -S "${_consumer}/c-only" -B "${WORK_DIR}/cmake-c" -G Ninja
  "-DCMAKE_TOOLCHAIN_FILE=${WORK_DIR}/cross-toolchain.cmake"
  "-Dexclhost_DIR=${_package}/lib/cmake/exclhost" -DCMAKE_BUILD_TYPE=Release)
run_step("building the C-only CMake consumer" "${CMAKE_COMMAND}" --build "${WORK_DIR}/cmake-c")

file(MAKE_DIRECTORY "${WORK_DIR}/make")
run_step("building the make consumer"
  "${CMAKE_COMMAND}" -E env "PKG_CONFIG_LIBDIR=${_package}/lib/pkgconfig" PKG_CONFIG_PATH=
  make -C "${WORK_DIR}/make" -f "${_consumer}/Makefile" "SRC=${_consumer}")
file(COPY "${_package}/bin/exclhost.dll" DESTINATION "${WORK_DIR}/make")

# lib/exclhost.lib through an MSVC-style linker: lld-link, with an import
# library for the one system call made the same way, no C runtime.
file(MAKE_DIRECTORY "${WORK_DIR}/msvc")
file(WRITE "${WORK_DIR}/msvc/kernel32.def" "LIBRARY kernel32.dll\nEXPORTS\n    ExitProcess\n")
run_step("kernel32.lib" llvm-dlltool -m i386:x86-64 -d "${WORK_DIR}/msvc/kernel32.def" -l "${WORK_DIR}/msvc/kernel32.lib")
run_step("compiling the lld-link consumer"
  x86_64-w64-mingw32-gcc-posix -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector
  "-I${_package}/include" -c "${_consumer}/msvc_implib.c" -o "${WORK_DIR}/msvc/msvc_implib.obj")
run_step("linking with lld-link against lib/exclhost.lib"
  lld-link /nologo /entry:Start /subsystem:console /nodefaultlib "${WORK_DIR}/msvc/msvc_implib.obj"
  "${_package}/lib/exclhost.lib" "${WORK_DIR}/msvc/kernel32.lib" "/out:${WORK_DIR}/msvc/msvc_implib.exe")
file(COPY "${_package}/bin/exclhost.dll" DESTINATION "${WORK_DIR}/msvc")
execute_process(COMMAND "${WINE_RUN}" "${WORK_DIR}/msvc/msvc_implib.exe" RESULT_VARIABLE _result)

set(_failures 0)
if(NOT _result EQUAL 0)
  message(SEND_ERROR "msvc_implib.exe (lld-link, lib/exclhost.lib) exited ${_result}")
  math(EXPR _failures "${_failures} + 1")
endif()
foreach(_program cmake/consumer_dll cmake/consumer_static cmake-c/consumer_c_static
                 make/consumer_pc_dll make/consumer_pc_static)
  execute_process(COMMAND "${WINE_RUN}" "${WORK_DIR}/${_program}.exe"
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _error)
  if(NOT _result EQUAL 0 OR NOT _output MATCHES "^linked [0-9]+\\.[0-9]+")
    message(SEND_ERROR "${_program}.exe exited ${_result}: ${_output}${_error}")
    math(EXPR _failures "${_failures} + 1")
  else()
    string(STRIP "${_output}" _output)
    message(STATUS "${_program}.exe: ${_output}")
  endif()
endforeach()
# The DLL consumers must import exclhost.dll; the static ones must not.
find_program(_objdump x86_64-w64-mingw32-objdump REQUIRED)
foreach(_pair "cmake/consumer_dll|TRUE" "cmake/consumer_static|FALSE" "cmake-c/consumer_c_static|FALSE"
              "make/consumer_pc_dll|TRUE" "make/consumer_pc_static|FALSE" "msvc/msvc_implib|TRUE")
  string(REPLACE "|" ";" _pair "${_pair}")
  list(GET _pair 0 _program)
  list(GET _pair 1 _imports)
  execute_process(COMMAND "${_objdump}" -p "${WORK_DIR}/${_program}.exe" OUTPUT_VARIABLE _dump)
  string(FIND "${_dump}" "DLL Name: exclhost.dll" _at)
  if(_imports AND _at EQUAL -1)
    message(SEND_ERROR "${_program}.exe does not import exclhost.dll")
    math(EXPR _failures "${_failures} + 1")
  elseif(NOT _imports AND NOT _at EQUAL -1)
    message(SEND_ERROR "${_program}.exe imports exclhost.dll, but was linked statically")
    math(EXPR _failures "${_failures} + 1")
  endif()
endforeach()
if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} consumer check(s) failed")
endif()
