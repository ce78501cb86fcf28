#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a scratch root
# and checks that what a user installs is complete and runs:
#   metadata (dpkg-deb -I), the files (programs, launcher, desktop entries,
#   icons, examples), the libraries the programs need, a scripted Tealwave and
#   Zephran session run from the unpacked programs on the unpacked examples,
#   and the launcher starting the real window programs (offscreen) in a fresh
#   working directory made from the examples.
# Nothing is installed into the system; everything happens below a scratch
# directory that is removed at the end.
#
# usage: deb_test.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
  echo "usage: $0 BUILD_DIR (a configured and built tree with CPackConfig.cmake)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/deb_test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

need_file() {
  [ -f "$root/$1" ] || fail "missing $1"
}

# --- build the package into the scratch directory (the build tree stays clean)
cpack --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
}
debs=("$scratch"/pkg/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: expected one .deb, found: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# --- metadata
field() { dpkg-deb -f "$deb" "$1"; }
dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I cannot read the package"
[ "$(field Package)" = tealwave-zephran ] || fail "Package is '$(field Package)'"
[ -n "$(field Version)" ] || fail "no Version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture is '$(field Architecture)'"
case "$(field Maintainer)" in
  *"<"*"@invalid>") ;;
  *) fail "Maintainer '$(field Maintainer)' is not the placeholder address" ;;
esac
depends=$(field Depends)
has_dependency() {
  # $1 must appear as a whole package name in Depends.
  printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -qx "$1"
}
for dep in fonts-liberation libc6 libstdc++6; do
  has_dependency "$dep" || fail "Depends lacks $dep: $depends"
done
[ -n "$(field Description)" ] || fail "no Description"

# Every path of the package lies below /usr.
if dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -vx '\./' | grep -q .; then
  fail "files outside /usr: $(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/')"
fi

