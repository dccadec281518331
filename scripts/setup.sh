#!/usr/bin/env bash
# Installs everything Vorlane needs to build and test on Debian 12.
# Idempotent: packages already present are left alone. Runs as root or via sudo.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

PACKAGES=(
  build-essential cmake pkg-config ccache git patch libexpat1-dev libxsimd-dev
  juce-modules-source lv2-dev liblilv-dev lilv-utils lv2file dpf-source
  libasound2-dev libfreetype-dev libfontconfig1-dev libgl-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
  libgtk-3-dev libcurl4-gnutls-dev libjpeg-dev libpng-dev zlib1g-dev
  libflac-dev libvorbis-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev valgrind
  xvfb xauth xdotool x11-apps imagemagick
  fonts-roboto-unhinted
)

install_missing_packages "${PACKAGES[@]}"
