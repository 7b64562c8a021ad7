# Sourced by the shell tests that start the program in a real window:
#   source session.sh NAME COMMAND...
# Checks that each COMMAND is installed; gives a scratch folder $work (/tmp/eterspis-NAME.*) and
# a list $pids of background processes, both cleaned up when the test ends; private_display,
# which starts an Xvfb of the test's own and exports DISPLAY; wait_until; and make_table, which
# makes the small station table the tests start on with the table tool "$tool".
for cmd in "${@:2}"; do
  command -v "$cmd" >/dev/null || { echo "missing $cmd (scripts/install-deps installs it)"; exit 1; }
done

work=$(mktemp -d "/tmp/eterspis-$1.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# xdotool reads the text it types in the locale's encoding, and a stock container has no locale
# at all: the tests type UTF-8 whatever the caller's locale is. C.UTF-8 is always there.
xdotool() { LC_ALL=C.UTF-8 command xdotool "$@"; }

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds; fails once SECONDS have passed.
# The bounds are generous because a busy machine may be slow; a pass returns at once.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Xvfb picks a free display number and tells it on a descriptor. Fails when it does not start.
private_display() {
  exec 5<> <(:)
  Xvfb -displayfd 5 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
  pids+=($!)
  local display
  read -r -t 60 display <&5 || return 1
  export DISPLAY=":$display"
}

make_table() {  # a small station table in $1/stacje
  mkdir -p "$1/stacje"
  cat >"$work/stations.csv" <<'CSV'
ZNAK,ADRES,IMIE,LOK,WOJ
SP9ABC,"ul. Źródlana 12, 31-042 Kraków",Łukasz,KO00AA,K
SQ5XYZ,"ul. Długa 1, 00-001 Warszawa",Małgorzata,KO02MD,W
sp7żół,"ul. Ogrodowa 3, 90-001 Łódź",Zofia,JO91AA,E
CSV
  "$tool" create "$1/stacje/sp.dbf" >/dev/null || fail "table tool create"
  "$tool" import "$1/stacje/sp.dbf" "$work/stations.csv" >/dev/null 2>&1 || fail "table tool import"
}
