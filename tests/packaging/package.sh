#!/usr/bin/env bash
# package.sh SOURCE_DIR WORK_DIR
# The Debian package as scripts/package makes it, in WORK_DIR (kept, so a second run only
# rebuilds what changed):
# - two runs of scripts/package give the same bytes: the second re-links the programs and makes
#   every generated file and the package anew, at a later time, from the same objects;
# - lintian, as Debian's reviewers run it, finds no error and no warning (the info tags it
#   prints are shown);
# - the programs are hardened: relocation read-only and bound at start, position-independent,
#   stack protector and fortified functions, as readelf sees them;
# - a maintainer without an address is refused when the build is configured.
set -uo pipefail
source=$1 work=$2
for cmd in lintian readelf dpkg-deb cmp; do
  command -v "$cmd" >/dev/null || { echo "missing $cmd (scripts/install-deps installs it)"; exit 1; }
done
mkdir -p "$work"
build=$work/build
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
maintainer="ETERSPIS Tests <tests@example.org>"
# The script's own default time is what is checked, not the caller's.
package() {  # log
  env -u SOURCE_DATE_EPOCH bash "$source/scripts/package" -B "$build" \
    -DETERSPIS_MAINTAINER="$maintainer" >"$1" 2>&1 || { cat "$1"; echo "FAIL: scripts/package"; exit 1; }
}

# ---- two runs, the same bytes ------------------------------------------------------------------
package "$work/first.log"
debs=("$build"/eterspis_*_amd64.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: not one package: ${debs[*]}"; exit 1; }
deb=${debs[0]}
mv "$deb" "$work/first.deb"
rm -rf "$build/_CPack_Packages" "$build/app/eterspis" "$build/tools/eterspis-table" \
  "$build/packaging/icons" "$build/packaging/man" "$build/packaging/doc" \
  "$build/packaging/eterspis-launch" "$build/packaging/"*.desktop "$build/packaging/"*.xml
package "$work/second.log"
if ! cmp -s "$work/first.deb" "$deb"; then
  fail "two runs of scripts/package gave different bytes"
  for d in "$work/first.deb" "$deb"; do
    echo "  $d:"
    ar tv "$d" | sed 's/^/    /'
    dpkg-deb -c "$d" | sort -k6 | sed 's/^/    /' >"$d.list"
  done
  diff "$work/first.deb.list" "$deb.list" | head -20
fi

# ---- lintian ---------------------------------------------------------------------------------
# -E experimental, -v verbose, -I info, -L +pedantic: every tag there is. Root is whom CI runs as.
report=$(lintian -EvIL +pedantic --allow-root "$deb" 2>&1)
status=$?
echo "lintian:"
sed 's/^/  /' <<<"$report"
[ "$status" = 0 ] || fail "lintian ended with $status"
errors=$(grep -E '^[EW]: ' <<<"$report")
[ -z "$errors" ] || fail "lintian's errors and warnings:"$'\n'"$errors"
unhardened=$(grep -E '^[A-Z]: .*hardening-' <<<"$report")
[ -z "$unhardened" ] || fail "lintian finds the programs not hardened:"$'\n'"$unhardened"

# ---- hardening, as readelf sees it -------------------------------------------------------------
tree=$work/tree
rm -rf "$tree" && dpkg-deb -x "$deb" "$tree" || fail "dpkg-deb -x"
for program in usr/bin/eterspis usr/bin/eterspis-table; do
  elf=$tree/$program
  dynamic=$(readelf -dW "$elf") headers=$(readelf -lhW "$elf") symbols=$(readelf --dyn-syms -W "$elf")
  grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "$program: not bound at start (BIND_NOW)"
  grep -q 'GNU_RELRO' <<<"$headers" || fail "$program: no read-only relocations (RELRO)"
  grep -qE 'Type: +DYN' <<<"$headers" || fail "$program: not position-independent"
  grep -qw '__stack_chk_fail' <<<"$symbols" || fail "$program: no stack protector"
  grep -qE '__[a-z0-9_]+_chk\b' <<<"$(grep -vw __stack_chk_fail <<<"$symbols")" ||
    fail "$program: no fortified functions"
done

# ---- the maintainer's address -------------------------------------------------------------------
for bad in "Name without address" "Name <no-at-sign>" "<only@address.org>"; do
  if cmake -S "$source" -B "$build" -DETERSPIS_MAINTAINER="$bad" >"$work/bad.log" 2>&1; then
    fail "ETERSPIS_MAINTAINER=\"$bad\" was taken"
  fi
done
# The last good configuration back, for the next run.
cmake -S "$source" -B "$build" -DETERSPIS_MAINTAINER="$maintainer" >/dev/null 2>&1

[ "$failures" = 0 ] || exit 1
echo "PASS: package"
