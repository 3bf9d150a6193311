#!/bin/sh
# Runs a test program on a private 16-bit Xvfb (1024x768) with a real window
# manager, openbox, as a desktop has one. The server picks a free display
# number itself (-displayfd); openbox gets a private HOME, so it reads and
# writes nothing of the user's. Both are stopped by their process ids at
# the end, whatever the test's outcome.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/dm-wm.XXXXXX")
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null; done
  for p in $pids; do wait "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 3 -screen 0 1024x768x16 -noreset -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
pids="$pids $!"
i=0
while [ ! -s "$dir/display" ]; do
  i=$((i + 1))
  if [ $i -gt 200 ]; then echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; fi
  sleep 0.05
done
DISPLAY=":$(tr -d '\n' <"$dir/display")"
export DISPLAY
mkdir -p "$dir/home"
HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_CACHE_HOME="$dir/home/.cache" \
  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
pids="$pids $!"
# The window manager is up once it announces itself on the root window.
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  i=$((i + 1))
  if [ $i -gt 300 ]; then echo "openbox did not start" >&2; cat "$dir/openbox.log" >&2; exit 1; fi
  sleep 0.05
done
DM_X16_DISPLAY=$DISPLAY
export DM_X16_DISPLAY
# As for the X11 tests: libraries that SDL loads (the GL driver, D-Bus)
# keep allocations past their unloading; leak checking of our own code is
# done by the headless suites.
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export ASAN_OPTIONS
"$@"
