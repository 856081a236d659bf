# cmake -DSTAGE=DIR -DVERSION=a.b.c.d -DOUTPUT=FILE.msi [-DINSTALL_FROM=BUILD_DIR] [-DEPOCH_CONFIG=FILE]
#       -P make-msi.cmake
# Makes the MSI from a staged package tree with wixl (msitools). With
# INSTALL_FROM, first stages that build tree's install (signed when the
# signing variables are set, see SignFiles.cmake) into STAGE. The MSI itself is
# signed last, as the programs are.
#
# Two runs on the same files give the same bytes: every GUID is a name-based
# UUID (the ProductCode from the version, each component's from its path, the
# package code from the files' sums and the version), the cabinet's file times
# and the summary's times are SOURCE_DATE_EPOCH (wixl stamps the time it runs,
# so it runs under faketime, its clock stopped), and the summary's random package code is set again.
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/SignFiles.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MsiIdentity.cmake)
foreach(_var STAGE VERSION OUTPUT)
  if(NOT ${_var})
    message(FATAL_ERROR "${_var} not given")
  endif()
endforeach()
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+(\\.[0-9]+)?$")
  message(FATAL_ERROR "VERSION must be a.b.c or a.b.c.d: ${VERSION}")
endif()
# The same time as the ZIP's: the project config file sets it when unset.
if(EPOCH_CONFIG)
  include("${EPOCH_CONFIG}")
endif()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set")
endif()
find_program(_wixl wixl REQUIRED)
find_program(_msibuild msibuild REQUIRED)
find_program(_faketime faketime REQUIRED)

if(INSTALL_FROM)
  file(REMOVE_RECURSE "${STAGE}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${INSTALL_FROM}" --prefix "${STAGE}"
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "staging the install failed (${_result}):\n${_output}")
  endif()
endif()

# What the MSI installs: the staged tree without its sums (an install without
# the SDK would not match them; the MSI's own signature covers it). The
# programs and documents are the feature Programs, include/ and lib/ the SDK.
file(GLOB_RECURSE _files RELATIVE "${STAGE}" LIST_DIRECTORIES false "${STAGE}/*")
list(REMOVE_ITEM _files SHA256SUMS)
list(SORT _files COMPARE STRING)
if(NOT "bin/exclctl.exe" IN_LIST _files OR NOT "bin/exclset.exe" IN_LIST _files)
  message(FATAL_ERROR "no bin/exclctl.exe and bin/exclset.exe under ${STAGE}")
endif()

set(_content "${VERSION}")
set(_dirs "")
foreach(_file IN LISTS _files)
  file(SHA256 "${STAGE}/${_file}" _sum)
  string(APPEND _content "\n${_sum}  ${_file}")
  get_filename_component(_dir "${_file}" DIRECTORY)
  while(NOT _dir STREQUAL "")
    list(APPEND _dirs "${_dir}")
    get_filename_component(_dir "${_dir}" DIRECTORY)
  endwhile()
endforeach()
# The cabinet records each file's time.
execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${_files} WORKING_DIRECTORY "${STAGE}"
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "could not set the staged files' times")
endif()
list(REMOVE_DUPLICATES _dirs)
list(SORT _dirs COMPARE STRING)

# An identifier of the MSI's tables for a path: letters, digits, _ and ., unique.
function(_msi_id out prefix path)
  string(MAKE_C_IDENTIFIER "${path}" _id)
  string(SHA1 _hash "${path}")
  string(SUBSTRING "${_hash}" 0 8 _hash)
  set(${out} "${prefix}_${_id}_${_hash}" PARENT_SCOPE)
endfunction()

