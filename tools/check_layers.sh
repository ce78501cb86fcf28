#!/usr/bin/env bash
# Checks that the folders include only what their layer may see:
#   tealwave/dsp       nothing of the platform, not State (tealwave/state.h), no other
#                      tealwave folder
#   tealwave/panels    nothing of tealwave/shell, tealwave/spectral, tealwave/filters
#   tealwave/spectral  nothing of tealwave/shell or tealwave/filters (side by side)
#   tealwave/filters   nothing of tealwave/shell or tealwave/spectral
#   program code       no Qt header outside platform/qt
# An include is resolved as the compiler does: beside the including file first, then
# from the top of the tree. A folder that does not exist has nothing to check.
# Lists each include that breaks a rule and exits 1; exits 0 when there is none.
#   tools/check_layers.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
broken=0

# The quoted includes of the C++ files below FOLDER, as "FILE:LINE: TARGET", with
# TARGET the included file's path from the top.
includes_of() {
  local folder=$1 file line number target
  [[ -d $folder ]] || return 0
  while IFS= read -r -d '' file; do
    while IFS=: read -r number line; do
      target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<< "$line")
      if [[ -e $(dirname "$file")/$target ]]; then
        target=$(realpath -m --relative-to="$top" "$(dirname "$file")/$target")
      else
        target=$(realpath -m --relative-to="$top" "$top/$target")
      fi
      echo "$file:$number: $target"
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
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

forbid tealwave/dsp 'platform/.*|tealwave/state\.h|tealwave/(shell|spectral|filters|panels)/.*' \
  "includes neither the platform, nor State, nor a tealwave folder above it"
forbid tealwave/panels 'tealwave/(shell|spectral|filters)/.*' \
  "includes nothing of shell/, spectral/ or filters/"
forbid tealwave/spectral 'tealwave/(shell|filters)/.*' "includes nothing of shell/ or filters/"
forbid tealwave/filters 'tealwave/(shell|spectral)/.*' "includes nothing of shell/ or spectral/"

# Qt headers: only the Qt backend includes them.
qt=$(git ls-files -- '*.cpp' '*.h' ':!:platform/qt/' ':!:tests/' ':!:bench/' ':!:fuzz/' |
  xargs -r grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' || true)
if [[ -n $qt ]]; then
  echo "only platform/qt/ includes Qt headers:"
  sed 's/^/  /' <<< "$qt"
  broken=1
fi

if ((broken)); then
  exit 1
fi
echo "check_layers: every include looks down the layers"
