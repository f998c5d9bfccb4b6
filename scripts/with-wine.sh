#!/usr/bin/env bash
# Runs a command (ctest, usually) with a wine of its own for the Windows executables it starts:
# a private prefix, booted first and its server kept up, so that each test pays milliseconds,
# not the seconds of starting wine; the server is stopped at the end. Without a display, the
# command runs on a virtual one (Xvfb), where the windows of the programs under test appear.
#
# The executables find the Qt DLLs of the kit (KORVEX_QT_KIT) and the MinGW runtime through
# WINEPATH, and Qt's plugins through QT_PLUGIN_PATH, as a deployed korvex.exe finds them
# beside itself.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=-all
export LANG=C.UTF-8   # non-ASCII file names
source "$here/scripts/wine.sh"
[ -x "$wine" ] || { echo "with-wine.sh: $wine is not installed" >&2; exit 1; }
mkdir -p "$WINEPREFIX"

# The folders of those DLLs, as the Windows build found them (packaging/windows/install-rules.cmake).
mapfile -t dirs < "$here/build/windows/dll-dirs.txt"
if [ -n "${KORVEX_QT_KIT:-}" ]; then
  export QT_PLUGIN_PATH="Z:$KORVEX_QT_KIT/plugins"
fi
WINEPATH=$(printf 'Z:%s;' "${dirs[@]}")
export WINEPATH

"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot < /dev/null > /dev/null 2>&1
"$@"
