#!/bin/bash
# exclctl with real adapters: Wine shows the Linux interfaces as the
# machine's connections (FriendlyName the interface's name, the adapter GUID
# made from its index), so interfaces of a network namespace of this test's
# own are adapters that can be added, renamed and removed. Wine reads the
# interface table when its server starts: each change is followed by a new
# server of this test's own prefix (a copy of the tree's, with the firewall
# stand-in registered).
#
#   ExclctlAdapters.sh <folder of the built programs>
#
# Exit 77 (the test's SKIP_RETURN_CODE) when not root or no namespace can be
# made; never touches the machine's own interfaces.
set -euo pipefail

skip() { echo "SKIP: $*"; exit 77; }

bin=$(cd "$1" && pwd)
if [ "${EXCLFW_IN_NAMESPACE:-}" != 1 ]; then
  [ "$(id -u)" -eq 0 ] || skip "making a network namespace needs root"
  command -v unshare >/dev/null || skip "unshare is not installed"
  command -v ip >/dev/null || skip "ip (iproute2) is not installed"
  unshare -n true 2>/dev/null || skip "unshare -n is not allowed here"
  [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/system.reg" ] || skip "no prepared Wine prefix (run under scripts/wine-session)"
  EXCLFW_IN_NAMESPACE=1 exec unshare -n "$0" "$@"
fi

work=$(mktemp -d)
# Only this test's own server is stopped: the prefix is this test's copy.
cleanup() { WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
cp -a "$WINEPREFIX" "$work/prefix"
rm -f "$work/prefix/.update-timestamp.lock"
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
# The record's folder is made by the library, with its protection.
mkdir "$work/programs"
# Programs of their own folder: exclset's lock and name file are there.
cp "$bin/exclctl.exe" "$bin/exclset.exe" "$bin/exclprobe.exe" "$work/programs/"
# Wine's drive Z: is the root: the Windows form of a path needs no server
# (winepath would start one, and on a loaded machine may give nothing back).
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
# The stand-in registered in the copy as the tree's setup registers it:
# other tests of the suite change the registration of the tree's own prefix
# for a while (another threading model, none at all), and the copy may have
# been taken in such a while.
wine regedit /S "$(winpath "$(cd "$bin/../standin" && pwd)/standin.reg")" </dev/null >/dev/null 2>&1
export EXCLFW_STANDIN_STATE=$(winpath "$work/standin.state")
export EXCLFW_RECORD_DIR=$(winpath "$work/record")
record=$work/record/adapter-record.txt

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

restart() { wineserver -k >/dev/null 2>&1 || true; wineserver -w 2>/dev/null || true; }
fwstate() { wine "$bin/fwstate.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
exclctl() { wine "$work/programs/exclctl.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
# The adapter GUID of the connection named $1, from exclctl connections.
guid_of() { { exclctl connections || true; } | sed -n "s/^  \"$1\": .*adapter \({[0-9A-Fa-f-]*}\))\$/\1/p"; }
lists() { fwstate show | grep '^list'; }

# Runs exclctl, checks its exit status.
expect_status() {
  local want=$1; shift
  local out status=0
  out=$(exclctl "$@") || status=$?
  [ "$status" -eq "$want" ] || fail "exclctl $* exited $status, not $want: $out"
  printf '%s\n' "$out"
}

# Every current profile's list holds exactly these entries (in this order).
expect_lists() {
  local want="$*" got
  for p in 1 2 4; do
    got=$(fwstate show | sed -n "s/^list profile=$p //p")
    [ "$got" = "$want" ] || fail "step $step: profile $p's list is $got, not $want"
  done
}

# The record is whole: exclctl reads it (a damaged one is exit status 18).
expect_record_whole() {
  local status=0
  exclctl --what-if reconcile >/dev/null || status=$?
  [ "$status" -ne 18 ] || fail "step $step: the record is damaged: $(cat "$record" 2>/dev/null)"
}

step=setup
ip link set lo up
ip link add lan0 type veth peer name lan0p
ip link add dock0 type veth peer name dock0p
ip link add other0 type veth peer name other0p
fwstate reset >/dev/null
fwstate mask 7 >/dev/null
for p in 1 2 4; do fwstate list "$p" -- "by hand" >/dev/null; done
hand=$(fwstate show | sed -n 's/^list profile=1 //p')
restart

step="set by adapter"
lan=$(guid_of lan0)
dock=$(guid_of dock0)
[ -n "$lan" ] && [ -n "$dock" ] || fail "no GUID for lan0 or dock0: $(exclctl connections)"
said=$(expect_status 0 off --adapter "$lan"; expect_status 0 off --adapter "$dock")
expect_status 15 off --adapter "{00000000-0000-0000-0000-000000000000}" >/dev/null
grep -q "lan0" "$record" && grep -q "dock0" "$record" ||
  fail "the record lacks lan0 or dock0: $(cat "$record" 2>&1); the sets said: $said"
with_both=$(fwstate show | sed -n 's/^list profile=1 //p')
expect_record_whole

step="rename"
ip link set dev lan0 down
ip link set dev lan0 name lan1
restart
out=$(expect_status 0 --what-if reconcile)
[ "$(fwstate show | sed -n 's/^list profile=1 //p')" = "$with_both" ] || fail "the what-if changed a list"
echo "$out" | grep -q "now named \"lan1\"" || fail "the what-if does not say the rename: $out"
expect_status 0 reconcile >/dev/null
got=$(fwstate show | sed -n 's/^list profile=1 //p')
case "$got" in *'"lan0"'*) fail "lan0 is still listed: $got" ;; esac
case "$got" in *'"lan1"'*) ;; *) fail "lan1 is not listed: $got" ;; esac
case "$got" in *'"by hand"'*) ;; *) fail "the entry by hand is gone: $got" ;; esac
grep -q "lan1" "$record" && ! grep -q "lan0" "$record" || fail "the record still names lan0: $(cat "$record")"
expect_record_whole

