#!/usr/bin/env bash
# The check of the built page (check_page.py) passes on what was built and
# refuses each fault it is there for, in a copy of the served files:
#   tests/web/check_page_test.sh WEB_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web=$1
check="$here/check_page.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$web" || { echo "FAIL: the built page does not pass its check"; exit 1; }

failures=0
# expect_refused NAME MESSAGE EDIT...: the copy edited by EDIT fails with MESSAGE.
expect_refused() {
  local name=$1 message=$2
  shift 2
  rm -rf "$work/web"
  cp -r "$web" "$work/web"
  (cd "$work/web" && "$@")
  if "$check" "$work/web" 2> "$work/out"; then
    echo "FAIL: $name: passed the check"
    failures=$((failures + 1))
  elif ! grep -qF -- "$message" "$work/out"; then
    echo "FAIL: $name: refused, but not for \"$message\":"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}

single=tealwave-zephran.html
expect_refused "a file missing" "page.js: missing or empty" rm page.js
expect_refused "program.html naming a file not built" 'names a file not built' \
  sed -i 's|src="page.js"|src="pages.js"|' program.html
expect_refused "an image from outside" 'refers outside the file' \
  sed -i 's|<body>|<body><img src="logo.png">|' "$single"
expect_refused "a style sheet from outside" 'refers outside the file' \
  sed -i 's|</head>|<link rel="stylesheet" href="page.css"></head>|' "$single"
expect_refused "a style's url()" "its style refers to 'fonts/sans.woff'" \
  sed -i 's|</style>|@font-face { src: url(fonts/sans.woff); }</style>|' "$single"
expect_refused "a script from the server" 'refers outside the file' \
  sed -i 's|</body>|<script src="tealwave-zephran.js"></script></body>|' "$single"
expect_refused "another WebAssembly" 'its WebAssembly is not the served' \
  sh -c 'printf "\0" >> tealwave-zephran.wasm'
expect_refused "an older page script" 'its script tz-page is not the served page.js' \
  sh -c 'echo "// changed" >> page.js'

[ "$failures" = 0 ] || exit 1
echo "check_page: passes the built page and refuses each fault"