function(_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The directory tree, written depth first under INSTALLDIR.
function(_msi_directories out parent depth)
  set(_text "")
  string(REPEAT "  " ${depth} _indent)
  foreach(_dir IN LISTS _dirs)
    get_filename_component(_up "${_dir}" DIRECTORY)
    if(_up STREQUAL parent)
      get_filename_component(_name "${_dir}" NAME)
      _msi_id(_id DIR "${_dir}")
      _xml_escape(_name "${_name}")
      math(EXPR _deeper "${depth} + 1")
      _msi_directories(_inner "${_dir}" ${_deeper})
      string(APPEND _text "${_indent}<Directory Id=\"${_id}\" Name=\"${_name}\">\n${_inner}${_indent}</Directory>\n")
    endif()
  endforeach()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()
_msi_directories(_directory_xml "" 5)

exclfw_msi_codes("${VERSION}")
set(_components_xml "")
set(_programs_refs "")
set(_sdk_refs "")
foreach(_file IN LISTS _files)
  get_filename_component(_dir "${_file}" DIRECTORY)
  if(_dir STREQUAL "")
    set(_dir_id INSTALLDIR)
  else()
    _msi_id(_dir_id DIR "${_dir}")
  endif()
  _msi_id(_component CMP "${_file}")
  _msi_id(_file_id FIL "${_file}")
  exclfw_msi_component_guid(_guid "${_file}")
  # wixl takes relative sources only, taken from the folder it runs in.
  _xml_escape(_source "${_file}")
  # exclctl.exe's component records the folder it was installed to, which a
  # removal, a repair and an upgrade read back (EXCLFW_RECORDED_DIR, below).
  set(_registry_xml "")
  if(_file STREQUAL "bin/exclctl.exe")
    string(APPEND _registry_xml
      "        <RegistryValue Root=\"HKLM\" Key=\"${EXCLFW_MSI_SETUP_KEY}\" Name=\"InstallDir\" Type=\"string\" Value=\"[INSTALLDIR]\"/>\n")
  endif()
  string(APPEND _components_xml
    "    <DirectoryRef Id=\"${_dir_id}\">\n"
    "      <Component Id=\"${_component}\" Guid=\"${_guid}\" Win64=\"yes\">\n"
    "        <File Id=\"${_file_id}\" Source=\"${_source}\" KeyPath=\"yes\"/>\n"
    "${_registry_xml}"
    "      </Component>\n"
    "    </DirectoryRef>\n")
  if(_file MATCHES "^(include|lib)/")
    string(APPEND _sdk_refs "      <ComponentRef Id=\"${_component}\"/>\n")
  else()
    string(APPEND _programs_refs "      <ComponentRef Id=\"${_component}\"/>\n")
  endif()
  if(_file STREQUAL "bin/exclctl.exe")
    set(_exclctl_component "${_component}")
    set(_exclctl_file "${_file_id}")
  elseif(_file STREQUAL "bin/exclset.exe")
    set(_exclset_component "${_component}")
    set(_exclset_file "${_file_id}")
    set(_bin_directory "${_dir_id}")
  endif()
endforeach()

get_filename_component(_output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_output_dir}")
set(_work "${OUTPUT}.work")
file(REMOVE_RECURSE "${_work}")
file(MAKE_DIRECTORY "${_work}")
set(EXCLFW_MSI_VERSION "${VERSION}")
set(EXCLFW_MSI_DIRECTORIES "${_directory_xml}")
set(EXCLFW_MSI_COMPONENTS "${_components_xml}")
set(EXCLFW_MSI_PROGRAMS_REFS "${_programs_refs}")
set(EXCLFW_MSI_SDK_REFS "${_sdk_refs}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/exclfw.wxs.in "${_work}/exclfw.wxs" @ONLY)

# -f: the clock stands at that time. Without it faketime only starts the clock
# there, and a wixl or msibuild that takes longer than a second on a loaded
# machine stamps a later time than the other build's.
string(TIMESTAMP _when "%Y-%m-%d %H:%M:%S" UTC)
set(_frozen "${CMAKE_COMMAND}" -E env TZ=UTC "${_faketime}" -f "${_when}")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND ${_frozen} "${_wixl}" -a x64 -o "${OUTPUT}" "${_work}/exclfw.wxs"
                WORKING_DIRECTORY "${STAGE}"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
if(NOT _result EQUAL 0 OR NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "wixl failed (${_result}):\n${_output}")
endif()

# What wixl cannot say:
# - PATH: wixl has no Environment element, so the table is added here. The
#   entry appends the bin folder to the machine's PATH and takes away only
#   that part at removal ("=-*" system variable, set, removed with its
#   component; "[~];" appends to what is there).
# - Upgrades within one three-field version: Windows Installer compares only
#   a.b.c, so with wixl's rows (maximum excluded) 1.0.0.2 would be installed
#   beside 1.0.0.1 into the same folder. The same ProductCode (the same
#   version) is never related to itself: it repairs.
# - The set lock: the first set makes exclset.lock beside exclset.exe (no
#   file of the MSI), and it goes with exclset at removal (2: on removal),
#   so that the folders go too.
# - The record's folder: a set makes <Program Files>\exclfw\record (the
#   library's, wherever INSTALLDIR is) with the record and its lock file. A
#   removal that restores takes the lock file and then the folder and
#   <Program Files>\exclfw only when they are empty: a record a failed
#   restore left behind stays, for a later install to restore from.
#   KEEPEXCLUSIONS=1 and an upgrade's removal leave all of it.
# - The programs' feature that cannot be left out, and cannot be removed
#   alone either (a REMOVE that takes Programs but is not ALL is refused: it
#   would leave the SDK and a registered product without its programs).
# - The Event Log source (Application log) with exclset.exe as its message
#   file, in exclset's component: the key is made at install and goes, with
#   all it holds, at removal ("*").
# - The folder a removal, repair or upgrade works in: the one recorded at
#   install (SOFTWARE\exclfw\Setup InstallDir, read by AppSearch), unless
#   INSTALLDIR is given. Without it, Wine's removal of an install into another
#   folder looked for the files in the default one and left them all.
#   ARPINSTALLLOCATION shows that folder as InstallLocation.
# - The undo at removal: a removal of the whole product (not an upgrade's
#   removal of the older version, not a repair or a feature change) runs the
#   installed "exclctl.exe --uninstall restore" as the machine, deferred and
#   not impersonated, before the files go, its exit status logged and
#   ignored (a failed restore does not keep the product installed);
#   KEEPEXCLUSIONS=1 leaves the exclusions and their record as they are.
# - The package code and the summary's times (see above).
# msibuild's SQL splits at ';' and says nothing reliable by its status, so
# each change is a whole table: exported, edited, imported (it replaces).
find_program(_msiinfo msiinfo REQUIRED)
function(_msi_export table out)
  execute_process(COMMAND "${_msiinfo}" export "${OUTPUT}" ${table}
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _text ERROR_VARIABLE _error)
  if(NOT _result EQUAL 0 OR _text STREQUAL "")
    message(FATAL_ERROR "msiinfo could not export ${table} (${_result}):\n${_error}")
  endif()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()
function(_msi_import table text)
  set(_idt "${_work}/${table}.idt")
  file(WRITE "${_idt}" "${text}")
  execute_process(COMMAND ${_frozen} "${_msibuild}" "${OUTPUT}" -i "${_idt}"
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
  _msi_export(${table} _back)
  # Rows come back in the table's own order: compared as sets of lines.
  foreach(_side _back text)
    string(REPLACE "\r" "" _rows "${${_side}}")
    string(REPLACE ";" "\\;" _rows "${_rows}")
    string(REPLACE "\n" ";" _rows "${_rows}")
    list(SORT _rows)
    set(_rows_${_side} "${_rows}")
  endforeach()
  if(NOT _result EQUAL 0 OR NOT _rows__back STREQUAL _rows_text)
    message(FATAL_ERROR "msibuild could not import ${table} (${_result}):\n${_output}")
  endif()
endfunction()

_msi_import(Environment "Environment\tName\tValue\tComponent_\ns72\tl255\tL255\ts72\nEnvironment\tEnvironment\n\
ExclfwPath\t=-*PATH\t[~];[INSTALLDIR]bin\t${_exclctl_component}\n")
_msi_export(Registry _registry)
string(APPEND _registry
  "RegEventSource\t2\t${EXCLFW_MSI_EVENT_SOURCE_KEY}\t*\t\t${_exclset_component}\n"
  "RegEventMessageFile\t2\t${EXCLFW_MSI_EVENT_SOURCE_KEY}\tEventMessageFile\t#%[#${_exclset_file}]\t${_exclset_component}\n"
  "RegEventTypes\t2\t${EXCLFW_MSI_EVENT_SOURCE_KEY}\tTypesSupported\t#7\t${_exclset_component}\n")
_msi_import(Registry "${_registry}")
# 18: a program among the installed files (Source: its File key), + 0x40 its
# exit status ignored, + 0x400 deferred, + 0x800 not impersonated = 3154.
# 51: sets the property Source to Target. 19: fails the installation with Target.
_msi_import(CustomAction "Action\tType\tSource\tTarget\tExtendedType\ns72\ti2\tS72\tS255\tI4\nCustomAction\tAction\n\
ExclfwRecordedDir\t51\tINSTALLDIR\t[EXCLFW_RECORDED_DIR]\t\n\
ExclfwInstallLocation\t51\tARPINSTALLLOCATION\t[INSTALLDIR]\t\n\
ExclfwProgramsStay\t19\t\tThe feature Programs cannot be removed alone: remove the product (msiexec /x).\t\n\
ExclfwRestoreExclusions\t3154\t${_exclctl_file}\t--uninstall restore\t\n\
ExclfwRecordFolder\t51\tEXCLFW_RECORD_FOLDER\t[ProgramFiles64Folder]${EXCLFW_MSI_FOLDER}\\record\\\t\n\
ExclfwProductFolder\t51\tEXCLFW_PRODUCT_FOLDER\t[ProgramFiles64Folder]${EXCLFW_MSI_FOLDER}\\\t\n")
_msi_import(AppSearch "Property\tSignature_\ns72\ts72\nAppSearch\tProperty\tSignature_\n\
EXCLFW_RECORDED_DIR\tExclfwRecordedDirSearch\n")
# 2: the value as it is, + 16: in the 64-bit view, where the component wrote it.
_msi_import(RegLocator "Signature_\tRoot\tKey\tName\tType\ns72\ti2\ts255\tS255\tI2\nRegLocator\tSignature_\n\
ExclfwRecordedDirSearch\t2\t${EXCLFW_MSI_SETUP_KEY}\tInstallDir\t18\n")
set(_recorded_dir_rows "AppSearch\t\t50\nExclfwRecordedDir\tEXCLFW_RECORDED_DIR AND NOT INSTALLDIR\t990\n")
_msi_export(InstallUISequence _sequence)
string(APPEND _sequence "${_recorded_dir_rows}")
_msi_import(InstallUISequence "${_sequence}")
set(_restore_condition "REMOVE=\"ALL\" AND NOT UPGRADINGPRODUCTCODE AND KEEPEXCLUSIONS<>\"1\"")
_msi_export(InstallExecuteSequence _sequence)
string(APPEND _sequence "${_recorded_dir_rows}"
  "ExclfwInstallLocation\t\t1001\n"
  "ExclfwProgramsStay\tREMOVE AND REMOVE<>\"ALL\" AND &Programs=2\t1002\n"
  "ExclfwRestoreExclusions\t${_restore_condition}\t1550\n"
  "ExclfwRecordFolder\t${_restore_condition}\t1551\n"
  "ExclfwProductFolder\t${_restore_condition}\t1552\n"
  "RemoveEnvironmentStrings\t\t3300\nWriteEnvironmentStrings\t\t5200\n")
_msi_import(InstallExecuteSequence "${_sequence}")
_msi_export(Property _properties)
string(REGEX REPLACE "\nSecureCustomProperties\t([^\n]*)\n" "\nSecureCustomProperties\t\\1;EXCLFW_RECORDED_DIR;KEEPEXCLUSIONS\n"
       _changed "${_properties}")
if(_changed STREQUAL _properties)
  message(FATAL_ERROR "wixl's Property table is not as expected:\n${_properties}")
endif()
_msi_import(Property "${_changed}")
# 513: migrate the features' states, and the maximum (this version) included.
_msi_export(Upgrade _upgrade)
string(REGEX REPLACE "\t1\t\tWIX_UPGRADE_DETECTED\n" "\t513\t\tWIX_UPGRADE_DETECTED\n" _changed "${_upgrade}")
if(_changed STREQUAL _upgrade)
  message(FATAL_ERROR "wixl's Upgrade table is not as expected:\n${_upgrade}")
endif()
_msi_import(Upgrade "${_changed}")
_msi_export(RemoveFile _remove)
string(APPEND _remove "RemoveSetLock\t${_exclset_component}\texclset.lock\t${_bin_directory}\t2\n"
  "RemoveRecordLock\t${_exclset_component}\tadapter-record.txt.lock\tEXCLFW_RECORD_FOLDER\t2\n"
  "RemoveRecordFolder\t${_exclset_component}\t\tEXCLFW_RECORD_FOLDER\t2\n"
  "RemoveProductFolder\t${_exclset_component}\t\tEXCLFW_PRODUCT_FOLDER\t2\n")
_msi_import(RemoveFile "${_remove}")
# 16: the programs cannot be left out (wixl drops the Feature's Absent).
_msi_export(Feature _features)
string(REGEX REPLACE "\nPrograms\t([^\n]*)\t0\n" "\nPrograms\t\\1\t16\n" _changed "${_features}")
if(_changed STREQUAL _features)
  message(FATAL_ERROR "wixl's Feature table is not as expected:\n${_features}")
endif()
_msi_import(Feature "${_changed}")

string(SHA256 _content_sum "${_content}")
string(UUID _package_code NAMESPACE "${EXCLFW_MSI_UPGRADE_CODE}" NAME "package ${_content_sum}" TYPE SHA1 UPPER)
execute_process(COMMAND ${_frozen} "${_msibuild}" "${OUTPUT}" -s "${EXCLFW_MSI_PRODUCT_NAME}"
                        "${EXCLFW_MSI_MANUFACTURER}" "x64;1033" "{${_package_code}}"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "msibuild could not set the summary (${_result}):\n${_output}")
endif()

exclfw_sign_files("${OUTPUT}")
file(REMOVE_RECURSE "${_work}")
message(STATUS "MSI ${OUTPUT}: ProductCode {${EXCLFW_MSI_PRODUCT_CODE}}, version ${VERSION}")
