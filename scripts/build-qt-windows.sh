#!/usr/bin/env bash
# Builds the Qt kit that korvex.exe is built against: Debian's source of qtbase, the same Qt
# version as the host's tools (moc, rcc, uic), cross-built for 64-bit Windows with the
# project's MinGW-w64 toolchain file and installed into a cache outside the tree.
#
# The kit's folder is named by the Qt version and a key of the configure options and the
# toolchain file, so that a change to either builds a new kit and an unchanged kit is found at
# once. Prints the kit's folder on its last line.
#
# About 20 minutes of 2 idle cores from nothing (2,300 CPU seconds; 4 minutes of 15), on
# JOBS jobs (every core unless told), niced so that other work keeps its speed; the kit is
# 74 MB. KORVEX_CACHE moves the cache (default ~/.cache/korvex).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${KORVEX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvex}
toolchain=$here/cmake/mingw-w64.cmake
jobs=${JOBS:-$(nproc)}

# What is left off, and why: korvex.exe uses Core, Gui and Widgets, its tests Qt Test; the
# window is drawn by the windows platform plugin with the windowsvista style, and its icon is
# read by the ico image-format plugin. Everything else costs build time and DLLs to ship.
features_off=(
  network sql dbus printsupport concurrent xml  # modules korvex does not use
  vulkan                                        # the window is painted by the raster engine
  direct2d directwrite                          # GDI fonts; no second platform plugin to build
  icu                                           # Qt's own Unicode tables suffice
  freetype fontconfig                           # Windows renders fonts itself
  jpeg gif                                      # the icon is an .ico
  zstd                                          # no compressed resources
  tabletevent                                   # pen tablets need Wintab's header, which
                                                # Debian's source leaves out for its licence
  pkg_config androiddeployqt                    # nothing of the host's libraries is wanted
)
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  # No OpenGL of any kind, as configure's -no-opengl: FEATURE_opengl=OFF alone would leave
  # Windows' dynamic OpenGL (opengl-dynamic, dynamicgl) on.
  -DINPUT_opengl=no
  # Qt's own copies, not the host's: the host's libraries are Linux ones.
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_testlib=ON
)
for f in "${features_off[@]}"; do options+=("-DFEATURE_$f=OFF"); done

qt_version=$(dpkg-query -W -f='${source:Upstream-Version}' qt6-base-dev)  # 6.4.2+dfsg
key=$({ printf '%s\n' "$qt_version" "${options[@]}"; cat "$toolchain"; } \
  | sha256sum | cut -c1-12)
kit=$cache/qt-${qt_version%+*}-mingw64-$key
if [ -f "$kit/.complete" ]; then
  echo "$kit"
  exit 0
fi

work=$cache/work-$key
rm -rf "$work"
mkdir -p "$work"
cd "$work"
echo "build-qt-windows: building Qt ${qt_version%+*} for Windows into $kit (about 20 minutes)" >&2
# Debian's source package, with Debian's own patches applied by dpkg-source.
apt-get source -qq qt6-base >/dev/null 2>apt-source.log || { cat apt-source.log >&2; exit 1; }
src=$(find . -maxdepth 1 -type d -name 'qt6-base-*' | head -1)

run() { nice -n 19 ionice -c3 "$@"; }
run cmake -S "$src" -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$kit" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake "${options[@]}" >configure.log 2>&1 \
  || { tail -60 configure.log >&2; exit 1; }
run cmake --build build -j "$jobs" >build.log 2>&1 || { tail -60 build.log >&2; exit 1; }
rm -rf "$kit"
cmake --install build >install.log 2>&1 || { tail -30 install.log >&2; exit 1; }
touch "$kit/.complete"
cd "$cache"
rm -rf "$work"
echo "$kit"
