# Sourced by the scripts that start Wine: re-executes the calling script (or
# the command given) without address randomisation, once.
#
# Wine's Unix loader is linked at 0x7d000000, and Wine must map the shared
# user data page at 0x7ffe0000. With address randomisation the kernel starts
# the loader's heap anywhere in the 1 GB above it; about one process start in
# two thousand that heap covers 0x7ffe0000 and Wine ends the process at once
# with status 1 ("failed to map the shared user data: c0000018", shown only on
# the err channel): a test that fails in 0.01 s without having run, or a child
# whose CreateProcessW fails with ERROR_INTERNAL_ERROR. Without randomisation
# the heap starts right above the loader, far below that page. Every process
# started from here (server, ctest, tests, their children) inherits the setting.
exclfw_exec_without_aslr() {
  if [ -z "${EXCLFW_NO_ASLR:-}" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
    export EXCLFW_NO_ASLR=1
    exec setarch "$(uname -m)" -R "$@"
  fi
}
