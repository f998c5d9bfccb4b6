# The wine that runs korvex's Windows programs here, and its server: one name for each, sourced
# by every script that starts them. (cmake/mingw-w64.cmake names the same wine64 for ctest.)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
# Wine mirrors each Start shortcut into this machine's own menus (winemenubuilder): not for
# the tests' installs.
export WINEDLLOVERRIDES="winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
