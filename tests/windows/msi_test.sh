#!/usr/bin/env bash
# The Windows Installer package under wine, as a fleet's deployment tool runs it, in a fresh
# prefix: a package of a lower version installed silently, then this one over it, an upgrade
# in place that leaves one Uninstall entry; the lower one again, refused; the installed
# program pressed; then a silent uninstall that leaves no file, folder, shortcut or key.
# usage: msi_test.sh MSI TEST_DATA DEPLOYED_FOLDER MAKE_MSI_SCRIPT
set -euo pipefail
msi=$1
data=$2
deployed=$3
make_msi=$4
source "$(dirname "$0")/wine_window.sh"

fresh_prefix
drive=$WINEPREFIX/drive_c
home=$drive/Program\ Files/korvex
older=$work/korvex-0.0.1-win64.msi
# Built by a wixl that takes over a second, at a fixed commit time: the package's summary still
# records that time to the second, as two builds of one commit must.
printf '#!/bin/sh\nsleep 1.5\nexec wixl "$@"\n' > "$work/slow-wixl" && chmod +x "$work/slow-wixl"
SOURCE_DATE_EPOCH=1766000000 cmake -DDEPLOY="$deployed" -DVERSION=0.0.1 -DOUT="$older" \
  -DWIXL="$work/slow-wixl" -P "$make_msi" > /dev/null
created=$(TZ=UTC msiinfo suminfo "$older" | sed -n 's/^Created: //p')
[ "$(TZ=UTC date -d "$created" +%s)" = 1766000000 ] || fail "a slow build recorded $created"

# msiexec ARGUMENTS...: runs it silently, with its log in $work/msi.log; returns its status.
msiexec() { "$wine" msiexec "$@" /qn /l*v 'Z:'"$work/msi.log" < /dev/null > /dev/null 2>&1; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# uninstall_entries: every machine-wide Uninstall entry, with its values.
uninstall_entries() { "$wine" reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r'; }
entries() { uninstall_entries | grep -c 'DisplayName.*korvex' || true; }
version() { uninstall_entries | sed -n 's/.*DisplayVersion *REG_SZ *//p' | head -1; }
keys() { "$wine" reg query 'HKLM\Software' /s 2>/dev/null | tr -d '\r' | grep -i '^HKEY.*\\korvex' || true; }

msiexec /i "Z:$older" || fail "the older package did not install: status $?"
[ -f "$home/bin/korvex.exe" ] || fail "nothing installed in Program Files\\korvex"
[ "$(entries)" -eq 1 ] && [ "$(version)" = 0.0.1 ] || fail "entries $(entries), version $(version)"
echo "installed silently: korvex 0.0.1"

msiexec /i "Z:$msi" || fail "the upgrade did not install: status $?"
[ "$(entries)" -eq 1 ] || fail "$(entries) Uninstall entries after the upgrade"
new_version=$(version)
[ "$new_version" != 0.0.1 ] || fail "the upgrade left version 0.0.1"
[ "$(shortcuts | wc -l)" -eq 1 ] || fail "shortcuts: $(shortcuts)"
uninstall_entries | grep -q 'InstallLocation *REG_SZ *C:\\Program Files\\korvex' \
  || fail "the entry names no InstallLocation"
uninstall_entries | grep -q 'Publisher *REG_SZ *korvex developers' || fail "the entry names no publisher"
[ -f "$home/licenses/korvex.txt" ] || fail "no licence beside the program"
echo "upgraded in place to korvex $new_version: one entry, one shortcut ($(shortcuts))"

# Refused by its launch condition (ERROR_INSTALL_FAILURE, 1603, whose low byte wine gives as the
# status), with the package's message, which wine's log does not show.
status=0
msiexec /i "Z:$older" || status=$?
[ "$status" -eq $((1603 & 0xFF)) ] || fail "the older package over the newer: status $status"
grep -q 'LaunchConditions. Return value 0' "$work/msi.log" || fail "no launch condition refused it"
[ "$(version)" = "$new_version" ] && [ "$(entries)" -eq 1 ] || fail "a refused downgrade changed the entry"
msiinfo export "$older" LaunchCondition | grep -q 'A newer version of korvex is already installed.' \
  || fail "the package has no message for a downgrade"
echo "a downgrade refused: status 1603, 'A newer version of korvex is already installed.'"

press_installed 'C:\Program Files\korvex\bin\korvex.exe' "$data"

msiexec /x "Z:$msi" || fail "the uninstall failed: status $?"
[ ! -e "$home" ] || fail "files left: $(find "$home")"
[ -z "$(shortcuts)" ] || fail "shortcut left: $(shortcuts)"
[ "$(entries)" -eq 0 ] || fail "the Uninstall entry is left"
[ -z "$(keys)" ] || fail "registry keys left: $(keys)"
echo "uninstalled silently: no file, folder, shortcut or registry key left"
