#!/usr/bin/env bash
# install_tree.sh BUILD_DIR PREFIX VERSION SOURCE_DIR
# Installs the build into a scratch folder, as the Debian package does, and checks what the
# package holds with the desktop's own validators.
set -uo pipefail
build=$1 prefix=$2 version=$3 source=$4

for cmd in desktop-file-validate appstreamcli mandoc gzip dpkg-parsechangelog; do
  command -v "$cmd" >/dev/null || { echo "missing $cmd (scripts/install-deps installs it)"; exit 1; }
done
bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || { echo "missing bash-completion (scripts/install-deps installs it)"; exit 1; }

work=$(mktemp -d /tmp/eterspis-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

DESTDIR=$work/tree cmake --install "$build" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
root=$work/tree$prefix

# ---- programs, sample -------------------------------------------------------------------------
for program in bin/eterspis bin/eterspis-table libexec/eterspis/eterspis-launch; do
  [ -f "$root/$program" ] && [ -x "$root/$program" ] || fail "$program is not an installed program"
done
tool_version=$("$root/bin/eterspis-table" --version)
[ "$tool_version" = "eterspis-table $version" ] || fail "eterspis-table --version: $tool_version"
for file in sp.dbf SP.MDX; do
  cmp -s "$source/sample/stacje/$file" "$root/share/eterspis/stacje/$file" ||
    fail "the bundled sample $file is not under share/eterspis/stacje"
done

# ---- licence and changelog, where Debian keeps them ---------------------------------------------
doc=$root/share/doc/eterspis
head -1 "$doc/copyright" 2>/dev/null |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "share/doc/eterspis/copyright is not machine-readable"
grep -q '^License: GPL-3+$' "$doc/copyright" || fail "the copyright file names no GPL-3+"
zcat "$doc/changelog.gz" >"$work/changelog" 2>/dev/null || fail "no share/doc/eterspis/changelog.gz"
changed=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)
[ "$changed" = "$version" ] || fail "the changelog's latest entry is of version $changed"