step="removal"
ip link del lan1
restart
expect_status 0 reconcile >/dev/null
got=$(fwstate show | sed -n 's/^list profile=1 //p')
case "$got" in *'"lan1"'*) fail "lan1 is still listed after its adapter went: $got" ;; esac
case "$got" in *'"by hand"'*) ;; *) fail "the entry by hand is gone: $got" ;; esac
! grep -q "lan1" "$record" || fail "the record still holds lan1: $(cat "$record")"
expect_record_whole

step="removal and a new adapter of the same name"
ip link del dock0
ip link add dock0 type veth peer name dock0q
restart
newdock=$(guid_of dock0)
[ -n "$newdock" ] && [ "$newdock" != "$dock" ] || fail "the new dock0 has no new GUID: $newdock"
out=$(expect_status 0 reconcile)
echo "$out" | grep -q "warning: \"dock0\" now belongs to adapter $newdock" || fail "no warning naming $newdock: $out"
expect_lists "$hand"
! grep -q "dock0" "$record" || fail "the record still holds dock0: $(cat "$record")"
expect_record_whole

step="an on removes its record"
other=$(guid_of other0)
expect_status 0 off --adapter "$other" >/dev/null
grep -q "other0" "$record" || fail "the record lacks other0"
expect_status 0 on --adapter "$other" >/dev/null
! grep -q "other0" "$record" || fail "the on left other0's record: $(cat "$record")"
expect_lists "$hand"

step="ended at each step"
# A set and a reconcile ended from outside at moments spread over their
# run: whatever step each was at, the record is the old one or the new one.
name=other0
for delay in 0.05 0.1 0.2 0.3 0.4 0.6 0.8 1.0 1.3 1.6 2.0 2.5; do
  wine "$work/programs/exclctl.exe" off --adapter "$other" </dev/null >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  expect_record_whole
  # A rename, so that the reconcile has a record to write.
  next=$([ "$name" = other0 ] && echo other1 || echo other0)
  ip link set dev "$name" down
  ip link set dev "$name" name "$next"
  name=$next
  restart
  wine "$work/programs/exclctl.exe" reconcile </dev/null >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  expect_record_whole
done
# Ends the same whatever was cut: one more reconcile puts the lists right.
expect_status 0 on --adapter "$other" >/dev/null
expect_status 0 reconcile >/dev/null
expect_record_whole

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all adapter cases passed"
