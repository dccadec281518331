#!/usr/bin/env bash
# Installs everything Vorlane needs to build and test on Debian 12.
# Idempotent: packages already present are left alone. Runs as root or via sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache git patch libexpat1-dev libxsimd-dev
  juce-modules-source lv2-dev liblilv-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libgl-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
  libgtk-3-dev libcurl4-gnutls-dev libjpeg-dev libpng-dev zlib1g-dev
  libflac-dev libvorbis-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev valgrind
  xvfb xauth xdotool x11-apps imagemagick
  fonts-roboto-unhinted
)

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
