# exclfw_sign_files(<file>...): signs each file in place with Authenticode,
# SHA-256, when EXCLFW_SIGN_PFX and EXCLFW_SIGN_PASSWORD_FILE name a PFX and
# a file holding its password; EXCLFW_SIGN_TIMESTAMP_URL, when set, adds an
# RFC 3161 time stamp from that server. Without the two, signs nothing.
# Read from the environment at packaging time, so that nothing of the key
# reaches the build tree's cache; the password is read by osslsigncode from
# its file (-readpass) and never stands on a command line or in a log.
# Included by the install step (the ZIP's programs) and the MSI's script.
#
# With EXCLFW_SIGNED_DIR set (the install step sets it to the build tree's
# signed/ folder), a file is signed once: its signed bytes are kept there,
# named by the unsigned file's and the PFX's SHA-256 (and the time stamp
# server), and every later packaging of the same file with the same key takes
# those bytes. So the ZIP and the MSI, made by two installs at two times, carry
# the same signed programs, and one sum per file holds for both.
function(exclfw_signing_wanted out)
  set(_pfx "$ENV{EXCLFW_SIGN_PFX}")
  set(_pass "$ENV{EXCLFW_SIGN_PASSWORD_FILE}")
  if(_pfx STREQUAL "" AND _pass STREQUAL "")
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  if(_pfx STREQUAL "" OR _pass STREQUAL "")
    message(FATAL_ERROR "EXCLFW_SIGN_PFX and EXCLFW_SIGN_PASSWORD_FILE go together: set both or neither")
  endif()
  foreach(_file IN ITEMS "${_pfx}" "${_pass}")
    if(NOT EXISTS "${_file}" OR IS_DIRECTORY "${_file}")
      message(FATAL_ERROR "signing: no such file: ${_file}")
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

function(exclfw_sign_files)
  exclfw_signing_wanted(_wanted)
  if(NOT _wanted)
    return()
  endif()
  find_program(_osslsigncode osslsigncode REQUIRED)
  set(_timestamp)
  if(NOT "$ENV{EXCLFW_SIGN_TIMESTAMP_URL}" STREQUAL "")
    set(_timestamp -ts "$ENV{EXCLFW_SIGN_TIMESTAMP_URL}")
  endif()
  if(EXCLFW_SIGNED_DIR)
    file(SHA256 "$ENV{EXCLFW_SIGN_PFX}" _key_sum)
    string(SHA256 _key_sum "${_key_sum} $ENV{EXCLFW_SIGN_TIMESTAMP_URL}")
    file(MAKE_DIRECTORY "${EXCLFW_SIGNED_DIR}")
  endif()
  foreach(_file IN LISTS ARGN)
    set(_kept "")
    if(EXCLFW_SIGNED_DIR)
      get_filename_component(_name "${_file}" NAME)
      file(SHA256 "${_file}" _unsigned_sum)
      set(_kept "${EXCLFW_SIGNED_DIR}/${_name}-${_unsigned_sum}-${_key_sum}")
      if(EXISTS "${_kept}")
        file(COPY_FILE "${_kept}" "${_file}")
        message(STATUS "Signed (as before): ${_file}")
        continue()
      endif()
    endif()
    set(_signed "${_file}.signing")
    file(REMOVE "${_signed}")
    # osslsigncode's own output is kept out of the log: it is only a status line.
    execute_process(
      COMMAND "${_osslsigncode}" sign -pkcs12 "$ENV{EXCLFW_SIGN_PFX}"
              -readpass "$ENV{EXCLFW_SIGN_PASSWORD_FILE}" -h sha256 -n exclfw
              ${_timestamp} -in "${_file}" -out "${_signed}"
      RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    if(NOT _result EQUAL 0 OR NOT EXISTS "${_signed}")
      file(REMOVE "${_signed}")
      message(FATAL_ERROR "signing failed for ${_file} (${_result}):\n${_output}")
    endif()
    if(_kept)
      # Only this build's signed copy of the file is kept.
      file(GLOB _older "${EXCLFW_SIGNED_DIR}/${_name}-*")
      if(_older)
        file(REMOVE ${_older})
      endif()
      file(COPY_FILE "${_signed}" "${_kept}")
    endif()
    file(RENAME "${_signed}" "${_file}")
    message(STATUS "Signed: ${_file}")
  endforeach()
endfunction()
