#!/usr/bin/env bash
# One korvex per machine, under wine in a fresh prefix: the Windows Installer package and the
# NSIS installer over each other, in both orders and in both of the installer's modes. The one
# that comes second refuses (the installer with exit code 2, the package with 1603 and its
# message) and changes nothing; the first one's removal then leaves nothing that names korvex.
# usage: both_packages_test.sh INSTALLER MSI RUN_COMMAND
set -euo pipefail
source "$(dirname "$0")/wine_window.sh"

fresh_prefix
drive=$WINEPREFIX/drive_c
cp "$1" "$drive/korvex-setup.exe"
cp "$2" "$drive/korvex.msi"
cp "$3" "$drive/run_command.exe"
# run LINE: runs the command line LINE as a deployment tool does; ends with its exit code.
run() { "$wine" 'C:\run_command.exe' "$1" < /dev/null > /dev/null 2>&1; }
# state: every file under drive C:'s program and user folders, and every registry key and value
# that names korvex where the packages write (the whole of HKLM\Software takes wine seconds).
state() {
  find "$drive/Program Files" "$drive/users" -ipath '*korvex*' -printf '%p %s\n' | sort
  for key in 'HKLM\Software\korvex' 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
             'HKLM\Software\Classes\Installer' 'HKLM\Software\Microsoft\Windows\CurrentVersion\Installer' \
             'HKCU\Software'; do
    "$wine" reg query "$key" /s 2>/dev/null || true
  done | tr -d '\r' | awk '/^HKEY/ { wine = /\\Software\\Wine/ } !wine' | grep -i korvex || true
}
nothing=$(state)
# refused COMMAND STATUS WHAT: COMMAND ends with STATUS (its low byte, as wine gives it) and
# changes nothing.
refused() {
  local before status=0
  before=$(state)
  run "$1" || status=$?
  [ "$status" -eq $(($2 & 0xFF)) ] || fail "$3: status $status"
  [ "$(state)" == "$before" ] || fail "$3 changed what was installed: $(diff <(echo "$before") <(state))"
  echo "$3: refused, status $2, nothing changed"
}
# nsis_uninstall HIVE: runs the quiet uninstall command of the installer's entry in HIVE.
nsis_uninstall() {
  run "$("$wine" reg query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\korvex" \
           /v QuietUninstallString 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')"
}
# removed: nothing that names korvex is left.
removed() { [ "$(state)" == "$nothing" ] || fail "left after $1: $(state)"; }

run 'msiexec /i C:\korvex.msi /qn' || fail "the package did not install: status $?"
for mode in AllUsers CurrentUser; do
  refused "C:\\korvex-setup.exe /S /$mode" 2 "the installer /$mode over the package"
done
run 'msiexec /x C:\korvex.msi /qn' || fail "the package's removal failed: status $?"
removed "the package's removal"

for mode in AllUsers CurrentUser; do
  hive=HKLM
  [ "$mode" = AllUsers ] || hive=HKCU
  run "C:\\korvex-setup.exe /S /$mode" || fail "the installer /$mode did not install: status $?"
  refused 'msiexec /i C:\korvex.msi /qn /l*v C:\msi.log' 1603 \
    "the package over the installer /$mode"
  grep -aq 'LaunchConditions. Return value 0' "$drive/msi.log" \
    || fail "no launch condition refused the package"
  nsis_uninstall "$hive" || fail "the installer's quiet uninstall failed: status $?"
  removed "the installer's uninstall ($mode)"
done
echo "the installer's and the package's removals left nothing that names korvex"
