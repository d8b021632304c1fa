#!/usr/bin/env bash
# Installs every Debian package Korvane needs to build, run and test.
# Idempotent: packages already present are left alone; apt-get update runs only
# when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  juce-modules-source
  libantlr4-runtime-dev antlr4 default-jre-headless
  ableton-link-dev ableton-link-utils libpcre3-dev fst-dev
  jackd2 libjack-jackd2-dev libdb5.3-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxtst-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxcomposite-dev libxext-dev
  libgl-dev libpng-dev libjpeg-dev zlib1g-dev
  libflac-dev libvorbis-dev libogg-dev
  libwebkit2gtk-4.0-dev libgtk-3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip imagemagick gdb
  fonts-open-sans fonts-humor-sans
  liblo-tools liblo-dev lame
  dpf-plugins-vst dragonfly-reverb-vst lsp-plugins-vst
  lua5.4
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable real-time priority; answer it up front.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
