#!/usr/bin/env bash
# Builds a C library that emscripten's sysroot lacks for the browser edition, from
# Debian's source package of the library the desktop build links:
#   tools/build_wasm_library.sh expat|freetype WORK_DIR
# installs WORK_DIR/prefix (lib/libNAME.a, include/, lib/cmake/). The source comes
# through apt with the machine's own Debian archives as source archives, in a list
# of this script's own (the machine's apt configuration is left alone), and is
# kept in WORK_DIR, so a second run needs no network.
set -euo pipefail
name=$1
work=$(mkdir -p "$2" && cd "$2" && pwd)
prefix=$work/prefix
case $name in
  expat)
    source_dir=expat
    options=(-DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF
             -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF) ;;
  freetype)
    # Only the font files themselves are read: none of the compressed or
    # shaped kinds.
    source_dir=.
    options=(-DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE
             -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE) ;;
  *) echo "build_wasm_library: expat or freetype, not $name" >&2; exit 2 ;;
esac
[ -f "$prefix/lib/lib$name.a" ] && exit 0

fetch_source() {
  local apt=$work/apt
  mkdir -p "$apt/sources" "$apt/lists/partial"
  # The machine's archives, as deb822 files and as one-line lists, turned into
  # source archives.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" > "$apt/sources/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" > "$apt/sources/$(basename "$f")"
  done
  local apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
                     -o "Dir::State::Lists=$apt/lists" -o Debug::NoLocking=1)
  apt-get "${apt_options[@]}" update -qq
  # The newest version whose files the archive still has.
  local version
  for version in $(apt-cache "${apt_options[@]}" showsrc "$name" | sed -n 's/^Version: //p' |
                   sort -r -V -u); do
    if (cd "$work" && apt-get "${apt_options[@]}" source --download-only -qq "$name=$version"); then
      return 0
    fi
  done
  echo "build_wasm_library: no source of $name could be fetched" >&2
  return 1
}

if ! ls "$work/${name}"_*.dsc > /dev/null 2>&1; then
  fetch_source
fi
rm -rf "$work/source" "$work/build"
dpkg-source --no-check -x "$(ls "$work/${name}"_*.dsc | sort -V | tail -1)" "$work/source" > /dev/null
emcmake cmake -S "$work/source/$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" > "$work/configure.log"
if [ "$name" = expat ]; then
  # Debian's patches test "#if XML_DTD == 1", which the CMake configuration
  # defines without a value.
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$work/build/expat_config.h"
fi
cmake --build "$work/build" -j "$(nproc)" > "$work/build.log"
cmake --install "$work/build" > /dev/null
