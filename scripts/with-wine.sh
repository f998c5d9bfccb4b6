#!/usr/bin/env bash
# Runs a command (ctest, usually) with a wine of its own for the Windows executables it starts:
# a private prefix, booted first and its server kept up, so that each test pays milliseconds,
# not the seconds of starting wine; the server is stopped at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=-all
export LANG=C.UTF-8   # non-ASCII file names
wine_dir=/usr/lib/wine
[ -x "$wine_dir/wine64" ] || { echo "with-wine.sh: wine64 is not installed" >&2; exit 1; }
mkdir -p "$WINEPREFIX"

"$wine_dir/wineserver" -p
trap '"$wine_dir/wineserver" -k 2>/dev/null || true' EXIT
"$wine_dir/wine64" wineboot < /dev/null > /dev/null 2>&1
"$@"