# --- contents
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for program in tealwave zephran session tealwave-cut zephran-check tealwave-zephran; do
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program missing or not executable"
done
share="usr/share"
examples="$root/$share/tealwave-zephran/examples"
for app in tealwave zephran; do
  desktop="$share/applications/$app.desktop"
  need_file "$desktop"
  need_file "$share/icons/hicolor/scalable/apps/$app.svg"
  [ -f "$root/$desktop" ] || continue
  exec_word=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/$desktop")
  [ -x "$root/usr/bin/$exec_word" ] || fail "$desktop: Exec '$exec_word' is not in usr/bin"
  icon=$(sed -n 's/^Icon=//p' "$root/$desktop")
  [ -f "$root/$share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "$desktop: no icon file for Icon '$icon'"
  grep -qx 'Terminal=false' "$root/$desktop" || fail "$desktop: Terminal is not false"
  grep -qx 'Categories=Education;Science;' "$root/$desktop" ||
    fail "$desktop: Categories is not Education;Science;"
  grep -q '^<svg' "$root/$share/icons/hicolor/scalable/apps/$app.svg" ||
    fail "$app.svg is not an SVG image"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/$desktop" || fail "desktop-file-validate $desktop"
  fi
done
need_file "$share/doc/tealwave-zephran/README.md"
need_file "$share/tealwave-zephran/examples/frequencies.lst"
need_file "$share/tealwave-zephran/examples/data/quake.sig"
resp_count=$(find "$examples/RESPfiles" -maxdepth 1 -name 'RESP.*' -type f 2>/dev/null | wc -l)
[ "$resp_count" -ge 1 ] || fail "no RESP files among the examples"
sig_count=$(find "$examples/data" -maxdepth 1 -name '*.sig' -type f 2>/dev/null | wc -l)
[ "$sig_count" -ge 1 ] || fail "no signals among the examples"
leftovers=$(find "$examples" \( -name '*.OUT' -o -name response.lst -o -name '*.png' \) 2>/dev/null)
[ -z "$leftovers" ] || fail "program output among the installed examples: $leftovers"

# Every library the programs need is found on this system.
for program in tealwave zephran session tealwave-cut zephran-check; do
  missing=$(ldd "$root/usr/bin/$program" 2>&1 | grep 'not found' || true)
  [ -z "$missing" ] || fail "$program: $missing"
  # A program linked against Qt Widgets must depend on its package.
  if readelf -d "$root/usr/bin/$program" | grep -q 'NEEDED.*libQt6Widgets'; then
    has_dependency libqt6widgets6 || fail "$program uses Qt Widgets, Depends lacks libqt6widgets6"
  fi
done

# --- a scripted Tealwave session from the package: start screen, the first
# signal from the examples, a click to continue, the end panel.
export QT_QPA_PLATFORM=offscreen
cat >"$scratch/tealwave.script" <<'EOF'
click 500 300
file data/quake.sig
click 500 300
click 900 700
EOF
status=0
"$root/usr/bin/session" tealwave "$scratch/tealwave.script" --dir "$examples" \
  >"$scratch/tealwave.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "session tealwave exited with $status: $(tail -n 3 "$scratch/tealwave.out")"
grep -q '^open_window ' "$scratch/tealwave.out" || fail "session tealwave: no open_window"
grep -q "^select_file .* -> \".*/examples/data/quake.sig\"" "$scratch/tealwave.out" ||
  fail "session tealwave: the example signal was not selected"
grep -qx 'end_program' "$scratch/tealwave.out" || fail "session tealwave: no end_program"

# --- tealwave-cut from the package on the example recording: a signal file
# of 256 numbers followed by its lines of text.
mkdir -p "$scratch/cut/data"
status=0
(cd "$scratch/cut" && XDG_CACHE_HOME=$scratch/cache "$root/usr/bin/tealwave-cut" "$examples/recordings/seism.sac" --step 2) \
  >"$scratch/cut.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "tealwave-cut exited with $status: $(tail -n 3 "$scratch/cut.out")"
[ "$(head -n 256 "$scratch/cut/data/seism.sig" 2>/dev/null | grep -cE '^-?[0-9]')" -eq 256 ] ||
  fail "tealwave-cut: data/seism.sig does not start with 256 numbers"
grep -qx 'from seism.sac (SAC)' "$scratch/cut/data/seism.sig" || fail "tealwave-cut: no source line"

# --- a scripted Zephran session on the example whose A0 is 2 % off, in a copy
# of the examples (it writes response.lst into its working directory).
cp -r "$examples" "$scratch/work"
cat >"$scratch/zephran.script" <<'EOF'
file RESPfiles/RESP.XX.CMG3T..BHZ
type
type
type s
type
type
type
EOF
status=0
"$root/usr/bin/session" zephran "$scratch/zephran.script" --dir "$scratch/work" --console \
  >"$scratch/zephran.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "session zephran exited with $status: $(tail -n 3 "$scratch/zephran.out")"
grep -q 'the normalized response at 1 Hz is  1.02' "$scratch/zephran.out" ||
  fail "session zephran: the A0 check of RESP.XX.CMG3T..BHZ does not show 1.02"
[ -s "$scratch/work/response.lst" ] || fail "session zephran: no response.lst written"

# --- the metadata check on the example inventories: errors found (status 1).
status=0
"$root/usr/bin/zephran-check" "$examples/stationxml" >"$scratch/check.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "zephran-check on the examples exited with $status: $(tail -n 3 "$scratch/check.out")"
grep -q '^[0-9]* channel epochs read, [1-9][0-9]* with errors' "$scratch/check.out" ||
  fail "zephran-check: no summary line with errors: $(tail -n 1 "$scratch/check.out")"

# --- the launcher of the desktop entries: a fresh home gets ~/seismo as a
# copy of the examples, and the real window programs start there and keep
# running (waiting for the user) until stopped.
for program in tealwave zephran; do
  home="$scratch/home-$program"
  mkdir -p "$home"
  status=0
  HOME=$home timeout -k 2 3 "$root/usr/bin/tealwave-zephran" "$program" \
    >"$scratch/launch-$program.out" 2>&1 || status=$?
  [ "$status" -eq 124 ] ||
    fail "$program from the launcher ended with $status: $(tail -n 3 "$scratch/launch-$program.out")"
  [ -f "$home/seismo/data/quake.sig" ] && [ -f "$home/seismo/frequencies.lst" ] ||
    fail "the launcher did not make ~/seismo from the examples"
done
status=0
"$root/usr/bin/tealwave-zephran" nosuchprogram >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "the launcher accepted an unknown program (status $status)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package installs and runs: all checks passed"
