#!/usr/bin/env bash
# Signs Windows programs in place (Authenticode, with Debian's osslsigncode) with the
# certificate and key that KORVEX_SIGN_CERT and KORVEX_SIGN_KEY name, PEM files kept outside
# the tree (KORVEX_SIGN_PASS: the key's pass phrase, where it has one, passed through a pipe,
# not on a command line that other users may list); says so where none is given, and leaves
# the files as they are.
# usage: sign.sh FILE...
set -euo pipefail
if [ -z "${KORVEX_SIGN_CERT:-}" ] || [ -z "${KORVEX_SIGN_KEY:-}" ]; then
  echo "sign: not signed, no certificate given (KORVEX_SIGN_CERT, KORVEX_SIGN_KEY): ${*##*/}"
  exit 0
fi
pass=()
[ -z "${KORVEX_SIGN_PASS:-}" ] || pass=(-readpass /dev/stdin)
for file in "$@"; do
  # Signed at the last commit's time where SOURCE_DATE_EPOCH gives it: with the same
  # certificate and key, the same signed bytes.
  printf %s "${KORVEX_SIGN_PASS:-}" |
    osslsigncode sign -certs "$KORVEX_SIGN_CERT" -key "$KORVEX_SIGN_KEY" "${pass[@]}" \
      -h sha256 -n korvex ${SOURCE_DATE_EPOCH:+-time "$SOURCE_DATE_EPOCH"} \
      -in "$file" -out "$file.signed" > /dev/null
  mv "$file.signed" "$file"
  echo "sign: signed $file"
done
