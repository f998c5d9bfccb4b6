# The wine that runs korvex's Windows programs here, and its server: one name for each, sourced
# by every script that starts them. (cmake/mingw-w64.cmake names the same wine64 for ctest.)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
