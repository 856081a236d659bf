#!/bin/sh
# Runs a test program with its Unix standard error in a file, named to the
# program in EXCLFW_TEST_WINE_STDERR (its Windows form): Wine writes the debug
# channels of every process the program starts there. The file is copied to
# this script's standard error afterwards, so that ctest's log (and the heap
# check that reads it) sees all of it.
#
#   WithWineStderr.sh <file> <command...>
set -u
out=$1
shift
: >"$out"
EXCLFW_TEST_WINE_STDERR="Z:$(printf '%s' "$out" | tr / '\\')"
export EXCLFW_TEST_WINE_STDERR
status=0
"$@" 2>>"$out" || status=$?
cat "$out" >&2
exit "$status"
