#!/bin/sh
# Runs a test program beside private Wayland compositors (Debian's weston),
# each on a socket of its own in the private 0700 XDG_RUNTIME_DIR:
# - DM_WAYLAND: weston's X11 backend (pixman renderer), one 1024x768
#   output at scale 1, nested in a private 24-bit Xvfb (DM_WAYLAND_X11);
# - DM_WAYLAND_SCALED: the same at scale 2 (512x384 logical, 1024x768
#   pixels), in an Xvfb of its own (DM_WAYLAND_SCALED_X11);
# - DM_WAYLAND_SEATLESS: weston's headless backend, which offers no seat.
set -u
servers_name=wayland
. "$(dirname "$0")/../private_servers.sh"

socket() { echo "dm-weston-$$-$1"; }

start_weston() {  # name, weston options...
  name=$1
  shift
  XDG_RUNTIME_DIR="$servers_dir" weston --socket="$(socket "$name")" --idle-time=0 "$@" >"$servers_dir/$name.log" 2>&1 &
  server_started $!
  wait_until 400 "weston ($name)" test -e "$servers_dir/$(socket "$name")"
}

start_xvfb 1024x768x24 plain
start_xvfb 1024x768x24 scaled
DM_WAYLAND_X11=$(display_of plain)
DM_WAYLAND_SCALED_X11=$(display_of scaled)
DISPLAY=$DM_WAYLAND_X11 start_weston plain --backend=x11-backend.so --use-pixman --width=1024 --height=768
DISPLAY=$DM_WAYLAND_SCALED_X11 start_weston scaled --backend=x11-backend.so --use-pixman --width=512 --height=384 --scale=2
start_weston seatless --backend=headless-backend.so
XDG_RUNTIME_DIR=$servers_dir
DM_WAYLAND=$(socket plain)
DM_WAYLAND_SCALED=$(socket scaled)
DM_WAYLAND_SEATLESS=$(socket seatless)
export XDG_RUNTIME_DIR DM_WAYLAND DM_WAYLAND_X11 DM_WAYLAND_SCALED DM_WAYLAND_SCALED_X11 DM_WAYLAND_SEATLESS
unset DISPLAY WAYLAND_DISPLAY
"$@"
