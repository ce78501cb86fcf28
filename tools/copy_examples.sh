#!/usr/bin/env bash
# Copies the committed files of an examples folder into a working directory:
#   tools/copy_examples.sh EXAMPLES DEST
# Only what the repository holds under EXAMPLES is copied, so outputs that a
# run left there (*.OUT, response lists, Ctrl+S pictures, temporary files)
# never reach a test or a picture. Outside a git checkout the folder is
# copied without such outputs.
set -euo pipefail
src=${1:?examples folder}
dest=${2:?destination folder}
mkdir -p "$dest"
if files=$(git -C "$src" ls-files -- . 2> /dev/null) && [[ -n $files ]]; then
  while IFS= read -r file; do
    mkdir -p "$dest/$(dirname "$file")"
    cp "$src/$file" "$dest/$file"
  done <<< "$files"
else
  (cd "$src" && find . -type f ! -name '.*' ! -name '*.OUT' \
    ! -name 'tealwave-[0-9]*.png' ! -name 'zephran-[0-9]*.png' -print0 |
    xargs -0 -r cp --parents -t "$dest")
fi
