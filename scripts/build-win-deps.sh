#!/usr/bin/env bash
# Cross-builds the libraries the Windows builds link (libFLAC, libmpg123, libpng, FreeType, libbz2, libsodium) as
# static libraries from Debian's own source packages, with Debian's mingw-w64 (posix threads), into
#   ${QD_DEPS_CACHE:-/var/cache/quindrel-deps}/<triplet>/{include,lib}
# outside the source tree. A library whose cached build matches the installed Debian source
# version is not built again.
#
#   scripts/build-win-deps.sh [x86_64-w64-mingw32 | i686-w64-mingw32] [library...]
#
# Without names, the libraries that build's programs link: for x86-64 (the plug-in and its tests) libbz2,
# libFLAC, libmpg123, libpng, FreeType and libsodium; for i686 (the setup program) libbz2, libpng, FreeType
# and libsodium (the setup program's signature checks). Names (bzip2 flac mpg123 png freetype sodium
# benchmark) build those alone: Google Benchmark only serves the
# Windows benchmarks of bench/win32/, which no script builds.
#
# The CMake build finds the result through QD_WIN_DEPS_PREFIX (defaulting to the same folder).
set -euo pipefail
triplet=${1:-x86_64-w64-mingw32}
[ $# -eq 0 ] || shift
case "$triplet" in
  x86_64-w64-mingw32) libraries=(bzip2 flac mpg123 png freetype sodium) ;;
  i686-w64-mingw32) libraries=(bzip2 png freetype sodium) ;;
  *) echo "unknown triplet: $triplet" >&2; exit 2 ;;
