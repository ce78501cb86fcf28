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

# One source through clang-tidy: a line "FILE:LINE NAME (N lines)" for each long
# function, printed at once so that parallel runs do not mix their output; a source
# clang-tidy cannot compile is named too, so that it does not pass unread.
long_functions_of() {
  local out
  if ! out=$("$tidy" -p "$build" --quiet --config="$config" --header-filter="^$top/" "$1" 2> /dev/null); then
    echo "${1#"$top"/}: clang-tidy could not compile it: run $tidy -p $build $1"
  fi
  awk -v top="$top/" '
    /: warning: function .* exceeds recommended size/ {
      place = $1; sub(/:[0-9]+:$/, "", place); sub("^" top, "", place)
      name = $0; sub(/^.*warning: function /, "", name); sub(/ exceeds.*$/, "", name)
      next
    }
    /: note: [0-9]+ lines including/ && place != "" {
      n = $0; sub(/^.*note: /, "", n); sub(/ lines.*$/, "", n)
      lines = lines place " " name " (" n " lines)\n"; place = ""
    }
    END { printf "%s", lines }' <<< "$out"
}
export -f long_functions_of
export tidy build config top
# The warnings of a header come once a file that includes it, hence the sort -u.
printf '%s\n' "$sources" |
  xargs -r -n 1 -P "$(nproc)" bash -c 'long_functions_of "$1"' _ |
  grep -Ev "^(tests|bench|fuzz|examples|build[^/]*)/" | sort -u > "$report" || true

if [[ -s $report ]]; then
  echo "Functions over $max_lines lines in program code:"
  cat "$report"
  exit 1
fi
echo "check_functions: no function over $max_lines lines in $(wc -l <<< "$sources") program sources"
