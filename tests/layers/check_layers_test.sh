#!/usr/bin/env bash
# tools/check_layers.sh on small trees made here: a clean tree passes, and each wrong
# include (angle or quoted, relative or from the top) fails with its file and line.
#   tests/layers/check_layers_test.sh CHECK_LAYERS_SCRIPT
set -euo pipefail
script=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tz-check-layers-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0

# A tree with every layer, each file including only what it may.
make_tree() {
  local t=$1
  mkdir -p "$t"/{base,platform/qt,tealwave/dsp,tealwave/panels,tealwave/shell,zephran,metadata}
  echo '#include <variant>' > "$t/base/result.h"
  echo '#include <vector>' > "$t/tealwave/dsp/signal.h"
  printf '#include "signal.h"\n#include <tealwave/dsp/signal.h>\n' > "$t/tealwave/dsp/transform.cpp"
  printf '#include "tealwave/dsp/signal.h"\n#include "platform/platform.h"\n' > "$t/tealwave/state.h"
  echo '#include "../state.h"' > "$t/tealwave/panels/panels.cpp"
  echo '#include "tealwave/panels/panels.h"' > "$t/tealwave/shell/program.cpp"
  echo '#include <string>' > "$t/platform/platform.h"
  echo '#include <QWidget>' > "$t/platform/qt/window.cpp"
  printf '#include "platform/platform.h"\n#include "metadata/stationxml.h"\n' > "$t/zephran/graph.cpp"
  echo '#include <expat.h>' > "$t/metadata/stationxml.h"
}

# expect NAME FILE LINE STATUS [PATTERN]: the script on a fresh tree with LINE added to
# FILE exits with STATUS, and its output names FILE (PATTERN: what else it must say).
expect() {
  local name=$1 file=$2 line=$3 status=$4 pattern=${5:-} t=$scratch/$1 out got=0
  make_tree "$t"
  [[ -n $line ]] && echo "$line" >> "$t/$file"
  out=$("$script" "$t" 2>&1) || got=$?
  if [[ $got != "$status" ]] || { [[ $status != 0 ]] && ! grep -qF "$file:" <<< "$out"; } ||
    { [[ -n $pattern ]] && ! grep -qF -- "$pattern" <<< "$out"; }; then
    echo "FAIL $name: status $got (expected $status)"
    sed 's/^/  /' <<< "$out"
    failed=1
  else
    echo "ok   $name"
  fi
}

expect clean-tree "" "" 0 "every include looks down"
expect dsp-angle-state tealwave/dsp/transform.cpp '#include <tealwave/state.h>' 1 "tealwave/state.h"
expect dsp-quoted-platform tealwave/dsp/signal.h '#include "platform/platform.h"' 1
expect dsp-relative-state tealwave/dsp/transform.cpp '#include "../state.h"' 1 "tealwave/state.h"
expect metadata-quoted-platform metadata/stationxml.h '#include "platform/platform.h"' 1 \
  "platform/platform.h"
expect metadata-angle-program metadata/stationxml.h '#include <zephran/record.h>' 1
expect zephran-lower-qt zephran/graph.cpp '#include <qstring.h>' 1 "qstring.h"
expect zephran-upper-qt zephran/graph.cpp '#include <QtCore/QString>' 1
expect zephran-tealwave zephran/graph.cpp '#include "tealwave/state.h"' 1
expect panels-shell tealwave/panels/panels.cpp '#include <tealwave/shell/program.h>' 1
expect state-panels tealwave/state.h '#include "tealwave/panels/panels.h"' 1
expect base-platform base/result.h '#include "platform/platform.h"' 1
exit $failed