esac
[ $# -eq 0 ] || libraries=("$@")
cache=${QD_DEPS_CACHE:-/var/cache/quindrel-deps}
prefix=$cache/$triplet
work=$cache/src
jobs=${QD_DEPS_JOBS:-$(nproc)}
mkdir -p "$prefix" "$work"

cc="$triplet-gcc-posix"
command -v "$cc" >/dev/null || { echo "missing $cc (g++-mingw-w64-*-posix)" >&2; exit 1; }

# Source packages come from Debian's own repositories: add their deb-src lines once.
ensure_deb_src() {
  if apt-get source --print-uris -qq "$1" >/dev/null 2>&1; then return; fi
  local list=/etc/apt/sources.list.d/quindrel-deb-src.sources
  if [ ! -f "$list" ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$list"
  fi
  apt-get update -qq
}

# The Debian source version of a package, taken from the installed native -dev package so that
# the Windows build uses the same release as the native one. Only the machine's own architecture counts: a
# foreign one's copy of the package (i386, say) may be installed beside it.
source_version() { dpkg-query -W -f='${source:Version}' "$1:$(dpkg --print-architecture)"; }

# Unpacks the source package once into $work/<name>-<version>; prints the tree's path. When the
# mirror no longer serves that exact revision (a security update whose source moved on), another
# Debian revision of the same upstream release is taken instead, and named on stderr.
fetch_source() { # source package, version
  local name=$1 version=$2 candidate
  for candidate in "$version" $(apt-cache showsrc "$name" 2>/dev/null | awk '/^Version:/ {print $2}' |
      grep -F "${version%-*}-" | grep -vxF "$version" | sort -Vr); do
    if unpack_source "$name" "$candidate"; then
      [ "$candidate" = "$version" ] || echo "build-win-deps: $name $version unavailable, using $candidate" >&2
      echo "$work/$name-$candidate"
      return
    fi
  done
  echo "could not unpack the source of $name $version" >&2
  exit 1
}

unpack_source() { # source package, version; fails when the mirror cannot give it
  local name=$1 version=$2 dir=$work/$1-$2
  if [ ! -f "$dir/.unpacked" ]; then
    ensure_deb_src "$name"
    rm -rf "$dir" "$dir.tmp"
    mkdir -p "$dir.tmp"
    if ! (cd "$dir.tmp" && apt-get source -qq "$name=$version" >/dev/null 2>&1); then
      # A mirror may lack an upstream signature file (.asc), which fails apt-get source as a
      # whole: fetch the other files through apt (each checked against the hash the signed
      # index gives) and unpack them with dpkg-source.
      rm -rf "$dir.tmp"/*
      (cd "$dir.tmp" &&
        apt-get source --print-uris -qq "$name=$version" | grep -v "\.asc'" |
        while read -r uri file _ hash; do
          /usr/lib/apt/apt-helper download-file "${uri//\'/}" "$file" "$hash" >/dev/null 2>&1
        done &&
        dpkg-source --no-check -x ./*.dsc >/dev/null 2>&1) || true
    fi
    local tree
    tree=$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)
    if [ -z "$tree" ]; then
      rm -rf "$dir.tmp"
      return 1
    fi
    mv "$tree" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
}

is_current() { [ -f "$prefix/.built-$1" ] && [ "$(cat "$prefix/.built-$1")" = "$2" ]; }

build_flac() {
  local version
  version=$(source_version libflac-dev)
  if is_current flac "$version"; then return; fi
  local src
  src=$(fetch_source flac "$version")
  local build=$work/build-flac-$triplet
  rm -rf "$build"
  local arch=${triplet%%-*}
  [ "$arch" = i686 ] || arch=x86_64
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "$0")/.." && pwd)/cmake/mingw-$arch.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF \
    -DINSTALL_CMAKE_CONFIG_MODULE=OFF -DINSTALL_PKGCONFIG_MODULES=OFF >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  cmake --install "$build" >/dev/null
  rm -rf "$build"
  echo "$version" > "$prefix/.built-flac"
}

build_mpg123() {
  local version
  version=$(source_version libmpg123-dev)
  if is_current mpg123 "$version lib-only"; then return; fi
  local src
  src=$(fetch_source mpg123 "$version")
  local build=$work/build-mpg123-$triplet
  rm -rf "$build"
  mkdir -p "$build"
  # Only the decoding library: no output modules, no programs.
  (cd "$build" && "$src/configure" --host="$triplet" CC="$cc" --prefix="$prefix" \
      --enable-static --disable-shared --disable-modules --with-audio=dummy --disable-network \
      --with-cpu=generic >/dev/null)
  # The decoding library and its two headers alone: the players and the output and synthesis
  # libraries are most of the package's compile and nothing here links them.
  make -C "$build" -j "$jobs" src/libmpg123/libmpg123.la >/dev/null
  make -C "$build" lib_LTLIBRARIES=src/libmpg123/libmpg123.la nodist_include_HEADERS=src/libmpg123/mpg123.h \
    install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS >/dev/null
  rm -rf "$build"
  echo "$version lib-only" > "$prefix/.built-mpg123"
}

# libpng on Debian's mingw zlib (libz-mingw-w64-dev).
build_png() {
  local version
  version=$(source_version libpng-dev)
  if is_current png "$version lib-only"; then return; fi
  local src
  src=$(fetch_source libpng1.6 "$version")
  local build=$work/build-png-$triplet
  rm -rf "$build"
  mkdir -p "$build"
  (cd "$build" && "$src/configure" --host="$triplet" CC="$cc" --prefix="$prefix" \
      --enable-static --disable-shared \
      CPPFLAGS="-I/usr/$triplet/include" LDFLAGS="-L/usr/$triplet/lib" >/dev/null)
  # The library and its headers alone (with the generic header names): the tools and test
  # programs are not needed.
  make -C "$build" -j "$jobs" pnglibconf.h libpng16.la >/dev/null
  make -C "$build" install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS \
    install-header-links >/dev/null
  rm -rf "$build"
  echo "$version lib-only" > "$prefix/.built-png"
}

# FreeType with none of its optional libraries: the GUI only renders outline fonts.
build_freetype() {
  local version
  version=$(source_version libfreetype-dev)
  # FreeType inflates compressed fonts with the same zlib as libpng (mingw's): a private copy of
  # zlib's symbols would clash with it in every program that links both.
  local stamp="$version system-zlib"
  if is_current freetype "$stamp"; then return; fi
  local src
  src=$(fetch_source freetype "$version")
  local build=$work/build-freetype-$triplet
  rm -rf "$build"
  local arch=${triplet%%-*}
  [ "$arch" = i686 ] || arch=x86_64
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "$0")/.." && pwd)/cmake/mingw-$arch.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  cmake --install "$build" >/dev/null
  rm -rf "$build"
  echo "$stamp" > "$prefix/.built-freetype"
}

# Google Benchmark, for the Windows benchmarks (bench/win32/, run under Wine).
build_benchmark() {
  local version
  version=$(source_version libbenchmark-dev)
  if is_current benchmark "$version"; then return; fi
  local src
  src=$(fetch_source benchmark "$version")
  local build=$work/build-benchmark-$triplet
  rm -rf "$build"
  local arch=${triplet%%-*}
  [ "$arch" = i686 ] || arch=x86_64
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "$0")/.." && pwd)/cmake/mingw-$arch.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DGIT_VERSION="${version%-*}" -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  cmake --install "$build" >/dev/null
  rm -rf "$build"
  echo "$version" > "$prefix/.built-benchmark"
}

# libbz2 for the setup program's payload: the library's own sources compiled straight into a static
# archive (its Makefile builds the programs and a shared library for the build machine).
build_bzip2() {
  local version
  version=$(source_version libbz2-dev)
  if is_current bzip2 "$version lib-only"; then return; fi
  local src
  src=$(fetch_source bzip2 "$version")
  local build=$work/build-bzip2-$triplet
  rm -rf "$build"
  mkdir -p "$build" "$prefix/include" "$prefix/lib"
  local file
  for file in blocksort huffman crctable randtable compress decompress bzlib; do
    "$cc" -O2 -D_FILE_OFFSET_BITS=64 -c "$src/$file.c" -o "$build/$file.o"
  done
  rm -f "$prefix/lib/libbz2.a"
  "$triplet-ar" rcs "$prefix/lib/libbz2.a" "$build"/*.o
  cp "$src/bzlib.h" "$prefix/include/"
  rm -rf "$build"
  echo "$version lib-only" > "$prefix/.built-bzip2"
}

# libsodium for the setup program's signature checks (Ed25519, SHA-256): the library alone, static.
# Programs that link it define SODIUM_STATIC (setup/CMakeLists.txt).
build_sodium() {
  local version
  version=$(source_version libsodium-dev)
  if is_current sodium "$version lib-only"; then return; fi
  local src
  src=$(fetch_source libsodium "$version")
  local build=$work/build-sodium-$triplet
  rm -rf "$build"
  mkdir -p "$build"
  # Debian's source has no configure script: its packaging makes it with autoreconf, as here (once).
  [ -x "$src/configure" ] || (cd "$src" && autoreconf -fi >/dev/null 2>&1)
  # No stack protector: mingw's would need its libssp beside every program that links the library.
  (cd "$build" && "$src/configure" --host="$triplet" CC="$cc" --prefix="$prefix" \
      --enable-static --disable-shared --disable-ssp --disable-dependency-tracking >/dev/null)
  make -C "$build/src/libsodium" -j "$jobs" >/dev/null
  make -C "$build/src/libsodium" install >/dev/null
  rm -rf "$build"
  echo "$version lib-only" > "$prefix/.built-sodium"
}

for library in "${libraries[@]}"; do
  case "$library" in
    bzip2 | flac | mpg123 | png | freetype | sodium | benchmark) "build_$library" ;;
    *) echo "unknown library: $library" >&2; exit 2 ;;
  esac
done
