#!/usr/bin/env bash
# Checks that the folders include only what their layer may see:
#   tealwave/dsp       nothing of the platform, not State (tealwave/state.h), no other
#                      tealwave folder
#   tealwave/state.h   nothing of the tealwave folders above it
#   tealwave/panels    nothing of tealwave/shell, tealwave/spectral, tealwave/filters
#   tealwave/spectral  nothing of tealwave/shell or tealwave/filters (side by side)
#   tealwave/filters   nothing of tealwave/shell or tealwave/spectral
#   base               nothing of the tree but base (every layer stands on it)
#   platform           nothing of a program (tealwave, zephran, metadata, recordings, tools)
#   platform/canvas    no backend (platform/qt, platform/scripted), not platform.h
#   metadata           nothing of the platform or a program
#   recordings         nothing of tealwave, zephran or the tools
#   zephran            nothing of tealwave or the tools
#   tools/zephran_check  nothing of tealwave
#   program code       no Qt header outside platform/qt (<QWidget>, <QtCore/...>, <qstring.h>)
# Quoted and angle includes are both read. A quoted include is resolved as the compiler
# does: beside the including file first, then from the top of the tree; an angle include
# from the top of the tree. A folder that does not exist has nothing to check. The build
# enforces the same layers (each library sees only the include roots below it); this
# script states them and also catches a relative include ("../state.h").
# Lists each include that breaks a rule and exits 1; exits 0 when there is none.
#   tools/check_layers.sh [TOP]   (TOP: the tree to check, by default this repository)
set -euo pipefail
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$top"
broken=0

# The includes of the C++ files below FOLDER (a folder or one file), as
# "FILE:LINE: TARGET", with TARGET the included file's path from the top.
includes_of() {
  local folder=$1 file line number target
  [[ -e $folder ]] || return 0
  while IFS= read -r -d '' file; do
    while IFS=: read -r number line; do
      target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">].*/\1/' <<< "$line")
      if [[ $line =~ include[[:space:]]*\" && -e $(dirname "$file")/$target ]]; then
        target=$(realpath -m --relative-to="$top" "$(dirname "$file")/$target")
      else
        target=$(realpath -m --relative-to="$top" "$top/$target")
      fi
      echo "$file:$number: $target"
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file" || true)
  done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
}

# forbid FOLDER PATTERN WHY: no include of FOLDER may resolve to a path matching PATTERN.
forbid() {
  local folder=$1 pattern=$2 why=$3 hits
  hits=$(includes_of "$folder" | grep -E ": ($pattern)$" || true)
  if [[ -n $hits ]]; then
    echo "$folder $why:"
    sed 's/^/  /' <<< "$hits"
    broken=1
  fi
}

programs='tealwave/.*|zephran/.*|metadata/.*|recordings/.*|tools/.*'
forbid base "platform/.*|$programs" "includes nothing of the tree but base/"
forbid tealwave/dsp 'platform/.*|tealwave/state\.h|tealwave/(shell|spectral|filters|panels)/.*' \
  "includes neither the platform, nor State, nor a tealwave folder above it"
forbid tealwave/state.h 'tealwave/(shell|spectral|filters|panels)/.*' \
  "includes nothing of the tealwave folders above it"
forbid tealwave/panels 'tealwave/(shell|spectral|filters)/.*' \
  "includes nothing of shell/, spectral/ or filters/"
forbid tealwave/spectral 'tealwave/(shell|filters)/.*' "includes nothing of shell/ or filters/"
forbid tealwave/filters 'tealwave/(shell|spectral)/.*' "includes nothing of shell/ or spectral/"
forbid platform "$programs" "includes nothing of a program"
forbid platform/canvas 'platform/(qt|scripted)/.*|platform/platform\.h' \
  "includes neither a backend nor the platform that owns it"
forbid metadata "platform/.*|tealwave/.*|zephran/.*|recordings/.*|tools/.*" \
  "includes nothing of the platform or a program"
forbid recordings 'tealwave/.*|zephran/.*|tools/.*' "includes nothing of tealwave, zephran or the tools"
forbid zephran 'tealwave/.*|tools/.*' "includes nothing of tealwave or the tools"
forbid tools/zephran_check 'tealwave/.*' "includes nothing of tealwave"

# Qt headers: only the Qt backend includes them (<QWidget>, <QtGui/QImage>, <qstring.h>).
qt=$(for folder in base platform tealwave zephran metadata recordings tools; do
  includes_of "$folder"
done | grep -v '^platform/qt/' | grep -E ': (Q[^/]*|Qt[A-Za-z]*/.*|q[a-z0-9_]*\.h)$' || true)
if [[ -n $qt ]]; then
  echo "only platform/qt/ includes Qt headers:"
  sed 's/^/  /' <<< "$qt"
  broken=1
fi

if ((broken)); then
  exit 1
fi
echo "check_layers: every include looks down the layers"
