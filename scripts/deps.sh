#!/usr/bin/env bash
# Installs the Debian packages a build needs:
#   deps.sh [build|test|package|shots|win32|bench]...
# Quick when everything is already there. Only what a script or test runs
# is listed, installed without apt's recommendations; everything it prints
# goes to standard error, so a script's standard output stays its own.
set -euo pipefail

# What building and running Veyrant on Linux needs.
build=(cmake ninja-build g++ pkg-config
       qt6-base-dev libcups2-dev libblkid-dev libicu-dev libasound2-dev
       libxcb1-dev libxcb-randr0-dev libpci-dev libudev-dev libwayland-dev)
# What the tests add: GoogleTest and Google Benchmark, the real services
# they talk to (a CUPS server with its sample drivers, Xvfb), and the
# independent tools they check the report against.
test=(libgtest-dev libbenchmark-dev cups cups-client xvfb x11-utils
      locales util-linux iproute2 mount e2fsprogs dosfstools ntfs-3g pci.ids
      dmidecode systemd  # the firmware's tables and systemd-detect-virt, for [Machine]
      pciutils udev  # lspci's names, and udev's hardware database of them
      openbox  # a window manager that names itself, for [Session]
      acl  # setfacl and getfacl for the tests of files with ACLs
      fuse3 libfuse3-dev  # a network file system of the tests' own that never answers
      btrfs-progs squashfs-tools erofs-utils xorriso  # the volumes of desktops today
      lvm2 cryptsetup-bin exfatprogs exfat-fuse
      weston qt6-wayland x11-xserver-utils  # a Wayland compositor, the window on it, xrandr
      xdotool xclip  # keys into the real program's window, and its text back from the clipboard
      at-spi2-core python3-pyatspi dbus-daemon  # the window read as a screen reader reads it
      python3-jsonschema ansible-core  # the JSON schema check, the fleet playbook
      chromium chromium-driver python3-selenium  # the fleet page in a real browser
      openssh-server openssh-client  # the test fleet's hosts and the playbook's connections
      clang libclang-rt-14-dev  # the fuzzer, its sanitizers' runtimes
      clang-tidy clang-format)  # scripts/tidy.sh
# What scripts/package.sh adds: the package tools and their checkers.
package=(dpkg-dev lintian desktop-file-utils gzip)
# What scripts/screenshots.sh adds: a window manager for the frames, clicks, and capture.
shots=(xvfb openbox xdotool imagemagick)
# The Windows builds and their tests under Wine: the win32-threads
# compilers that cmake/mingw-i686.cmake and cmake/mingw-x86_64.cmake name,
# GoogleTest's sources to build for them, 32-bit and 64-bit Wine (so the
# i386 architecture), libcups2 of both for Wine's spooler to see the CUPS
# queues, fonts-wine for MS Sans Serif, and the tests' own CUPS server and
# Xvfb screen.
win32=(cmake ninja-build g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 googletest
       wine wine32:i386 wine64 libcups2:i386 libcups2 fonts-wine
       cups cups-client xvfb python3
       locales)  # the locales the second Wine prefix's tests run in
# What bench/compare.sh adds to the build: the peers it times veyrant
# against, libdrm's headers, without which fastfetch's release does not
# build, the services of its environments (an X server and a client to hold
# it, a CUPS server with its client tools, the locales' sources), and
# Python for its tables.
bench=(lshw hwinfo neofetch screenfetch inxi hardinfo libdrm-dev
       xvfb x11-utils cups cups-client locales util-linux mount python3)

want=()
for group in "${@:-build}"; do
  case "$group" in
    build) want+=("${build[@]}") ;;
    test) want+=("${build[@]}" "${test[@]}") ;;
    shots) want+=("${build[@]}" "${shots[@]}") ;;
    package) want+=("${build[@]}" "${package[@]}") ;;
    win32) want+=("${win32[@]}") ;;
    bench) want+=("${build[@]}" "${bench[@]}") ;;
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
echo "deps.sh: installing ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq >&2
# env(1), as sudo would drop the variable.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >&2
