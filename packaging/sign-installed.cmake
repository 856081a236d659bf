# Run by the install step before the sums are written: signs every program
# and DLL installed into bin/ (see SignFiles.cmake for when), so that
# SHA256SUMS, the ZIP and the MSI carry the signed files.
include(${CMAKE_CURRENT_LIST_DIR}/SignFiles.cmake)
set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(TO_CMAKE_PATH "${_root}" _root)
string(REGEX REPLACE "/+$" "" _root "${_root}")
file(GLOB _pe LIST_DIRECTORIES false "${_root}/bin/*.exe" "${_root}/bin/*.dll")
list(SORT _pe)
exclfw_sign_files(${_pe})
