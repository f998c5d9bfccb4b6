#!/usr/bin/env bash
# The installer under wine: installs silently (/S) into a fresh prefix with one Start-menu
# shortcut, the licences and a full Uninstall entry (folder, size, quiet uninstall command);
# the installed program starts and saves and prints one press as on Linux; and the uninstaller
# removes the program, its shortcut and every registry key of korvex's.
# usage: installer_test.sh INSTALLER TEST_DATA
set -euo pipefail
installer=$1
data=$2
source "$(dirname "$0")/wine_window.sh"

fresh_prefix

"$wine" "$installer" /S < /dev/null > /dev/null 2>&1
home="$WINEPREFIX/drive_c/Program Files/korvex"
wait_for 60 test -f "$home/bin/korvex.exe" || fail "nothing installed in C:\\Program Files\\korvex"
entry_of() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/korvex/korvex.lnk' | head -1; }
[ -n "$(entry_of)" ] || fail "no Start-menu entry"
[ "$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/korvex/*' | wc -l)" -eq 1 ] \
  || fail "more than korvex's shortcut in Start: $(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/korvex/*')"
[ -f "$home/licenses/LGPL-3.txt" ] || fail "no licences installed"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\korvex'
entry=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r')
for value in 'InstallLocation' 'QuietUninstallString' 'EstimatedSize'; do
  grep -q "$value" <<< "$entry" || fail "the Uninstall entry has no $value: $entry"
done
grep -q 'QuietUninstallString.*"C:\\Program Files\\korvex\\Uninstall.exe" /S' <<< "$entry" \
  || fail "quiet uninstall: $(grep QuietUninstallString <<< "$entry")"
echo "Uninstall entry: $(grep -E 'InstallLocation|EstimatedSize' <<< "$entry" | tr -s ' ' | tr '\n' ';')"
echo "installed: $(cd "$home" && find . -type f | wc -l) files, Start-menu entry $(entry_of | sed "s|$WINEPREFIX/||")"

downloads=$WINEPREFIX/drive_c/home/tivro/Downloads
mkdir -p "$downloads"
cp "$data/export.tsv" "$downloads/QEL_2021-07-29_20-13-17.tsv"
output=$downloads/QEL_2021-07-29_20-13-17-covid-scherm-converted.tsv
start_korvex 'C:\Program Files\korvex\bin\korvex.exe' "$work/stdout" "$work/stderr"
press
wait_for 60 test -f "$output" || fail "the installed program saved nothing"
cmp "$output" "$data/export-converted.tsv" || fail "the installed program's output differs"
{ printf '\n'; cat "$data/export-report.txt"; printf '\n'; } > "$work/report"
wait_for 30 cmp -s "$work/stdout" "$work/report" || fail "the installed program's report differs"
close_korvex
echo "the installed program saved and printed one press as on Linux"

"$wine" "$home/Uninstall.exe" /S < /dev/null > /dev/null 2>&1
# The uninstaller copies itself elsewhere and goes on from there, in its own time.
wait_for 120 test ! -e "$home/bin/korvex.exe" || fail "the uninstaller left korvex.exe"
entry_gone() { [ -z "$(entry_of)" ]; }
wait_for 120 entry_gone || fail "the uninstaller left the Start-menu entry"
korvex_keys() { "$wine" reg query 'HKLM\Software' 2>/dev/null | grep -i korvex || true; }
[ -z "$(korvex_keys)" ] || fail "registry keys left: $(korvex_keys)"
! "$wine" reg query "$key" > /dev/null 2>&1 || fail "the Uninstall entry stays"
[ ! -e "$home" ] || fail "files left: $(find "$home")"
echo "uninstalled: program, Start-menu entry and registry keys removed; nothing left in $home"
