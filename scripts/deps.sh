#!/usr/bin/env bash
# Installs the Debian packages a build needs: deps.sh [build|test|package|shots|win32]...
# Quick when everything is already there.
set -euo pipefail

# What building and running Veyrant on Linux needs.
build=(cmake ninja-build g++ pkg-config
       qt6-base-dev libcups2-dev libblkid-dev libicu-dev libasound2-dev
       libx11-dev libxrandr-dev libpci-dev libwayland-dev)
# What the tests add: GoogleTest, and the real services they talk to.
test=(googletest libgtest-dev libgmock-dev libbenchmark-dev cups cups-client xvfb x11-utils xauth
      locales util-linux iproute2 mount e2fsprogs dosfstools ntfs-3g pci.ids libxcb1-dev
      btrfs-progs squashfs-tools erofs-utils xorriso  # the volumes of desktops today
      lvm2 cryptsetup-bin exfatprogs exfat-fuse
      weston qt6-wayland x11-xserver-utils  # a Wayland compositor, the window on it, xrandr
      python3-jsonschema ansible  # the JSON schema check, the fleet playbook
      clang clang-tidy libclang-rt-14-dev)  # the fuzzer, the sanitizers' runtimes, clang-tidy
# What scripts/package.sh adds: the package tools and their checkers.
package=(dpkg-dev lintian desktop-file-utils gzip)
# What scripts/screenshots.sh adds: a window manager for the frames, clicks, and capture.
shots=(xvfb openbox xdotool imagemagick)
# The Windows build and its tests under Wine (32-bit Wine needs i386;
# libcups2:i386 lets Wine's spooler see CUPS printers; fonts-wine has its
# MS Sans Serif).
win32=(g++-mingw-w64-i686 wine wine32:i386 libcups2:i386 fonts-wine)

want=()
for group in "${@:-build}"; do
  case "$group" in
    build) want+=("${build[@]}") ;;
    test) want+=("${build[@]}" "${test[@]}") ;;
    shots) want+=("${build[@]}" "${shots[@]}") ;;
    package) want+=("${build[@]}" "${package[@]}") ;;
    win32) want+=("${win32[@]}") ;;
    *) echo "deps.sh: unknown group $group" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
case " ${missing[*]} " in
  *:i386\ *) dpkg --print-foreign-architectures | grep -qx i386 ||
                "${sudo[@]}" dpkg --add-architecture i386 ;;
esac
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
