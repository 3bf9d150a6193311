#!/bin/sh
# Runs a test program on a private 16-bit Xvfb (1024x768) with a real window
# manager, openbox, as a desktop has one. openbox gets a private HOME, so it
# reads and writes nothing of the user's.
set -u
servers_name=wm
. "$(dirname "$0")/../private_servers.sh"

start_xvfb 1024x768x16 plain
DISPLAY=$(display_of plain)
export DISPLAY
mkdir -p "$servers_dir/home"
HOME="$servers_dir/home" XDG_CONFIG_HOME="$servers_dir/home/.config" XDG_CACHE_HOME="$servers_dir/home/.cache" \
  openbox --sm-disable >"$servers_dir/openbox.log" 2>&1 &
server_started $!
# The window manager is up once it announces itself on the root window.
wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 300 openbox wm_announced
DM_X16_DISPLAY=$DISPLAY
export DM_X16_DISPLAY
"$@"
