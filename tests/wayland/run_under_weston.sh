#!/bin/sh
# Runs a test program beside private Wayland compositors (Debian's weston),
# each on a socket of its own in a private 0700 XDG_RUNTIME_DIR:
# - DM_WAYLAND: weston's X11 backend (pixman renderer), one 1024x768
#   output at scale 1, nested in a private 24-bit Xvfb (DM_WAYLAND_X11);
# - DM_WAYLAND_SCALED: the same at scale 2 (512x384 logical, 1024x768
#   pixels), in an Xvfb of its own (DM_WAYLAND_SCALED_X11);
# - DM_WAYLAND_SEATLESS: weston's headless backend, which offers no seat.
# Each Xvfb picks a free display number (-displayfd); every server is
# stopped by its process id at the end, whatever the test's outcome.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/dm-wayland.XXXXXX")
chmod 700 "$dir"
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null; done
  for p in $pids; do wait "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

wait_for() {  # file, what
  i=0
  while [ ! -e "$1" ]; do
    i=$((i + 1))
    if [ $i -gt 400 ]; then echo "$2 did not start" >&2; cat "$dir"/*.log >&2; exit 1; fi
    sleep 0.05
  done
}

start_xvfb() {  # name
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$dir/$1.display" >"$dir/$1.xvfb.log" 2>&1 &
  pids="$pids $!"
  i=0
  while [ ! -s "$dir/$1.display" ]; do
    i=$((i + 1))
    if [ $i -gt 200 ]; then echo "Xvfb did not start" >&2; cat "$dir/$1.xvfb.log" >&2; exit 1; fi
    sleep 0.05
  done
}

socket() { echo "dm-weston-$$-$1"; }

start_weston() {  # name, weston options...
  name=$1
  shift
  XDG_RUNTIME_DIR="$dir" weston --socket="$(socket "$name")" --idle-time=0 "$@" >"$dir/$name.log" 2>&1 &
  pids="$pids $!"
  wait_for "$dir/$(socket "$name")" "weston ($name)"
}

start_xvfb plain
start_xvfb scaled
DM_WAYLAND_X11=":$(tr -d '\n' <"$dir/plain.display")"
DM_WAYLAND_SCALED_X11=":$(tr -d '\n' <"$dir/scaled.display")"
DISPLAY=$DM_WAYLAND_X11 start_weston plain --backend=x11-backend.so --use-pixman --width=1024 --height=768
DISPLAY=$DM_WAYLAND_SCALED_X11 start_weston scaled --backend=x11-backend.so --use-pixman --width=512 --height=384 --scale=2
start_weston seatless --backend=headless-backend.so
XDG_RUNTIME_DIR=$dir
DM_WAYLAND=$(socket plain)
DM_WAYLAND_SCALED=$(socket scaled)
DM_WAYLAND_SEATLESS=$(socket seatless)
export XDG_RUNTIME_DIR DM_WAYLAND DM_WAYLAND_X11 DM_WAYLAND_SCALED DM_WAYLAND_SCALED_X11 DM_WAYLAND_SEATLESS
unset DISPLAY WAYLAND_DISPLAY
# As for the X11 tests: the GL driver keeps allocations past its unloading.
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export ASAN_OPTIONS
"$@"
