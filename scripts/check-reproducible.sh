#!/usr/bin/env bash
# Builds korvex twice, from two clones of this checkout's last commit in folders of different
# names, one after the other, in two time zones and under two umasks, and compares what they
# make byte for byte: the .deb, korvex.exe, the ZIP, the installer and the Windows Installer
# package. Where one differs, Debian's diffoscope says where, and the check fails.
# usage: check-reproducible.sh   (make reproducible)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=$work/first
second=$work/second-in-a-folder-of-another-name
git clone -q "$here" "$first"
git clone -q "$here" "$second"
build() {
  (cd "$1" && env TZ="$2" bash -c "umask $3 && make package windows" > "$1.log" 2>&1) \
    || { tail -40 "$1.log" >&2; echo "check-reproducible: the build in $1 failed" >&2; exit 1; }
}
build "$first" UTC 022
build "$second" Asia/Tokyo 077

status=0
for file in build/package/korvex_*_amd64.deb build/windows/deploy/bin/korvex.exe \
            build/windows/packages/korvex-*-win64.zip build/windows/packages/korvex-*-win64.exe \
            build/windows/packages/korvex-*-win64.msi; do
  a=$(cd "$first" && ls $file)
  if cmp -s "$first/$a" "$second/$a"; then
    echo "identical: $a ($(sha256sum < "$first/$a" | cut -c1-16))"
  else
    echo "DIFFERENT: $a"
    diffoscope --text - "$first/$a" "$second/$a" | head -60 || true
    status=1
  fi
done
exit $status
