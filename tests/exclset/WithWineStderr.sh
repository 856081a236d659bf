#!/bin/sh
# Runs a test program with its Unix standard error in a file, named to the
# program in EXCLFW_TEST_WINE_STDERR (its Windows form): Wine writes the debug
# channels of every process the program starts there.
#
#   WithWineStderr.sh <file> <command...>
set -eu
out=$1
shift
: >"$out"
EXCLFW_TEST_WINE_STDERR="Z:$(printf '%s' "$out" | tr / '\\')"
export EXCLFW_TEST_WINE_STDERR
exec "$@" 2>>"$out"
