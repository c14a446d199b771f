#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs (only those missing) and
# builds it into ./build. Run as root on a fresh machine; needs no prompt.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg-dev libjpeg-turbo-progs libexif-dev
  libpng-dev libgif-dev libtiff-dev libwebp-dev qt6-image-formats-plugins
  libcanberra-dev
  fonts-ipafont-gothic
  xvfb xauth imagemagick x11-utils openbox xdotool wmctrl
  qt6-translations-l10n
  desktop-file-utils appstream shared-mime-info libxml2-utils
  strace
  # A private session bus for the screensaver test.
  dbus-daemon
  clang libclang-rt-14-dev clang-format ruby-mdl
  # Windows plug-ins: their helpers and test plug-ins are built with mingw-w64
  # for both widths; 64-bit Wine runs them on every machine (Wine makes its
  # ja_JP.UTF-8 locale from the locales package where none is there).
  gcc-mingw-w64-i686 g++-mingw-w64-i686 gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64
  wine64 locales
  # Building and checking the Debian package.
  dpkg-dev debhelper lintian fakeroot
)
# 32-bit Wine only where the machine runs i386 programs: dpkg takes i386
# packages and the kernel runs a tiny i386 program (exit(0) by int 0x80).
runs_i386() {
  dpkg --print-foreign-architectures | grep -qx i386 || return 1
  local probe
  probe=$(mktemp)
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08'\
'\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'\
'\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00'\
'\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe"
  chmod +x "$probe"
  local ok=1
  "$probe" 2>/dev/null && ok=0
  rm -f "$probe"
  return $ok
}
if runs_i386; then
  packages+=(wine wine32:i386)
else
  echo "setup: no 32-bit Wine: this machine does not run i386 programs (or dpkg takes no i386 packages)"
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Warnings are errors only where NUBIVU_WERROR=ON asks for it (CI): a newer
# compiler's new warning must not stop a user's build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBIVU_WERROR="${NUBIVU_WERROR:-OFF}" >/dev/null
cmake --build build
