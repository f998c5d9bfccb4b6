#!/usr/bin/env bash
# The Windows Installer package under wine, as a fleet's deployment tool runs it, in a fresh
# prefix: a package of a lower version installed silently into a folder of INSTALLDIR, then
# this one over it without INSTALLDIR, an upgrade in place in that folder that leaves one
# Uninstall entry; the lower one again, refused; another package of this very version (other
# contents) over it, which replaces it; the installed program pressed; then a silent uninstall
# that leaves no file, folder, shortcut or key.
# usage: msi_test.sh MSI TEST_DATA DEPLOYED_FOLDER MAKE_MSI_SCRIPT
set -euo pipefail
msi=$1
data=$2
deployed=$3
make_msi=$4
source "$(dirname "$0")/wine_window.sh"

fresh_prefix
drive=$WINEPREFIX/drive_c
home=$drive/Apps/korvex
# property NAME: the property NAME of this package.
property() { msiinfo export "$msi" Property | tr -d '\r' | sed -n "s/^$1\t//p"; }
this_version=$(property ProductVersion)
upgrade_code=$(property UpgradeCode | tr -d '{}')
# make_package FOLDER VERSION OUT [WIXL]: the package of FOLDER as make windows makes it.
make_package() {
  cmake -DDEPLOY="$1" -DVERSION="$2" -DUPGRADE_CODE="$upgrade_code" -DOUT="$3" \
    ${4:+-DWIXL="$4"} -P "$make_msi" > /dev/null
}
older=$work/korvex-0.0.1-win64.msi
# Built by a wixl that takes over a second, at a fixed commit time: the package's summary still
# records that time to the second, as two builds of one commit must.
printf '#!/bin/sh\nsleep 1.5\nexec wixl "$@"\n' > "$work/slow-wixl" && chmod +x "$work/slow-wixl"
SOURCE_DATE_EPOCH=1766000000 make_package "$deployed" 0.0.1 "$older" "$work/slow-wixl"
created=$(TZ=UTC msiinfo suminfo "$older" | sed -n 's/^Created: //p')
[ "$(TZ=UTC date -d "$created" +%s)" = 1766000000 ] || fail "a slow build recorded $created"
# Another build of this version, whose licence reads otherwise: another package.
cp -r "$deployed" "$work/other"
echo "another build" >> "$work/other/licenses/korvex.txt"
other=$work/korvex-$this_version-other-win64.msi
make_package "$work/other" "$this_version" "$other"
code() { msiinfo export "$1" Property | sed -n 's/^ProductCode\t//p'; }
[ "$(code "$other")" != "$(code "$msi")" ] || fail "two packages of other contents share a ProductCode"

# msiexec ARGUMENTS...: runs it silently, with its log in $work/msi.log; returns its status.
msiexec() { "$wine" msiexec "$@" /qn /l*v 'Z:'"$work/msi.log" < /dev/null > /dev/null 2>&1; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# uninstall_entries: every machine-wide Uninstall entry, with its values.
uninstall_entries() { "$wine" reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r'; }
entries() { uninstall_entries | grep -c 'DisplayName.*korvex' || true; }
version() { uninstall_entries | sed -n 's/.*DisplayVersion *REG_SZ *//p' | head -1; }
keys() { "$wine" reg query 'HKLM\Software' /s 2>/dev/null | tr -d '\r' | grep -i '^HKEY.*\\korvex' || true; }

msiexec /i "Z:$older" 'INSTALLDIR=C:\Apps\korvex' || fail "the older package did not install: status $?"
[ -f "$home/bin/korvex.exe" ] || fail "nothing installed in C:\\Apps\\korvex"
[ "$(entries)" -eq 1 ] && [ "$(version)" = 0.0.1 ] || fail "entries $(entries), version $(version)"
echo "installed silently: korvex 0.0.1 in C:\\Apps\\korvex (INSTALLDIR)"

msiexec /i "Z:$msi" || fail "the upgrade did not install: status $?"
[ "$(entries)" -eq 1 ] || fail "$(entries) Uninstall entries after the upgrade"
[ "$(version)" = "$this_version" ] || fail "the upgrade left version $(version)"
[ ! -e "$drive/Program Files/korvex" ] || fail "the upgrade went to Program Files: $(find "$drive/Program Files/korvex")"
cmp -s "$home/bin/korvex.exe" "$deployed/bin/korvex.exe" || fail "the upgrade left the older korvex.exe"
[ "$(shortcuts | wc -l)" -eq 1 ] || fail "shortcuts: $(shortcuts)"
uninstall_entries | grep -q 'InstallLocation *REG_SZ *C:\\Apps\\korvex' \
  || fail "the entry names no InstallLocation: $(uninstall_entries)"
uninstall_entries | grep -q 'Publisher *REG_SZ *korvex developers' || fail "the entry names no publisher"
[ -f "$home/licenses/korvex.txt" ] || fail "no licence beside the program"
echo "upgraded in place to korvex $this_version, in the folder of the first install: one entry, one shortcut ($(shortcuts))"

# Refused by its launch condition (ERROR_INSTALL_FAILURE, 1603, whose low byte wine gives as the
# status), with the package's message, which wine's log does not show.
status=0
msiexec /i "Z:$older" || status=$?
[ "$status" -eq $((1603 & 0xFF)) ] || fail "the older package over the newer: status $status"
grep -q 'LaunchConditions. Return value 0' "$work/msi.log" || fail "no launch condition refused it"
[ "$(version)" = "$this_version" ] && [ "$(entries)" -eq 1 ] || fail "a refused downgrade changed the entry"
msiinfo export "$older" LaunchCondition | grep -q 'A newer version of korvex is already installed.' \
  || fail "the package has no message for a downgrade"
echo "a downgrade refused: status 1603, 'A newer version of korvex is already installed.'"

msiexec /i "Z:$other" || fail "another package of korvex $this_version did not install: status $?"
[ "$(entries)" -eq 1 ] || fail "$(entries) Uninstall entries after another package of one version"
cmp -s "$home/licenses/korvex.txt" "$work/other/licenses/korvex.txt" \
  || fail "another package of korvex $this_version changed nothing"
echo "another package of korvex $this_version (other contents) replaced the installed one: one entry"

press_installed 'C:\Apps\korvex\bin\korvex.exe' "$data"

msiexec /x "Z:$other" || fail "the uninstall failed: status $?"
[ ! -e "$home" ] || fail "files left: $(find "$home")"
[ -z "$(shortcuts)" ] || fail "shortcut left: $(shortcuts)"
[ "$(entries)" -eq 0 ] || fail "the Uninstall entry is left"
[ -z "$(keys)" ] || fail "registry keys left: $(keys)"
echo "uninstalled silently: no file, folder, shortcut or registry key left"
