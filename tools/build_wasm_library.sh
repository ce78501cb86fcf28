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
    # shaped kinds, and of TrueType files only their tables (see narrow_freetype).
    source_dir=.
    options=(-DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE
             -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE) ;;
  *) echo "build_wasm_library: expat or freetype, not $name" >&2; exit 2 ;;
esac
# What the library is built with; a library built otherwise is built again.
stamp="${options[*]} narrowed-2"
[ -f "$prefix/lib/lib$name.a" ] && [ "$(cat "$prefix/options" 2> /dev/null)" = "$stamp" ] && exit 0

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

# The browser edition reads TrueType files' tables (the character map,
# advances, kerning, the horizontal header) and renders no glyph: FreeType
# keeps only its sfnt and TrueType modules, without the bytecode interpreter,
# font variations, embedded bitmaps, colour layers or glyph names.
narrow_freetype() {
  local config=$1/include/freetype/config
  cat > "$config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
MODULES
  local option
  for option in FT_CONFIG_OPTION_SUBPIXEL_RENDERING FT_CONFIG_OPTION_USE_LZW \
                FT_CONFIG_OPTION_POSTSCRIPT_NAMES FT_CONFIG_OPTION_ADOBE_GLYPH_LIST \
                FT_CONFIG_OPTION_MAC_FONTS FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK \
                FT_CONFIG_OPTION_INCREMENTAL FT_CONFIG_OPTION_SVG \
                TT_CONFIG_OPTION_EMBEDDED_BITMAPS TT_CONFIG_OPTION_COLOR_LAYERS \
                TT_CONFIG_OPTION_POSTSCRIPT_NAMES TT_CONFIG_OPTION_BYTECODE_INTERPRETER \
                TT_CONFIG_OPTION_SUBPIXEL_HINTING TT_CONFIG_OPTION_GX_VAR_SUPPORT \
                TT_CONFIG_OPTION_BDF AF_CONFIG_OPTION_CJK AF_CONFIG_OPTION_INDIC; do
    sed -i "s|^#define $option\\b.*|/* $option left out */|" "$config/ftoption.h"
  done
}

if ! ls "$work/${name}"_*.dsc > /dev/null 2>&1; then
  fetch_source
fi
rm -rf "$work/source" "$work/build"
dpkg-source --no-check -x "$(ls "$work/${name}"_*.dsc | sort -V | tail -1)" "$work/source" > /dev/null
[ "$name" = freetype ] && narrow_freetype "$work/source"
emcmake cmake -S "$work/source/$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" > "$work/configure.log"
if [ "$name" = expat ]; then
  # Debian's patches test "#if XML_DTD == 1", which the CMake configuration
  # defines without a value.
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$work/build/expat_config.h"
fi
cmake --build "$work/build" -j "$(nproc)" > "$work/build.log"
cmake --install "$work/build" > /dev/null
echo "$stamp" > "$prefix/options"
