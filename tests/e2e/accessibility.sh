#!/usr/bin/env bash
# What a screen reader finds and hears: accessibility.sh PROGRAM TABLE_TOOL
# Runs in a D-Bus session of its own (none of the caller's is touched, and none is left behind):
# a private Xvfb with a window manager, the accessibility bus switched on as a screen reader
# switches it on, the program on a small table, and accessibility_client.py reading it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${ETERSPIS_TEST_PRIVATE_BUS:-}" ]; then
  exec env ETERSPIS_TEST_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
program=$1 tool=$2

source "$here/session.sh" accessibility Xvfb xdotool openbox gdbus
fail() {
  echo "FAIL: $*"
  [ -f "$work/app.err" ] && sed 's/^/  app: /' "$work/app.err"
  exit 1
}

private_display || fail "Xvfb did not start"
openbox --startup "touch $work/wm-ready" >/dev/null 2>&1 &
pids+=($!)
wm_ready() { [ -e "$work/wm-ready" ]; }
wait_until 60 wm_ready || fail "the window manager did not start"

# What a screen reader does as it starts: the accessibility bus says assistive technology is on.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null ||
  fail "cannot switch the accessibility bus on"

make_table "$work/run"

(cd "$work/run" && exec "$program" >"$work/app.out" 2>"$work/app.err") &
app=$!
pids+=($app)

/usr/bin/python3 "$here/accessibility_client.py" || fail "the screen reader's view"

# The program ends as usual, by its close button's key.
xdotool key --clearmodifiers alt+z
program_ended() { ! kill -0 "$app" 2>/dev/null; }
wait_until 60 program_ended || fail "the program did not end"
wait "$app"
code=$?
[ "$code" = 0 ] || fail "exit code $code"
