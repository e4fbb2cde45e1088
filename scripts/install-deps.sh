#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine (as root).
set -euo pipefail

# Another install may hold the package manager's locks: wait for it instead of failing.
apt_get() {
  local log status
  log=$(mktemp)
  for _ in $(seq 180); do
    status=0
    apt-get -o DPkg::Lock::Timeout=60 "$@" 2>"$log" || status=$?
    cat "$log" >&2
    if [ $status -eq 0 ] || ! grep -qiE 'could not get lock|unable to (lock|acquire)' "$log"; then
      rm -f "$log"
      return $status
    fi
    echo "install-deps: waiting for the package manager's lock" >&2
    sleep 10
  done
  rm -f "$log"
  return 1
}

packages=(
  build-essential cmake ninja-build ccache python3 git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libkissfft-dev libsleef-dev python3-numpy python3-scipy
  zlib1g-dev libpng-dev libfreetype-dev libflac-dev libbz2-dev
  libxml2-utils libpugixml-dev libexpat1-dev locales
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  wine wine64 xvfb xauth
  lsp-plugins-vst
)
# Audio files: libmpg123 for MPEG audio; sox, flac and lame remake the audio fixtures; dpkg-dev
# unpacks the Debian sources that scripts/build-win-deps.sh cross-builds.
packages+=(libmpg123-dev sox flac lame dpkg-dev)
# The ring modulator and multiband benchmarks' peers: Calf's plug-ins and LSP's crossover, loaded
# through lilv (lilv-utils' lv2bench and lv2apply drive the same plug-ins by hand).
packages+=(calf-plugins lsp-plugins-lv2 liblilv-dev lilv-utils)
# Images: ImageMagick remakes the image fixtures (graphics/tests/data), pngcheck checks the PNG files we write.
packages+=(imagemagick pngcheck)
# Windows GUI tests under Wine: xdotool sends input to the virtual X server (ImageMagick takes screenshots).
packages+=(xdotool)
# The digest benchmark's peer: OpenSSL's libcrypto.
packages+=(libssl-dev)
# pkg-config finds FFTW, KissFFT and lilv for the tests and benchmarks that compare with them.
packages+=(pkg-config)
# The font tests compare with FreeType's own renderings of the DejaVu faces.
packages+=(fonts-dejavu-core)
# The text benchmark's peer: pixman's glyph cache.
packages+=(libpixman-1-dev)
# The fuzzing harnesses (fuzz/): clang with libFuzzer.
packages+=(clang libfuzzer-14-dev)

# The socket streams ask the system's protocol list (/etc/protocols) for TCP's number.
packages+=(netbase)
# The setup program's end-to-end test serves its updates on port 80 of a network namespace of its own.
packages+=(iproute2)
# The setup program's signature checks of what the maker's server publishes: libsodium (Ed25519, SHA-256).
packages+=(libsodium-dev)
# The maker's key tool (scripts/maker-key.py) loads the shared library itself; libsodium-dev pulls it in,
# but a signing machine without the build needs it alone.
packages+=(libsodium23)
# Its Windows build (scripts/build-win-deps.sh) makes the configure script that Debian's source lacks.
packages+=(autoconf automake libtool)
# The 32-bit Windows build (the setup program) runs its tests under Debian's 32-bit Wine, on kernels
# that run 32-bit programs (elsewhere wine32 would stop /usr/bin/wine from starting anything). On the
# other kernels the same libraries' tests run as a 32-bit Linux build under qemu-user (scripts/i686-leg.sh):
# the multilib compiler, qemu and the i386 builds of the libraries the setup program links. Of libpng,
# FreeType and bzip2 only the i386 libraries themselves (cmake/linux-i686.cmake names them; their headers
# are the native ones): two builds of their -dev packages would give scripts/build-win-deps.sh two versions.
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
# QD_I686_ROAD=qemu (scripts/i686-leg.sh) asks for the qemu-user road's packages on any kernel.
runs_i386=no
bash "$(dirname "$0")/kernel-runs-i386.sh" && runs_i386=yes
if [ $runs_i386 = yes ]; then
  packages+=(wine32:i386)
fi
if [ "${QD_I686_ROAD:-}" = qemu ] || [ $runs_i386 = no ]; then
  packages+=(g++-multilib qemu-user-static zlib1g-dev:i386 libpng16-16:i386 libfreetype6:i386 libbz2-1.0:i386)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
# A comma-decimal locale, so that tests can check independence from the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
