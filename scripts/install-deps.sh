#!/usr/bin/env bash
# Installs the Debian packages that building and running Quillmap need, when
# missing; with --tests, also those that the tests, the sanitizer and fuzz runs
# and the package checks need.
set -euo pipefail

# Building and running: the compiler and libraries, a game file for the demo,
# and the engine F9 plays the level in.
packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
  freedoom chocolate-doom
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(
    libgtest-dev libbenchmark-dev python3
    clang libclang-rt-14-dev
    xvfb xdotool libxtst6 x11-apps x11-xkb-utils xkb-data strace
    dpkg-dev file man-db groff-base lintian
    deutex
  )
elif (($# > 0)); then
  echo "usage: $0 [--tests]" >&2
  exit 2
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if ((EUID != 0)); then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
