#!/usr/bin/env bash
# A signed build, as `make windows` makes one where a certificate is given, with a throwaway
# self-signed certificate made here: the deployed folder, the ZIP, the installer and the Windows
# Installer package made again into a folder of the test's, and every PE file among them
# verified by osslsigncode against that certificate: korvex.exe and every DLL in each, the
# installer and the package themselves, and the uninstaller that the installer writes (installed
# under wine). korvex.exe is the same bytes in all four. Then packaging/windows/sign.sh alone:
# without a certificate it signs nothing and says so; two signings at one time give the same
# bytes; a key under a pass phrase is read from a pipe.
# usage: signing_test.sh BUILD_DIR MAKE_MSI_SCRIPT
set -euo pipefail
build=$1
make_msi=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
sign=$here/packaging/windows/sign.sh
source "$(dirname "$0")/wine_window.sh"
fresh_prefix

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=korvex test signer" \
  -keyout "$work/key.pem" -out "$work/certificate.pem" 2> /dev/null
export KORVEX_SIGN_CERT=$work/certificate.pem KORVEX_SIGN_KEY=$work/key.pem
# verify FILE...: each is signed with the test's certificate.
verify() {
  for file in "$@"; do
    osslsigncode verify -CAfile "$work/certificate.pem" -in "$file" > "$work/verified" 2>&1 \
      && grep -q 'Signature verification: ok' "$work/verified" || fail "$file: $(cat "$work/verified")"
  done
}
# programs FOLDER: every PE file in FOLDER.
programs() { find "$1" -type f \( -iname '*.exe' -o -iname '*.dll' \) | sort; }

cmake --install "$build" --prefix "$work/deploy" > "$work/install.log"
(cd "$build" && TZ=UTC cpack -B "$work/packages" -D CPACK_INSTALLED_DIRECTORIES="$work/deploy;." \
   > "$work/cpack.log")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
upgrade_code=$(msiinfo export "$build/packages/korvex-$version-win64.msi" Property | tr -d '\r{}' \
               | sed -n 's/^UpgradeCode\t//p')
msi=$work/packages/korvex.msi
cmake -DDEPLOY="$work/deploy" -DVERSION="$version" -DUPGRADE_CODE="$upgrade_code" -DOUT="$msi" \
  -P "$make_msi" > /dev/null
bash "$sign" "$msi" > /dev/null
installer=$(ls "$work"/packages/korvex-*-win64.exe)
zip=$(ls "$work"/packages/korvex-*-win64.zip)

[ "$(programs "$work/deploy" | wc -l)" -ge 10 ] || fail "the deployed folder holds $(programs "$work/deploy")"
verify $(programs "$work/deploy") "$installer" "$msi"
mkdir "$work/zip" "$work/msi"
unzip -q "$zip" -d "$work/zip"
(cd "$work/msi" && msiextract "$msi" > /dev/null)
verify $(programs "$work/zip") $(programs "$work/msi")
cp "$installer" "$WINEPREFIX/drive_c/setup.exe"
"$wine" 'C:\setup.exe' /S /AllUsers < /dev/null > /dev/null 2>&1 || fail "the signed installer failed: $?"
installed=$WINEPREFIX/drive_c/Program\ Files/korvex
mapfile -t in_place < <(programs "$installed")
verify "$installed/Uninstall.exe" "${in_place[@]}"
echo "signed: korvex.exe and $(($(programs "$work/deploy" | wc -l) - 1)) DLLs in the deployed folder," \
     "the ZIP, the installer and the package; the installer, its uninstaller and the package"

sums=$(for exe in "$work/deploy/bin/korvex.exe" "$work"/zip/*/bin/korvex.exe \
                  "$work"/msi/*/bin/korvex.exe "$installed/bin/korvex.exe"; do
         sha256sum < "$exe"; done | sort -u)
[ "$(wc -l <<< "$sums")" -eq 1 ] || fail "korvex.exe differs among the four: $sums"
echo "one korvex.exe in the deployed folder, the ZIP, the package and the installer: ${sums:0:16}"

cp "$work/deploy/bin/korvex.exe" "$work/signed.exe"
osslsigncode remove-signature -in "$work/signed.exe" -out "$work/plain.exe" > /dev/null
said=$(env -u KORVEX_SIGN_CERT -u KORVEX_SIGN_KEY bash "$sign" "$work/plain.exe")
[[ "$said" == "sign: not signed, no certificate given"* ]] || fail "unsigned: $said"
! osslsigncode verify -in "$work/plain.exe" > /dev/null 2>&1 || fail "signed without a certificate"
# Signed twice at the same time, with the same certificate and key: the same bytes.
for copy in again.exe once.exe; do
  cp "$work/plain.exe" "$work/$copy"
  SOURCE_DATE_EPOCH=1766000000 bash "$sign" "$work/$copy" > /dev/null
done
cmp -s "$work/once.exe" "$work/again.exe" || fail "two signings at one time differ"
# A key kept under a pass phrase, which the script hands over through a pipe.
openssl req -x509 -newkey rsa:2048 -passout pass:throwaway-phrase -days 1 \
  -subj "/CN=korvex test signer" -keyout "$work/locked.pem" -out "$work/locked-cert.pem" 2> /dev/null
cp "$work/plain.exe" "$work/locked.exe"
KORVEX_SIGN_CERT=$work/locked-cert.pem KORVEX_SIGN_KEY=$work/locked.pem \
  KORVEX_SIGN_PASS=throwaway-phrase bash "$sign" "$work/locked.exe" > /dev/null
osslsigncode verify -CAfile "$work/locked-cert.pem" -in "$work/locked.exe" 2>&1 \
  | grep -q 'Signature verification: ok' || fail "not signed with a key under a pass phrase"
echo "sign.sh: nothing signed without a certificate, the same bytes when signed again at the"
echo "same time, also with a key under a pass phrase"
