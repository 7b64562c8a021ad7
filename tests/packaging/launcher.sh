#!/usr/bin/env bash
# launcher.sh BUILD_DIR PREFIX
# The menu entry's launcher in an install tree made by cmake --install into a scratch folder.
# Each case starts it with a scratch HOME on a private Xvfb, checks that the program runs in
# the expected station folder and shows its main window (a table it cannot open shows
# "Application Error" instead), ends it, and checks what became of the station folder.
set -uo pipefail
build=$1 prefix=$2

source "$(dirname "$0")/../e2e/session.sh" launch Xvfb xdotool cmp md5sum
case_name=setup
fail() {
  echo "FAIL: $case_name: $*"
  [ -s "$work/app.err" ] && sed 's/^/  app: /' "$work/app.err"
  exit 1
}

DESTDIR=$work/tree cmake --install "$build" >"$work/install.log" 2>&1 || fail "cmake --install"
root=$work/tree$prefix
launcher=$root/libexec/eterspis/eterspis-launch
program=$(readlink -f "$root/bin/eterspis")
tool=$root/bin/eterspis-table
sample=$root/share/eterspis/stacje

private_display || fail "Xvfb did not start"

# Starts the launcher with only the environment given (NAME=VALUE...) from folder $work, waits
# for a window captioned $window, checks the program runs in $folder and ends it. $as_user is
# put before the launcher's command (empty: the test's own user).
as_user=()
launch() {  # folder window NAME=VALUE...
  local folder=$1 window=$2 wid="" app
  shift 2
  (cd "$work" && exec "${as_user[@]}" env -i PATH="$PATH" DISPLAY="$DISPLAY" "$@" "$launcher" \
    >"$work/app.out" 2>"$work/app.err") &
  app=$!
  shown_or_ended() {
    wid=$(xdotool search --onlyvisible --name "^$window\$" 2>/dev/null | head -1)
    [ -n "$wid" ] || ! kill -0 "$app" 2>/dev/null
  }
  wait_until 60 shown_or_ended
  local cwd exe
  cwd=$(readlink "/proc/$app/cwd") exe=$(readlink "/proc/$app/exe")
  kill "$app" 2>/dev/null
  wait "$app"
  [ -n "$wid" ] || fail "no window \"$window\""
  [ "$exe" = "$program" ] || fail "the launcher started $exe"
  [ "$cwd" = "$folder" ] || fail "the program runs in $cwd, not in $folder"
}

