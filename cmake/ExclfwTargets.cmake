# Build rules shared by every target of the project.

# Every Windows binary of ours: Unicode Win32, strict warnings, no time stamp
# and no build path inside, so that two clean builds are byte-identical.
function(exclfw_target_defaults target)
  target_compile_definitions(${target} PRIVATE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
    -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
  target_link_options(${target} PRIVATE -static -Wl,--no-insert-timestamp)
endfunction()

# exclfw_console_tool(<target> <sources...>): a console program of ours that
# is not shipped (the stand-in's tool, a test's fake or helper, the test
# runner, a benchmark): wmain entry and the project's build rules, no version
# resource.
function(exclfw_console_tool target)
  add_executable(${target} ${ARGN})
  exclfw_target_defaults(${target})
  target_link_options(${target} PRIVATE -municode)
endfunction()

# A shipped console program: wmain entry, version resource 1.0.0.1 and an
# asInvoker manifest.
function(exclfw_program target description)
  exclfw_program_resources(${target} "${description}")
  target_link_options(${target} PRIVATE -municode)
endfunction()

# A shipped GUI program (Windows subsystem, wWinMain entry), with the same
# version resource and manifest.
function(exclfw_gui_program target description)
  exclfw_program_resources(${target} "${description}")
  target_link_options(${target} PRIVATE -municode -mwindows)
endfunction()

# What every shipped program carries: the version resource, the manifest and
# the project's build rules.
include(${CMAKE_CURRENT_LIST_DIR}/Publisher.cmake)
function(exclfw_program_resources target description)
  set(EXCLFW_PROGRAM_NAME ${target})
  set(EXCLFW_PROGRAM_DESCRIPTION "${description}")
  set(EXCLFW_MANIFEST ${CMAKE_SOURCE_DIR}/cmake/program.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/program.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  exclfw_target_defaults(${target})
endfunction()

# The Windows path under which Wine shows a path of this machine (drive Z: is
# the root), with each backslash doubled as C++ string literals and .reg files
# want it: for programs that start what the build made, and the registration.
function(exclfw_windows_path out unix_path)
  string(REPLACE "/" "\\\\" p "${unix_path}")
  set(${out} "Z:${p}" PARENT_SCOPE)
endfunction()
