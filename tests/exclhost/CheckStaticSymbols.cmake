# Every name the static library defines for the linker is one of the C
# interface's functions or lies in the library's namespaces (ExclHostImpl, and
# ExclFw for the list rules it compiles in); the rest is the C++ runtime's own
# (std, __gnu_cxx), which a host shares with us rather than clashes with. The
# policy object's GUIDs are the library's copies, never the platform's
# symbols, which a host that defines them would otherwise have to share.
# -DNM=<nm> -DLIBRARY=<libexclhost_static.a>
execute_process(COMMAND ${NM} ${LIBRARY} RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed (${rc}): ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")

set(defined 0)
set(strays "")
set(borrowed "")
foreach(line IN LISTS lines)
  # "<value> <type> <name>" for a definition, "<blanks> U <name>" for a use;
  # lower-case types are local to their object.
  if(line MATCHES "^[0-9a-f]+ ([A-Z]) (.+)$")
    set(name ${CMAKE_MATCH_2})
    math(EXPR defined "${defined} + 1")
    # The linker's own pointer to a datum the code reads (.refptr.<name>).
    string(REGEX REPLACE "^\\.refptr\\." "" name "${name}")
    if(name MATCHES "^ExclHost[A-Za-z]+$" AND line MATCHES " T ")
      continue()
    endif()
    # Itanium names: special names (vtables, typeinfo, guards, local statics)
    # before the nested name, then the namespace.
    if(name MATCHES "^_Z(T[VIST]|GV|Z)*(N[VKrO]*)?(12ExclHostImpl|6ExclFw|St|9__gnu_cxx)")
      continue()
    endif()
    list(APPEND strays "${name}")
  elseif(line MATCHES "^ +U ((IID|CLSID)_(I?NetFw[A-Za-z0-9]*))$")
    list(APPEND borrowed "${CMAKE_MATCH_1}")
  endif()
endforeach()

if(defined EQUAL 0)
  message(FATAL_ERROR "${NM} listed no definitions in ${LIBRARY}")
endif()
list(REMOVE_DUPLICATES strays)
list(REMOVE_DUPLICATES borrowed)
if(strays OR borrowed)
  list(JOIN strays "\n  " stray_text)
  list(JOIN borrowed "\n  " borrowed_text)
  message(FATAL_ERROR "names a host could share with the static library:\n  ${stray_text}\n"
                      "platform GUIDs it uses instead of its own:\n  ${borrowed_text}")
endif()
message(STATUS "${defined} definitions, each an ExclHost* function or in the library's namespaces")
