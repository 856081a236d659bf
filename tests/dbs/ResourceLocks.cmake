# Read by ctest after dbs_test's discovered tests: each of them owns the
# desktop's "Dbs" window and the session's debug output buffer while it runs;
# the exit tests and the hung viewer's also start the query server, which owns
# its pipe name.
foreach(test IN LISTS dbs_test_TESTS)
  set(locks DbsViewer DBWIN_BUFFER)
  if(test MATCHES "DbsExitTest|DbsHungViewerTest")
    list(APPEND locks qvrfirewallPipe)
  endif()
  set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK "${locks}")
endforeach()
