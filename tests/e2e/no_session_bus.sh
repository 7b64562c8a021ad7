#!/usr/bin/env bash
# Without a session bus (a bare terminal, CI) the program starts no bus of its own:
#   no_session_bus.sh PROGRAM TABLE_TOOL
# libdbus, which SDL uses, would otherwise launch dbus-launch and a dbus-daemon that outlive the
# program. Every process the program starts inherits a mark in its environment; none may be
# left once it has ended.
set -uo pipefail
program=$1 tool=$2
source "$(dirname "$0")/session.sh" no-bus Xvfb xdotool
fail() {
  echo "FAIL: $*"
  exit 1
}
private_display || fail "Xvfb did not start"
mkdir -p "$work/run/stacje"
"$tool" create "$work/run/stacje/sp.dbf" >/dev/null || fail "table tool create"

mark="eterspis-no-bus-$$-$RANDOM"
(cd "$work/run" && exec env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR ETERSPIS_TEST_MARK="$mark" \
  "$program" >"$work/app.out" 2>"$work/app.err") &
app=$!
shown() { [ -n "$(xdotool search --onlyvisible --name '^ETERSPIS$' 2>/dev/null)" ]; }
wait_until 60 shown || fail "the window never showed"
kill -TERM "$app"
wait "$app"
code=$?
[ "$code" = 0 ] || fail "exit code $code"

left=()
for env in /proc/[0-9]*/environ; do
  if tr '\0' '\n' <"$env" 2>/dev/null | grep -qx "ETERSPIS_TEST_MARK=$mark"; then
    pid=${env#/proc/}
    pid=${pid%/environ}
    left+=("$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)")
    kill "$pid" 2>/dev/null
  fi
done
[ ${#left[@]} = 0 ] || fail "left behind: ${left[*]}"
