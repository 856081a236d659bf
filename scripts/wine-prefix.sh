# Sourced by the scripts that run programs in a Wine prefix of their own
# (wine-session, test-bundle, test-msi): the environment, the display and the
# prefix's server, written once. POSIX sh.
#
#   exclfw_wine_environment PREFIX   WINEPREFIX, no debug output, no debugger
#   exclfw_start_display FILE        a private Xvfb (its display number in FILE): DISPLAY
#   exclfw_make_prefix               wineboot -i when PREFIX has no registry yet
#   exclfw_warm_server               a persistent server, the prefix brought up
#   exclfw_stop_wine                 stops this prefix's server and the display

exclfw_xvfb_pid=""

exclfw_wine_environment() {
  export WINEPREFIX="$1"
  export WINEDEBUG="${WINEDEBUG:--all}"
  # No debugger on a crash: a crashed program must fail at once, not wait in winedbg.
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
}

exclfw_start_display() {
  Xvfb -displayfd 8 -nolisten tcp -screen 0 1280x1024x24 8>"$1" </dev/null >/dev/null 2>&1 &
  exclfw_xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$1" ] && break
    sleep 0.1
  done
  [ -s "$1" ] || { echo "Xvfb did not start" >&2; return 1; }
  DISPLAY=:$(head -n1 "$1")
  export DISPLAY
}

exclfw_make_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating a Wine prefix $WINEPREFIX" >&2
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
  fi
}

# Warm, persistent server: without it every Wine process pays seconds at exit.
exclfw_warm_server() {
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >/dev/null 2>&1
}

# The server of this prefix only (WINEPREFIX), never another tree's.
exclfw_stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$exclfw_xvfb_pid" ]; then
    kill "$exclfw_xvfb_pid" 2>/dev/null || true
  fi
}
