#!/usr/bin/env bash
# One end-to-end case: e2e.sh CASE PROGRAM TABLE_TOOL
# Starts a private Xvfb with a window manager and a Polish keyboard, runs the program in a
# scratch folder and drives it with xdotool.
set -uo pipefail
case_name=$1 program=$2 tool=$3

source "$(dirname "$0")/session.sh" e2e Xvfb xdotool xwininfo xprop setxkbmap openbox wmctrl
fail() {
  echo "FAIL: $*"
  [ -f "$work/app.err" ] && sed 's/^/  app: /' "$work/app.err"
  [ -n "${wid:-}" ] && timeout 5 import -window "$wid" "$PWD/e2e-$case_name.png" 2>/dev/null &&
    echo "  the window as it was: $PWD/e2e-$case_name.png"
  exit 1
}

private_display || fail "Xvfb did not start"
setxkbmap pl || fail "setxkbmap"
# Openbox names itself on the root window before it handles the windows that ask to be shown (a
# window mapped in between stays hidden for good); it runs the start-up command once it does.
openbox --startup "touch $work/wm-ready" >/dev/null 2>&1 &
pids+=($!)
wm_ready() { [ -e "$work/wm-ready" ]; }
wait_until 60 wm_ready || fail "the window manager did not start"

start_program() {  # in folder $1
  (cd "$1" && exec "$program" >"$work/app.out" 2>"$work/app.err") &
  app=$!
  pids+=($app)
}

visible_window() {  # prints the id of the visible window captioned exactly $1, if any
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1
}

main_window() {  # waits for the visible main window and prints its id
  local deadline=$((SECONDS + 60)) wid
  while [ "$SECONDS" -lt "$deadline" ]; do
    wid=$(visible_window ETERSPIS)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    kill -0 "$app" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

box_window() {  # waits for the visible window captioned $1 and sets $box to its id
  box=""
  local deadline=$((SECONDS + 60))
  while [ -z "$box" ] && [ "$SECONDS" -lt "$deadline" ]; do
    box=$(visible_window "$1")
    [ -n "$box" ] || sleep 0.05
  done
  [ -n "$box" ]
}

program_ended() { ! kill -0 "$app" 2>/dev/null; }
wait_exit() {  # waits for the program and sets $code to its exit code
  code=timeout
  wait_until 60 program_ended || return
  wait "$app"
  code=$?
}

# Keys go where the X focus is, which the window manager moves in its own time.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
wait_focus() {  # window
  wait_until 60 has_focus "$1" || fail "window $1 never got the focus"
}

start_on_table() {  # the program on a small table in $work/run; sets wid to its main window
  make_table "$work/run"
  start_program "$work/run"
  wid=$(main_window) || fail "main window never shown"
}

activate_main_window() {
  xdotool windowactivate --sync "$wid"
  wait_focus "$wid"
}

# The state a window must end in after a request that should change nothing, or whose effect
# the program takes back: first a moment for the request to take effect, then a generous wait
# for the state that should hold.
settles_to() {  # description command...
  local what=$1
  shift
  sleep 0.5
  wait_until 30 "$@" || fail "$what"
}

# Counts pixels of one colour (hex rrggbb) in a rectangle of the window's client area.
count_colour() {  # wid x y w h colour
  import -window "$1" png:- 2>/dev/null |
    command -p convert png:- -crop "$4x$5+$2+$3" +repage txt:- 2>/dev/null | grep -ci "#$6" || true
}

case "$case_name" in
starts_on_sample_table)
  start_on_table
  [ "$(xdotool getwindowname "$wid")" = "ETERSPIS" ] || fail "caption"
  geometry=$(xwininfo -id "$wid")
  width=$(awk '/Width:/{print $2}' <<<"$geometry")
  height=$(awk '/Height:/{print $2}' <<<"$geometry")
  [ "$width" = 623 ] && [ "$height" = 410 ] || fail "client area ${width}x${height}"
  hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
  grep -q "program specified minimum size: 623 by 410" <<<"$hints" || fail "no fixed minimum: $hints"
  grep -q "program specified maximum size: 623 by 410" <<<"$hints" || fail "no fixed maximum: $hints"
  # Resizing through the window manager changes nothing.
  width_is() { [ "$(xwininfo -id "$wid" | awk '/Width:/{print $2}')" = "$1" ]; }
  xdotool windowsize "$wid" 800 600
  settles_to "window was resized" width_is 623
  wmctrl -c ETERSPIS
  wait_exit; [ "$code" = 0 ] || fail "exit code $code"
  ;;
