#!/usr/bin/env bash
# Start-up and actions of the program with assistive technology off and on:
#   bench/startup/accessibility.sh BUILD FOLDER [RUNS]
# BUILD is the build folder, FOLDER holds stacje/sp.dbf. Each part runs on a private Xvfb in a
# D-Bus session of its own: "off" as on a desktop without a screen reader (a session bus, the
# accessibility bus not switched on), "on" with the accessibility bus switched on as a screen
# reader does, and then also the time a screen reader waits for each call.
set -euo pipefail
build=$(cd "$1" && pwd) folder=$(cd "$2" && pwd) runs=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${ETERSPIS_BENCH_PRIVATE_BUS:-}" ]; then
  exec env ETERSPIS_BENCH_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
read -r -t 60 display <&5
export DISPLAY=":$display"

echo "== assistive technology off"
"$build/bench/startup/bench_first_frame" "$folder" "$runs"
"$build/bench/startup/bench_action_time" "$folder" 5

gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
echo "== assistive technology on"
"$build/bench/startup/bench_first_frame" "$folder" "$runs"
"$build/bench/startup/bench_action_time" "$folder" 5
(cd "$folder" && exec "$build/app/eterspis") &
program=$!
/usr/bin/python3 "$here/screen_reader_calls.py" 300
kill "$program"
wait "$program" || true