# ---- desktop entry ----------------------------------------------------------------------------
desktops=("$root"/share/applications/*.desktop)
[ ${#desktops[@]} = 1 ] && [ -f "${desktops[0]}" ] || { fail "not one desktop entry: ${desktops[*]}"; exit 1; }
desktop=${desktops[0]}
# Hints are suggestions; errors and warnings are not.
if ! report=$(desktop-file-validate "$desktop" 2>&1) ||
  { [ -n "$report" ] && grep -qv ': hint: ' <<<"$report"; }; then
  fail "desktop-file-validate: $report"
fi
exec_path=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$work/tree$exec_path" ] || fail "the desktop entry starts $exec_path, which is not in the tree"
[ "$(readlink -f "$work/tree$exec_path")" = "$(readlink -f "$root/libexec/eterspis/eterspis-launch")" ] ||
  fail "the desktop entry does not start the launcher: $exec_path"
icon=$(sed -n 's/^Icon=//p' "$desktop")

# ---- icons: PNG files of the theme's sizes -----------------------------------------------------
png_size() {  # width x height from the PNG header, or nothing when the file is no PNG
  [ "$(od -An -tx1 -N8 "$1" 2>/dev/null | tr -d ' \n')" = 89504e470d0a1a0a ] || return
  od -An -tu1 -j16 -N8 "$1" | awk '{ print ($1*2^24 + $2*2^16 + $3*2^8 + $4) "x" ($5*2^24 + $6*2^16 + $7*2^8 + $8) }'
}
for size in 16 32 48 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "no ${size}x${size} PNG icon $icon"
done

# ---- AppStream metadata ------------------------------------------------------------------------
metainfos=("$root"/share/metainfo/*.metainfo.xml)
[ ${#metainfos[@]} = 1 ] && [ -f "${metainfos[0]}" ] || { fail "not one metainfo file: ${metainfos[*]}"; exit 1; }
metainfo=${metainfos[0]}
report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
# The whole tree: the component with its desktop entry and icons.
report=$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1) || fail "appstreamcli validate-tree: $report"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $(basename "$desktop")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
released=$(sed -n "s/.*<release version=\"$version\" date=\"\([0-9-]*\)\".*/\1/p" "$metainfo")
changed=$(date -u -d "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" +%F 2>&1)
[ "$changed" = "$released" ] || fail "the changelog's latest entry is of $changed, the release of $released"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "the metainfo does not give the licence"

# ---- manual pages -----------------------------------------------------------------------------
# Texts are read whole before grep looks at them: a grep -q that stops early would break the
# pipe of the command before it.
rendered() { zcat "$root/share/man/man1/$1.1.gz" | mandoc -T ascii | sed 's/.\x08//g'; }
for page in eterspis eterspis-table; do
  source_text=$(zcat "$root/share/man/man1/$page.1.gz") || { fail "no manual page $page(1)"; continue; }
  report=$(mandoc -T lint -W warning 2>&1 <<<"$source_text")
  [ $? = 0 ] && [ -z "$report" ] || fail "mandoc on $page(1): $report"
  grep -q "^\.TH .*\"eterspis $version\"" <<<"$source_text" || fail "$page(1) is not of version $version"
  text=$(rendered "$page")
  for section in 'EXIT STATUS' FILES 'SEE ALSO'; do
    grep -q "^$section" <<<"$text" || fail "$page(1) has no $section section"
  done
done
# eterspis-table(1) says what the tool's help says: each command's usage and details word for
# word, every option, and the exit codes each command's help names, in EXIT STATUS.
tool=$root/bin/eterspis-table
help=$("$tool" --help)
commands=$(awk '/^commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } /^$/ { on = 0 }' <<<"$help")
[ -n "$commands" ] || fail "no commands in eterspis-table --help"
page=$(zcat "$root/share/man/man1/eterspis-table.1.gz" | mandoc -T utf8 | sed 's/.\x08//g')
flat() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
command_section=$(sed -n '/^COMMANDS/,/^OPTIONS/p' <<<"$page" | flat)
exit_paragraph() {  # the text EXIT STATUS gives exit code $1, on one line
  sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$page" |
    awk -v code="$1" '/^ +[0-9] / { on = ($1 == code) } /^[A-Z]/ { on = 0 } on' | flat
}
names_exit_code() {  # whether the text on standard input names exit code $1
  flat | tr '.' '\n' | grep -qiE "exit (code|status)[^0-9]*([0-9], )*([0-9] [^,]*, )*$1\b"
}
options="--help --version"
for command in $commands; do
  own=$("$tool" "$command" --help)
  [ "$("$tool" help "$command")" = "$own" ] || fail "eterspis-table help $command is not $command --help"
  entry=$(sed '1s/^usage: eterspis-table //; 2d' <<<"$own" | flat)
  [[ $command_section == *"$entry"* ]] || fail "eterspis-table(1) does not say what $command --help says"
  usage=$(sed -n 's/^usage: eterspis-table //p' <<<"$own")
  options+=" $(grep -o -- '--[a-z-]*' <<<"$usage" | tr '\n' ' ')"
  for code in 1 2; do
    in_help=no in_page=no
    names_exit_code "$code" <<<"$own" && in_help=yes
    grep -qE "(^|[ ;])$command:" <<<"$(exit_paragraph "$code")" && in_page=yes
    [ "$in_help" = "$in_page" ] ||
      fail "exit code $code of $command: named in its help: $in_help, in EXIT STATUS: $in_page"
  done
done
option_section=$(sed -n '/^OPTIONS/,/^[A-Z]/p' <<<"$page")
for option in $options; do
  grep -q -- "^ *$option\b" <<<"$option_section" || fail "eterspis-table(1) lacks the option $option"
done

# ---- bash completion --------------------------------------------------------------------------
completion=$root/share/bash-completion/completions/eterspis-table
mkdir -p "$work/cwd/stacje" && touch "$work/cwd/"{a.dbf,B.DBF,c.csv,d.txt}
offered() {  # what bash offers at the end of the command line $1, in a folder of a few files
  (cd "$work/cwd" && bash --norc --noprofile -c '
    source "$1" && source "$2" || exit 1
    COMP_LINE=$3 COMP_POINT=${#3}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _eterspis_table eterspis-table "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " "' _ "$bash_completion" "$completion" "$1")
}
all_commands=$(printf '%s\n' $commands help --help --version | LC_ALL=C sort | paste -sd ' ')
while IFS='|' read -r line expected; do
  got=$(offered "$line")
  [ "$got" = "$expected" ] || fail "completing \"$line\": got \"$got\", expected \"$expected\""
done <<EOF_CASES
eterspis-table |$all_commands
eterspis-table re|reindex
eterspis-table help |$(printf '%s\n' $commands | LC_ALL=C sort | paste -sd ' ')
eterspis-table help ex|export
eterspis-table help export |
eterspis-table export |B.DBF a.dbf stacje
eterspis-table import a.dbf |c.csv stacje
eterspis-table find a.dbf |
eterspis-table check a.dbf --|--help
eterspis-table sample new.dbf --|--count --help --seed
eterspis-table sample new.dbf --count |
eterspis-table sample --count 5 |B.DBF a.dbf stacje
EOF_CASES

[ "$failures" = 0 ] || exit 1
echo "PASS: install tree"