missing_table_fails)
  mkdir -p "$work/empty"
  start_program "$work/empty"
  seen_main=0 box=""
  deadline=$((SECONDS + 60))
  while [ -z "$box" ] && [ "$SECONDS" -lt "$deadline" ]; do
    [ -n "$(visible_window ETERSPIS)" ] && seen_main=1
    box=$(visible_window "Application Error")
    [ -n "$box" ] || sleep 0.05
  done
  [ -n "$box" ] || fail "no Application Error box"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  xdotool key --window "$box" Return
  wait_exit; [ "$code" = 1 ] || fail "exit code $code"
  [ "$seen_main" = 0 ] || fail "the main window was shown"
  ;;
close_box_ends)
  start_on_table
  activate_main_window
  xdotool key --clearmodifiers alt+F4
  wait_exit; [ "$code" = 0 ] || fail "exit code $code after Alt+F4"
  ;;
search_and_alt_z)
  start_on_table
  xdotool windowactivate --sync "$wid"
  # The search box has the focus from the start; the window takes keys once it has the focus.
  wait_focus "$wid"
  # Status frame Panel4: client (272, 33+152) size 337 x 25.
  status_is() {  # blue|red: the found (blue) or not-found (red) message, nothing of the other
    blue=$(count_colour "$wid" 272 185 337 25 0000FF)
    red=$(count_colour "$wid" 272 185 337 25 FF0000)
    case $1 in
    blue) [ "$blue" -gt 20 ] && [ "$red" = 0 ] ;;
    red) [ "$red" -gt 20 ] && [ "$blue" = 0 ] ;;
    esac
  }
  xdotool type --delay 30 'sp7żół'
  xdotool key Return
  wait_until 30 status_is blue || fail "found message not blue (blue=$blue red=$red)"
  xdotool key End shift+Home BackSpace
  xdotool type --delay 30 'SP0NONE'
  xdotool key KP_Enter
  wait_until 30 status_is red || fail "not-found message not red (blue=$blue red=$red)"
  xdotool key alt+z
  wait_exit; [ "$code" = 0 ] || fail "exit code $code after Alt+Z"
  ;;
edit_address_then_next)
  start_on_table
  activate_main_window
  # The X server hands the program its input in order, so each step below sees the one before.
  # The address field: Panel1 at (0, 33), the field at (136, 78) 417 x 21; clicked right of its
  # text, the caret goes to the end.
  xdotool mousemove --window "$wid" 536 121 click 1
  xdotool type --delay 30 ' x'
  # The navigator's Next button: (3 + 60, 3), 30 x 27. The move saves the typed address first.
  xdotool mousemove --window "$wid" 78 16 click 1
  xdotool key alt+z
  wait_exit; [ "$code" = 0 ] || fail "exit code $code after Alt+Z"
  "$tool" export "$work/run/stacje/sp.dbf" >"$work/after.csv" || fail "table tool export"
  grep -q '^SP9ABC,"UL. ŹRÓDLANA 12, 31-042 KRAKÓW X",' "$work/after.csv" ||
    fail "address not saved: $(head -3 "$work/after.csv")"
  ;;
