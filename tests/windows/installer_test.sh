#!/usr/bin/env bash
# The installer under wine, silently (/S), in a fresh prefix: per machine (/AllUsers) into
# Program Files with one Start shortcut, the licences and a full Uninstall entry; the installed
# program saves and prints one press as on Linux; installed again over itself, as an upgrade
# is, it leaves one entry; installed again and uninstalled while it runs, each refuses with a
# non-zero status and changes nothing; then per user (/CurrentUser) into the user's Programs
# folder; then into a folder of /D=, per user and per machine. The entry's quiet uninstall
# command, run as a deployment tool runs it, ends with the uninstaller's exit code once it is
# done, and leaves no file, shortcut or registry key of korvex's.
# usage: installer_test.sh INSTALLER TEST_DATA RUN_COMMAND
set -euo pipefail
data=$2
source "$(dirname "$0")/wine_window.sh"

fresh_prefix
drive=$WINEPREFIX/drive_c
cp "$1" "$drive/korvex-setup.exe"
cp "$3" "$drive/run_command.exe"
# run LINE: runs the command line LINE as it stands (CreateProcess), as a deployment tool does;
# ends with its exit code.
run() { "$wine" 'C:\run_command.exe' "$1" < /dev/null > /dev/null 2>&1; }
keys() { { "$wine" reg query 'HKLM\Software' /s; "$wine" reg query 'HKCU\Software' /s; } 2>/dev/null \
           | tr -d '\r' | grep -i '^HKEY.*korvex' || true; }
# entry HIVE: the Uninstall entry of korvex in HIVE (HKLM or HKCU), or nothing.
entry() {
  local found
  if found=$("$wine" reg query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\korvex" 2>/dev/null); then
    tr -d '\r' <<< "$found"
  fi
}

# install MODE [FOLDER]: installs in MODE (AllUsers or CurrentUser), into FOLDER (/D=) where
# given; the installer ends with 0 once korvex.exe is in place.
install() {
  local status=0
  run "C:\korvex-setup.exe /S /$1${2:+ /D=$2}" || status=$?
  local folder='*korvex'
  [ -z "${2:-}" ] || folder=$drive/$(sed 's|^C:\\||; s|\\|/|g' <<< "$2")
  [ "$status" -eq 0 ] && find "$drive" -path "$folder/bin/korvex.exe" | grep -q . \
    || fail "nothing installed ($1 ${2:-}): status $status"
}
# check_entry HIVE FOLDER: the Uninstall entry in HIVE names FOLDER, its size and a quiet
# uninstall command; the folder holds the licences; one shortcut in Start.
check_entry() {
  local found
  found=$(entry "$1")
  for value in InstallLocation QuietUninstallString EstimatedSize DisplayVersion VersionMajor \
               VersionMinor; do
    grep -q "$value" <<< "$found" || fail "the Uninstall entry in $1 has no $value: $found"
  done
  grep -qE "InstallDate    REG_SZ    20[0-9]{2}(0[1-9]|1[0-2])[0-3][0-9]$" <<< "$found" \
    || fail "the Uninstall entry in $1 has no InstallDate (YYYYMMDD): $found"
  grep -qF "InstallLocation    REG_SZ    $2" <<< "$found" || fail "installed where? $found"
  [ "$(shortcuts | wc -l)" -eq 1 ] || fail "shortcuts: $(shortcuts)"
  home=$drive/$(sed 's|^C:\\||; s|\\|/|g' <<< "$2")
  [ -f "$home/licenses/LGPL-3.txt" ] || fail "no licences in $home"
  echo "$1: $(grep -E 'InstallLocation|EstimatedSize' <<< "$found" | tr -s ' ' | tr '\n' ';') shortcut $(shortcuts)"
}
# quiet_uninstall HIVE: runs the quiet uninstall command of the entry in HIVE; ends with its
# exit code.
quiet_uninstall() {
  run "$(entry "$1" | sed -n 's/.*QuietUninstallString *REG_SZ *//p')"
}
# uninstall HIVE: the quiet uninstall command ends with 0, and then nothing of korvex's stays.
uninstall() {
  local status=0
  quiet_uninstall "$1" || status=$?
  [ "$status" -eq 0 ] || fail "the quiet uninstall command ended with status $status"
  [ ! -e "$home" ] || fail "files left: $(find "$home")"
  [ -z "$(shortcuts)" ] || fail "shortcut left: $(shortcuts)"
  [ -z "$(keys)" ] || fail "registry keys left: $(keys)"
  echo "uninstalled from $1: status 0, no file, shortcut or registry key left"
}

install AllUsers
check_entry HKLM 'C:\Program Files\korvex'

press_installed 'C:\Program Files\korvex\bin\korvex.exe' "$data"

install AllUsers  # an upgrade: over the installed program
check_entry HKLM 'C:\Program Files\korvex'
[ -z "$(entry HKCU)" ] || fail "a second entry after the upgrade"
uninstall HKLM

install CurrentUser
check_entry HKCU "C:\\users\\$(id -un)\\AppData\\Local\\Programs\\korvex"
[ -z "$(entry HKLM)" ] || fail "a machine-wide entry for a per-user install"

# One korvex at a time: a per-machine install beside the per-user one refuses, status 2.
status=0
run 'C:\korvex-setup.exe /S /AllUsers' || status=$?
[ "$status" -eq 2 ] || fail "a per-machine install beside a per-user one ended with status $status"
[ -z "$(entry HKLM)" ] && [ ! -e "$drive/Program Files/korvex" ] \
  || fail "a per-machine install was made beside the per-user one"
echo "a per-machine install beside the per-user one: refused, status 2"

# Installed over, and uninstalled under, a korvex that runs: both refuse, status 2, and leave
# the program, its entry and its shortcut as they were.
user_home="C:\\users\\$(id -un)\\AppData\\Local\\Programs\\korvex"
state() { find "$home" -printf '%p %s %T@\n' | sort; entry HKCU; shortcuts; }
start_korvex "$user_home\\bin\\korvex.exe" /dev/null "$work/stderr"
before=$(state)
status=0
run 'C:\korvex-setup.exe /S /CurrentUser' || status=$?
[ "$status" -eq 2 ] || fail "the installer over a running korvex ended with status $status"
[ "$(state)" == "$before" ] || fail "the installer over a running korvex changed what was installed"
status=0
quiet_uninstall HKCU || status=$?
[ "$status" -eq 2 ] || fail "the quiet uninstall command under a running korvex ended with status $status"
[ "$(state)" == "$before" ] || fail "the uninstaller under a running korvex removed something"
close_korvex
echo "installed over and uninstalled under a running korvex: status 2, nothing changed"

uninstall HKCU

# /D= chooses the folder, per user and per machine, last and unquoted even where the folder's
# name has spaces, or characters that cmd treats as its own.
install CurrentUser 'C:\CustomPlace\kx'
check_entry HKCU 'C:\CustomPlace\kx'
uninstall HKCU
install AllUsers 'C:\R&D (x^y)\k x'
check_entry HKLM 'C:\R&D (x^y)\k x'
uninstall HKLM
# A % in the folder's name would be cmd's to expand in the quiet uninstall command: refused.
status=0
run 'C:\korvex-setup.exe /S /AllUsers /D=C:\50%windir%\kx' || status=$?
[ "$status" -eq 2 ] && [ -z "$(entry HKLM)" ] && [ ! -e "$drive/50%windir%" ] \
  || fail "an install into a folder with a % ended with status $status"
echo "an install into a folder with a %: refused, status 2"
