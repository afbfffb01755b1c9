#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build file
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools wine64
  libopenimageio-dev openimageio-tools libcli11-dev fonts-dejavu-core
  libopencv-core-dev libopencv-imgproc-dev libmpfr-dev
  clang libclang-rt-14-dev
  frei0r-plugins-dev ffmpeg melt gstreamer1.0-tools gstreamer1.0-plugins-base
  libxml2-utils qtdeclarative5-dev-tools python3-yaml
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  pybind11-dev python3-pybind11 python3-dev python3-numpy python3-pytest python3-distributed python3-openimageio
  python3-venv python3-pip python3-setuptools python3-wheel python3-mypy
  emscripten node-acorn nodejs chromium
)
# Debian's npm, unless a Node.js that brings its own npm is installed.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
