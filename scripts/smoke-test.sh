#!/usr/bin/env bash
# Starts an installed korvex on the offscreen platform and checks that it is still running
# after three seconds (it reads nothing until the button is pressed), then ends it.
set -uo pipefail
program=$(command -v "${1:-korvex}") || { echo "smoke test: ${1:-korvex} is not installed" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen timeout 3 "$program" > /dev/null 2> /tmp/korvex-smoke.err
status=$?
if [ "$status" -ne 124 ]; then
  echo "smoke test: $program ended with status $status:" >&2
  cat /tmp/korvex-smoke.err >&2
  exit 1
fi
for file in /usr/share/applications/korvex.desktop /usr/share/icons/hicolor/scalable/apps/korvex.svg \
            /usr/share/metainfo/org.example.korvex.metainfo.xml /usr/share/man/man1/korvex.1.gz \
            /usr/share/doc/korvex/copyright /usr/share/doc/korvex/changelog.gz; do
  [ -f "$file" ] || { echo "smoke test: $file is missing" >&2; exit 1; }
done
echo "smoke test: $program starts and stays up; desktop entry, icon, metainfo, manual page and docs installed"
