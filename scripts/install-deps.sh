#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine (as root).
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache python3 git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libkissfft-dev python3-numpy
  zlib1g-dev libpng-dev libfreetype-dev libflac-dev libbz2-dev
  libxml2-utils libpugixml-dev libexpat1-dev locales
  python3-numpy python3-scipy
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  wine wine64 xvfb xauth
  python3-numpy python3-scipy libsleef-dev
)
# Audio files: libmpg123 for MPEG audio; sox, flac and lame remake the audio fixtures; dpkg-dev
# unpacks the Debian sources that scripts/build-win-deps.sh cross-builds.
packages+=(libmpg123-dev sox flac lame dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# A comma-decimal locale, so that tests can check independence from the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
