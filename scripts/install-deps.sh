#!/usr/bin/env bash
# Installs, from Debian's packages, what korvex needs to build, test and run; with the
# argument "windows", what the Windows cross-build and its tests under wine need as well.
# Installs only what is missing, so a machine that has everything is left alone.
set -euo pipefail

packages=(
  cmake ninja-build g++ make           # build
  qt6-base-dev libgl-dev               # the window (Qt 6 Widgets, Test)
  libutfcpp-dev                        # UTF-8 validation in the core
  libxxhash-dev                        # the checksums of a second read (its header)
  googletest libgtest-dev libgmock-dev # unit tests
  acl                                  # the fault tests: an ACL on the output (setfacl)
  xvfb                                 # the end tests: a display whose server goes away
  libbenchmark-dev time                # bench/ (time: peak memory in compare.sh)
  clang-14 libclang-rt-14-dev          # fuzz/ (libFuzzer, ASan, UBSan)
  dpkg-dev                             # the .deb package: dpkg-shlibdeps finds its dependencies
  lintian desktop-file-utils appstream # make package-test: the package's checks
  reuse                                # make test: every file's copyright and licence
)
if [ "${1:-}" = windows ]; then
  # make windows, make test-windows: the cross compiler, apt-get source for Qt (dpkg-dev, with
  # deb-src), the installer (nsis), and wine on a virtual display that a test can press.
  packages+=(g++-mingw-w64-x86-64-posix dpkg-dev nsis wine64 wine xvfb xauth xdotool
             osslsigncode openssl   # signing where a certificate is given, and its test
             wixl msitools faketime # the Windows Installer package, made at a fixed time
             diffoscope-minimal)    # make reproducible: what differs between two builds
fi

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi

update=
if [ "${1:-}" = windows ] &&
   ! grep -qsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/*; then
  # Qt for Windows is built from Debian's source of qtbase: apt-get source needs deb-src.
  echo "enabling Debian's source packages (deb-src)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && $sudo sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
  done
  if [ -f /etc/apt/sources.list ]; then
    $sudo sed -i 's/^deb \(.*\)$/deb \1\ndeb-src \1/' /etc/apt/sources.list
  fi
  update=yes
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ -z "$update" ] && exit 0

$sudo apt-get update -qq
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
