#!/usr/bin/env bash
# Installs, from Debian's packages, what korvex needs to build, test and run; with the
# argument "windows", what the Windows cross-build and its tests under wine need as well.
# Installs only what is missing, so a machine that has everything is left alone.
set -euo pipefail

packages=(
  cmake ninja-build g++ make           # build
  qt6-base-dev qt6-svg-dev libgl-dev   # the window (Qt 6 Widgets, Svg for its icons, Test)
  libutfcpp-dev                        # UTF-8 validation in the core
  googletest libgtest-dev libgmock-dev # unit tests
  acl                                  # the fault tests: an ACL on the output (setfacl)
  libbenchmark-dev time                # bench/ (time: peak memory in compare.sh)
  clang-14 libclang-rt-14-dev          # fuzz/ (libFuzzer, ASan, UBSan)
  dpkg-dev                             # the .deb package: dpkg-shlibdeps finds its dependencies
  lintian desktop-file-utils appstream # make package-test: the package's checks
)
if [ "${1:-}" = windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine64 wine)  # make test-windows
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
