#!/usr/bin/env bash
# Installs the Debian packages a build needs: deps.sh [build|test]...
# Quick when everything is already there.
set -euo pipefail

# What building and running Veyrant on Linux needs.
build=(cmake ninja-build g++ pkg-config
       qt6-base-dev libcups2-dev libblkid-dev libicu-dev libasound2-dev
       libx11-dev libxrandr-dev libpci-dev)
# What the tests add: GoogleTest, and the real services they talk to.
test=(googletest libgtest-dev libgmock-dev libbenchmark-dev cups cups-client xvfb x11-utils xauth
      locales util-linux iproute2
      clang clang-tidy libclang-rt-14-dev)  # the fuzzer, the sanitizers' runtimes, clang-tidy

want=()
for group in "${@:-build}"; do
  case "$group" in
    build) want+=("${build[@]}") ;;
    test) want+=("${build[@]}" "${test[@]}") ;;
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
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
