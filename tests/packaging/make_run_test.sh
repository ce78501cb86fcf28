#!/usr/bin/env bash
# make run and make run-zephran build the programs and tools only: each build
# step they take names its targets, and those are programs, never the tests,
# fuzzers or benchmarks (which would double the build of a user who only
# wants to run them).
#   make_run_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source=$1 build=$2
programs=" tealwave zephran session tealwave-cut zephran-check "
for goal in run run-zephran; do
  steps=$(make -s -n -C "$source" "$goal" BUILD_DIR="$build" 2> /dev/null | grep -E '^cmake --build ')
  if [[ -z $steps ]]; then
    echo "FAIL: make $goal takes no build step"
    exit 1
  fi
  while read -r step; do
    if [[ $step != *" --target "* ]]; then
      echo "FAIL: make $goal builds everything: $step"
      exit 1
    fi
    for target in ${step##* --target }; do
      if [[ $programs != *" $target "* ]]; then
        echo "FAIL: make $goal builds $target"
        exit 1
      fi
    done
  done <<< "$steps"
done
echo "make run and make run-zephran build the programs only"
