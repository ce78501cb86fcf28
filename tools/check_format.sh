#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says.
#   tools/check_format.sh [CLANG_FORMAT]
# Lists the files that differ and exits 1; exits 0 when all are formatted. To format
# a file in place: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-clang-format}
if ! command -v "$tool" > /dev/null; then
  echo "check_format: $tool is not installed (packaging/packages-test.txt lists it)" >&2
  exit 2
fi
# Each file is formatted on its own and compared with itself; a file that differs
# prints its name (one short line, so parallel runs do not mix their output).
export tool
unformatted=$(git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -n 1 -P "$(nproc)" sh -c '"$tool" --style=file "$1" | cmp -s - "$1" || echo "$1"' _ |
  sort)
if [[ -n $unformatted ]]; then
  echo "These files are not formatted as .clang-format says (clang-format -i FILE):"
  echo "$unformatted"
  exit 1
fi
echo "check_format: every C++ file is formatted"