fixed_size_under_wm)
  # The window manager is told the window is never resized, maximised or full-screen, and a
  # full-screen or maximised state it applies anyway is taken back at once.
  start_on_table
  hints=$(xprop -id "$wid" _MOTIF_WM_HINTS)
  # flags: functions and decorations; functions: move, minimise, close; decorations: border,
  # title, menu, minimise.
  grep -q "= 0x3, 0x2c, 0x3a," <<<"$hints" || fail "motif hints: $hints"
  actions=$(xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS)
  grep -Eq "MAXIMIZE|RESIZE" <<<"$actions" && fail "window manager allows: $actions"
  place() { xwininfo -id "$wid" | awk '/Absolute upper-left|Width:|Height:/{printf "%s ", $NF}'; }
  # Where the program puts its window once the window manager tells it the frame's size:
  # centred on the screen with the frame. A slow start may show the window before that.
  centred_place() {
    local l r t b screen_w screen_h
    IFS=', ' read -r l r t b < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
    [ -n "$b" ] || return 1
    read -r screen_w screen_h < <(xwininfo -root |
      awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w, h}')
    echo "$(((screen_w - 623 - l - r) / 2 + l)) $(((screen_h - 410 - t - b) / 2 + t)) 623 410 "
  }
  is_centred() { [ "$(place)" = "$(centred_place)" ]; }
  wait_until 30 is_centred || fail "the window is at $(place)not centred with its frame"
  before=$(place)
  for request in fullscreen maximized_vert,maximized_horz; do
    wmctrl -i -r "$wid" -b add,$request || fail "wmctrl $request"
    as_before() {
      [ "$(place)" = "$before" ] && ! xprop -id "$wid" _NET_WM_STATE | grep -Eq "FULLSCREEN|MAXIMIZED"
    }
    sleep 0.5
    wait_until 30 as_before || fail "after $request the window is not back at $before but at" \
      "$(place)with $(xprop -id "$wid" _NET_WM_STATE)"
    state=$(xprop -id "$wid" _NET_WM_STATE)
    grep -Eq "FULLSCREEN|MAXIMIZED" <<<"$state" && fail "after $request: $state"
  done
  wmctrl -c ETERSPIS
  wait_exit; [ "$code" = 0 ] || fail "exit code $code"
  ;;
boxes_under_wm)
  # Message boxes are moved and closed only: minimising one brings it back, and its owner is
  # not taken along. The start-up box, with no window under it, has a task-bar button.
  is_normal() { xprop -id "$1" WM_STATE | grep -q "window state: Normal"; }
  mkdir -p "$work/empty"
  start_program "$work/empty"
  box_window "Application Error" || fail "no Application Error box"
  grep -q "= 0x3, 0x24, 0x1a," <<<"$(xprop -id "$box" _MOTIF_WM_HINTS)" ||
    fail "start-up box hints: $(xprop -id "$box" _MOTIF_WM_HINTS)"
  xprop -id "$box" _NET_WM_STATE | grep -q SKIP_TASKBAR && fail "start-up box not in the task bar"
  xdotool windowminimize "$box"
  settles_to "the start-up box stayed minimised" is_normal "$box"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  xdotool key --window "$box" Return 2>/dev/null
  wait_exit; [ "$code" = 1 ] || fail "exit code $code"

  start_on_table
  activate_main_window
  # A station row of the grid (Panel1 at (0, 33), the grid at (7, 232)), then the delete
  # confirmation.
  xdotool mousemove --window "$wid" 300 300 click 1
  xdotool key ctrl+Delete
  box_window Confirm || fail "no Confirm box"
  xprop -id "$box" _NET_WM_STATE | grep -q SKIP_TASKBAR || fail "an owned box in the task bar"
  xdotool windowminimize "$box"
  both_normal() { is_normal "$box" && is_normal "$wid"; }
  settles_to "the box stayed minimised or took the main window along" both_normal
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  xdotool key --window "$box" Escape 2>/dev/null
  box_closed() { [ -z "$(visible_window Confirm)" ]; }
  wait_until 60 box_closed || fail "Escape did not close the Confirm box"
  xdotool key --window "$wid" alt+z 2>/dev/null
  wait_exit; [ "$code" = 0 ] || fail "exit code $code after Alt+Z"
  ;;
