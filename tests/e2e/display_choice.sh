#!/bin/bash
# display_choice.sh: TZ_E2E_DISPLAY chooses the display number the tests' X
# server starts from (the first free one from it), and one that is not a
# number is refused.
here=$(dirname "$0")
if [[ -z ${E2E_IN_XVFB:-} && -z ${E2E_DISPLAY_CHOSEN:-} ]]; then
  export E2E_DISPLAY_CHOSEN=1
  if TZ_E2E_DISPLAY=nine timeout 20 bash "$here/display_choice.sh" > /dev/null 2>&1; then
    echo "FAIL: TZ_E2E_DISPLAY=nine was taken"
    exit 1
  fi
  export TZ_E2E_DISPLAY=$((900 + RANDOM % 50))
fi
source "$here/lib.sh"
e2e_enter_display "$@"
number=${DISPLAY#:}
number=${number%%.*}
if ((number < TZ_E2E_DISPLAY || number >= TZ_E2E_DISPLAY + 50)); then
  echo "FAIL: the X server has display $DISPLAY, not the first free one from :$TZ_E2E_DISPLAY"
  exit 1
fi
echo "display $DISPLAY from TZ_E2E_DISPLAY=$TZ_E2E_DISPLAY"
