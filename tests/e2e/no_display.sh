#!/usr/bin/env bash
# No display: no_display.sh PROGRAM TABLE_TOOL
# Without a window system to show its window on, the program says so on standard error and ends
# at once with exit code 1, with a table or without, whatever SDL_VIDEODRIVER asks for: it never
# runs unseen (in memory, where only a kill would end it).
set -uo pipefail
program=$1 tool=$2

source "$(dirname "$0")/session.sh" no-display timeout
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# A display number no X server serves: no socket, no lock file.
n=900
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

mkdir -p "$work/with-table/stacje" "$work/without-table"
"$tool" create "$work/with-table/stacje/sp.dbf" >/dev/null || { echo "FAIL: table tool create"; exit 1; }

# setting of DISPLAY | SDL_VIDEODRIVER ("-": unset) | what standard error must say
cases=(
  "-|-|no display to open the window on: DISPLAY is not set"
  ":$n|-|cannot open the display \":$n\""
  "-|offscreen|no display to open the window on: DISPLAY is not set"
  ":$n|dummy|cannot open the display \":$n\""
)
for folder in with-table without-table; do
  for c in "${cases[@]}"; do
    IFS='|' read -r display driver message <<<"$c"
    what="$folder, DISPLAY=$display SDL_VIDEODRIVER=$driver"
    settings=(-u WAYLAND_DISPLAY -u DISPLAY -u SDL_VIDEODRIVER)
    [ "$display" = - ] || settings+=("DISPLAY=$display")
    [ "$driver" = - ] || settings+=("SDL_VIDEODRIVER=$driver")
    # A program that runs unseen is stopped after a generous while and fails the case.
    (cd "$work/$folder" && exec env "${settings[@]}" timeout 30 "$program" >"$work/out" 2>"$work/err")
    code=$?
    if [ "$code" = 124 ]; then
      fail "$what: still running after 30 s"
    elif [ "$code" != 1 ]; then
      fail "$what: exit code $code"
    fi
    grep -qxF "eterspis: $message" "$work/err" ||
      fail "$what: standard error says: $(cat "$work/err")"
    [ -s "$work/out" ] && fail "$what: standard output says: $(cat "$work/out")"
  done
done
[ "$failed" = 0 ] || exit 1
echo "PASS: no_display"
