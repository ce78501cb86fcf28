#!/usr/bin/env bash
# Checks that no function of the program code is longer than 60 lines.
#   tools/check_functions.sh [BUILD_DIR]
# Program code is every source file the build compiles outside tests/, bench/ and
# fuzz/ (platform/, tealwave/, zephran/, tools/ and any library folder added beside
# them), and the headers of those folders. The lines are counted by clang-tidy's
# readability-function-size over the compile commands the build exports
# (BUILD_DIR/compile_commands.json, default build/). Lists each long function and
# exits 1; exits 0 when there is none.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
max_lines=60
tidy=${CLANG_TIDY:-clang-tidy}
if ! command -v "$tidy" > /dev/null; then
  echo "check_functions: $tidy is not installed (packaging/packages-test.txt lists it)" >&2
  exit 2
fi
if [[ ! -f $build/compile_commands.json ]]; then
  echo "check_functions: no $build/compile_commands.json: configure the build first" >&2
  exit 2
fi

# Program code: a path below the top folder, not in a folder of tests, benchmarks,
# fuzz harnesses or builds.
not_program="^$top/(tests|bench|fuzz|examples|build[^/]*)/"
sources=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep "^$top/" | grep -Ev "$not_program" | grep -Fv "$build/" | sort -u)
if [[ -z $sources ]]; then
  echo "check_functions: $build/compile_commands.json names no program source" >&2
  exit 2
fi

config="{Checks: '-*,readability-function-size', CheckOptions: [{key: readability-function-size.LineThreshold, value: $max_lines}]}"
report=$(mktemp)
trap 'rm -f "$report"' EXIT
export tidy build config top
# One clang-tidy a file, in parallel; the warnings of headers come once a file that
# includes them, hence the sort -u.
printf '%s\n' "$sources" |
  xargs -r -n 1 -P "$(nproc)" sh -c \
    '"$tidy" -p "$build" --quiet --config="$config" --header-filter="^$top/" "$1" 2> /dev/null' _ |
  grep -E '^/.*: warning: function .* exceeds recommended size' |
  grep -Ev "$not_program" | sort -u > "$report" || true

if [[ -s $report ]]; then
  echo "Functions over $max_lines lines in program code:"
  sed -E "s|^$top/||; s|: warning: function (.*) exceeds recommended size/complexity thresholds.*| \1|" "$report"
  exit 1
fi
echo "check_functions: no function over $max_lines lines in $(wc -l <<< "$sources") program sources"