box_keeps_the_keyboard)
  # A message box is a dialog transient for the main window. The main window under it takes no
  # keys, so when the window manager gives it the focus (Alt+Tab asks for that, and so does a
  # click on its caption bar) it passes the focus to the box, where the keys answer.
  # (Openbox keeps offering to minimise a dialog; boxes_under_wm covers that.)
  start_on_table
  activate_main_window
  rows() { "$tool" export "$work/run/stacje/sp.dbf" | tail -n +2 | wc -l; }
  ask_delete() {
    # A station row of the grid (Panel1 at (0, 33), the grid at (7, 232)), then Ctrl+Delete.
    xdotool mousemove --window "$wid" 300 300 click 1
    xdotool key ctrl+Delete
    box_window Confirm || fail "no Confirm box"
    wait_focus "$box"
  }
  ask_delete
  xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "# $(printf '0x%x' "$wid")\$" ||
    fail "the box is not transient for the main window: $(xprop -id "$box" WM_TRANSIENT_FOR)"
  xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q "_NET_WM_WINDOW_TYPE_DIALOG\$" ||
    fail "the box is no dialog: $(xprop -id "$box" _NET_WM_WINDOW_TYPE)"
  actions=$(xprop -id "$box" _NET_WM_ALLOWED_ACTIONS)
  grep -Eq "MAXIMIZE|RESIZE" <<<"$actions" && fail "window manager allows on the box: $actions"
  # Openbox's Alt+Tab goes from the box to the main window.
  xdotool key alt+Tab
  settles_to "the box did not get the focus back after Alt+Tab" has_focus "$box"
  xdotool key Escape
  box_closed() { [ -z "$(visible_window Confirm)" ]; }
  wait_until 60 box_closed || fail "Escape did not reach the box"
  [ "$(rows)" = 3 ] || fail "Escape deleted a station"

  ask_delete
  # A click on the main window's caption bar, left of the middle (the box stands in the middle).
  read -r _ _ top _ < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove $((X + 60)) $((Y - ${top:-20} / 2)) click 1
  settles_to "the box did not get the focus back after a click on the main window's caption" \
    has_focus "$box"
  xdotool key Return
  wait_until 60 box_closed || fail "Enter did not reach the box"
  xdotool key --window "$wid" alt+z
  wait_exit; [ "$code" = 0 ] || fail "exit code $code after Alt+Z"
  [ "$(rows)" = 2 ] || fail "Enter in the box did not delete the station: $(rows) left"
  ;;
insert_post_then_tool)
  # A station added in the window is in the file the table tool checks and searches.
  start_on_table
  activate_main_window
  # The X server hands the program its input in order, so each step below sees the one before.
  # The callsign field (Panel1 at (0, 33), the field at (144, 20)) takes the focus first, so
  # the new record is typed where it stays; then the navigator's Insert (3 + 120, 3).
  xdotool mousemove --window "$wid" 200 73 click 1
  xdotool mousemove --window "$wid" 138 16 click 1
  xdotool type --delay 30 'sp0new'
  xdotool key Tab
  xdotool type --delay 30 'ul. Nowa 1, 00-950 Warszawa'
  # The navigator's Post (3 + 180, 3).
  xdotool mousemove --window "$wid" 198 16 click 1
  xdotool key alt+z
  wait_exit; [ "$code" = 0 ] || fail "exit code $code after Alt+Z"
  "$tool" check "$work/run/stacje/sp.dbf" >"$work/check.out" 2>&1 ||
    fail "table check: $(cat "$work/check.out")"
  found=$("$tool" find "$work/run/stacje/sp.dbf" sp0new 2>&1) || fail "find: $found"
  grep -q "SP0NEW" <<<"$found" || fail "find: $found"
  grep -q "UL. NOWA 1, 00-950 WARSZAWA" <<<"$found" || fail "find: $found"
  ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