same_as_sample() {  # stacje folder
  cmp -s "$1/sp.dbf" "$sample/sp.dbf" && cmp -s "$1/SP.MDX" "$sample/SP.MDX"
}
fingerprint() { (cd "$1" && ls -lA --time-style=+%s.%N && md5sum ./*); }
small_table() {  # a table of two stations in folder $1
  mkdir -p "$1"
  printf 'ZNAK,ADRES\nSP9ABC,ul. Długa 1\nSQ5XYZ,ul. Krótka 2\n' >"$work/two.csv"
  "$tool" create "$1/sp.dbf" >/dev/null && "$tool" import "$1/sp.dbf" "$work/two.csv" >/dev/null ||
    fail "could not make a table"
}

case_name="first start copies the sample"
home=$work/home1 folder=$work/home1/.local/share/eterspis
launch "$folder" ETERSPIS HOME="$home"
same_as_sample "$folder/stacje" || fail "no copy of the sample in $folder/stacje"
[ "$(ls -A "$folder")" = stacje ] || fail "the station folder holds more: $(ls -A "$folder")"
[ -w "$folder/stacje/sp.dbf" ] && [ -w "$folder/stacje/SP.MDX" ] || fail "the copy is not writable"

case_name="a later start keeps the user's changes"
printf 'ZNAK\nSP0NEW\n' >"$work/new.csv"
"$tool" import "$folder/stacje/sp.dbf" "$work/new.csv" >/dev/null || fail "could not add a station"
before=$(fingerprint "$folder/stacje")
launch "$folder" ETERSPIS HOME="$home"
[ "$(fingerprint "$folder/stacje")" = "$before" ] || fail "the table was touched"

case_name="a table already in XDG_DATA_HOME is used as it is"
folder=$work/data/eterspis
small_table "$folder/stacje"
before=$(fingerprint "$folder/stacje")
launch "$folder" ETERSPIS HOME="$work/home3" XDG_DATA_HOME="$work/data"
[ "$(fingerprint "$folder/stacje")" = "$before" ] || fail "the table was touched"
[ ! -e "$work/home3" ] || fail "HOME was used although XDG_DATA_HOME is set"

case_name="a link to a shared table is used as it is"
small_table "$work/shared/stacje"
before=$(fingerprint "$work/shared/stacje")
folder=$work/home4/.local/share/eterspis
mkdir -p "$folder" && ln -s "$work/shared/stacje" "$folder/stacje"
launch "$folder" ETERSPIS HOME="$work/home4"
[ "$(readlink "$folder/stacje")" = "$work/shared/stacje" ] || fail "the link was replaced"
[ "$(fingerprint "$work/shared/stacje")" = "$before" ] || fail "the shared table was touched"

case_name="a broken link is left alone and the program reports the missing table"
folder=$work/home5/.local/share/eterspis
mkdir -p "$folder" && ln -s "$work/unmounted/stacje" "$folder/stacje"
launch "$folder" "Application Error" HOME="$work/home5"
[ "$(readlink "$folder/stacje")" = "$work/unmounted/stacje" ] || fail "the link was replaced"
[ ! -e "$work/unmounted" ] || fail "something was written through the link"

case_name="an empty stacje folder gets the sample"
folder=$work/home6/.local/share/eterspis
mkdir -p "$folder/stacje"
launch "$folder" ETERSPIS HOME="$work/home6"
same_as_sample "$folder/stacje" || fail "no copy of the sample in $folder/stacje"

case_name="a relative XDG_DATA_HOME is ignored"
folder=$work/home7/.local/share/eterspis
launch "$folder" ETERSPIS HOME="$work/home7" XDG_DATA_HOME=relative
same_as_sample "$folder/stacje" || fail "no copy of the sample in $folder/stacje"
[ ! -e "$work/relative" ] || fail "a folder was made below the relative path"

case_name="the copy takes no execute or set-id bit from the sample"
folder=$work/home8/.local/share/eterspis
sample_mode=$(stat -c %a "$sample/sp.dbf")
chmod 6755 "$sample/sp.dbf" "$sample/SP.MDX"
launch "$folder" ETERSPIS HOME="$work/home8"
chmod "$sample_mode" "$sample/sp.dbf" "$sample/SP.MDX"
same_as_sample "$folder/stacje" || fail "no copy of the sample in $folder/stacje"
for file in sp.dbf SP.MDX; do
  mode=$(stat -c %a "$folder/stacje/$file")
  [ $((8#$mode & 8#7111)) -eq 0 ] || fail "$file was copied with mode $mode"
done

# ---- no station folder: the bundled sample, read-only -------------------------------------------
# A user who may not write the sample gets it shown; one who may (here root, or whoever
# installed the tree) would change files of the package, and is refused.
case_name="a relative or empty HOME is refused"
for home in rel ""; do
  (cd "$work" && exec env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" "$launcher" \
    >"$work/app.out" 2>"$work/app.err") &
  app=$!
  ended() { ! kill -0 "$app" 2>/dev/null; }
  wait_until 60 ended || { kill "$app"; fail "HOME=\"$home\": the program was started"; }
  wait "$app"
  status=$?
  [ "$status" = 1 ] || fail "HOME=\"$home\": exit status $status, not 1"
  grep -q "HOME (\"$home\") is not an absolute path" "$work/app.err" ||
    fail "HOME=\"$home\": no message on standard error"
  [ ! -e "$work/rel" ] && [ ! -e "$work/.local" ] || fail "HOME=\"$home\": a folder was made below $work"
done

if [ "$(id -u)" = 0 ]; then
  # Root may write anything, so another user tries; it must reach the tree and the display.
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$work"
  before=$(fingerprint "$sample")
  readonly_home=$work/readonly-home
  mkdir -p "$readonly_home"
  for home in rel "" "$readonly_home"; do
    case_name="HOME=\"$home\" as another user shows the sample read-only"
    launch "$root/share/eterspis" ETERSPIS HOME="$home"
    grep -q "showing the bundled sample, read-only" "$work/app.err" || fail "no message on standard error"
    [ "$(fingerprint "$sample")" = "$before" ] || fail "the sample was touched"
    [ -z "$(ls -A "$readonly_home")" ] || fail "something was made in $readonly_home"
    [ ! -e "$work/rel" ] && [ ! -e "$work/.local" ] || fail "a folder was made below $work"
  done
  as_user=()
else
  echo "SKIP: the sample as another user (needs root)"
fi

echo "PASS: launcher"
