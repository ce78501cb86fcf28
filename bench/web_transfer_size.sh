#!/usr/bin/env bash
# The transfer size of the browser edition, gzip -9 as a server would send it:
#   bench/web_transfer_size.sh [WEB_DIR]      (default build/web, made by `make web`)
# prints a Markdown table of every file program.html loads (the page itself, what
# its <script src> and <link href> name, the WebAssembly of the compiled script),
# their sum, and the single-file page.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
web=${1:-$top/build/web}
[ -f "$web/program.html" ] || { echo "web_transfer_size: no $web/program.html: make web first" >&2; exit 1; }
gz() { gzip -9 -c "$1" | wc -c; }
files=(program.html $(grep -oE '(src|href)="[^"?#:]+"' "$web/program.html" | sed 's/^[a-z]*="//; s/"$//'))
# and the WebAssembly that emscripten's script fetches, named as the script
for f in "${files[@]}"; do
  [[ $f == *.js && -f $web/${f%.js}.wasm ]] && files+=("${f%.js}.wasm")
done
echo "| file | bytes | gzip -9 bytes |"
echo "|---|---:|---:|"
total_raw=0
total_gz=0
for f in "${files[@]}"; do
  raw=$(stat -c %s "$web/$f")
  packed=$(gz "$web/$f")
  total_raw=$((total_raw + raw))
  total_gz=$((total_gz + packed))
  echo "| \`$f\` | $raw | $packed |"
done
echo "| **everything program.html loads** | $total_raw | **$total_gz** |"
single=$web/tealwave-zephran.html
echo "| \`tealwave-zephran.html\` (the single file, on its own) | $(stat -c %s "$single") | $(gz "$single") |"
