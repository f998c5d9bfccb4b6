#!/usr/bin/env bash
# Runs a Qt Test executable for Windows under wine and prints its log. Without a console,
# Qt Test on Windows logs to the debugger (OutputDebugString), which ctest would not show.
# usage: qt_test.sh TEST.exe
set -euo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
source "$(dirname "$0")/../../scripts/wine.sh"
"$wine" "$1" -o "$(winepath -w "$log" 2>/dev/null)",txt || status=$?
cat "$log"
exit "$status"
