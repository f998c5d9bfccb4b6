#!/usr/bin/env bash
# Signing as `make windows` signs, with a throwaway self-signed certificate made here: copies of
# the deployed korvex.exe, of the installer and of the Windows Installer package are signed by
# scripts/sign-windows.sh and their signatures verified by osslsigncode against that
# certificate; without a certificate the script signs nothing and says so.
# usage: signing_test.sh KORVEX_EXE INSTALLER MSI
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/korvex.exe"
cp "$2" "$work/installer.exe"
cp "$3" "$work/korvex.msi"

said=$(env -u KORVEX_SIGN_CERT -u KORVEX_SIGN_KEY bash "$here/scripts/sign-windows.sh" "$work/korvex.exe")
[[ "$said" == "sign-windows: not signed, no certificate given"* ]] || fail "unsigned: $said"
cmp -s "$1" "$work/korvex.exe" || fail "a file changed without a certificate"
! osslsigncode verify -in "$work/korvex.exe" > /dev/null 2>&1 || fail "korvex.exe was signed already"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=korvex test signer" \
  -keyout "$work/key.pem" -out "$work/certificate.pem" 2> /dev/null
KORVEX_SIGN_CERT=$work/certificate.pem KORVEX_SIGN_KEY=$work/key.pem \
  bash "$here/scripts/sign-windows.sh" "$work/korvex.exe" "$work/installer.exe" "$work/korvex.msi"
for file in korvex.exe installer.exe korvex.msi; do
  osslsigncode verify -CAfile "$work/certificate.pem" -in "$work/$file" > "$work/verified" 2>&1 \
    || fail "$file: $(cat "$work/verified")"
  grep -q 'Signature verification: ok' "$work/verified" || fail "$file: $(cat "$work/verified")"
done
# Signed twice at the same time, with the same certificate and key: the same bytes.
for copy in again.exe korvex.exe; do
  cp "$1" "$work/$copy"
  SOURCE_DATE_EPOCH=1766000000 KORVEX_SIGN_CERT=$work/certificate.pem KORVEX_SIGN_KEY=$work/key.pem \
    bash "$here/scripts/sign-windows.sh" "$work/$copy" > /dev/null
done
cmp -s "$work/korvex.exe" "$work/again.exe" || fail "two signings at one time differ"
# A key kept under a pass phrase, which the script hands over through a pipe.
openssl req -x509 -newkey rsa:2048 -passout pass:throwaway-phrase -days 1 \
  -subj "/CN=korvex test signer" -keyout "$work/locked.pem" -out "$work/locked-cert.pem" 2> /dev/null
cp "$1" "$work/locked.exe"
KORVEX_SIGN_CERT=$work/locked-cert.pem KORVEX_SIGN_KEY=$work/locked.pem \
  KORVEX_SIGN_PASS=throwaway-phrase bash "$here/scripts/sign-windows.sh" "$work/locked.exe" > /dev/null
osslsigncode verify -CAfile "$work/locked-cert.pem" -in "$work/locked.exe" 2>&1 \
  | grep -q 'Signature verification: ok' || fail "not signed with a key under a pass phrase"
echo "korvex.exe, the installer and the package signed and verified, the same bytes when signed"
echo "again at the same time, also with a key under a pass phrase; unsigned where no certificate"
echo "is given"
