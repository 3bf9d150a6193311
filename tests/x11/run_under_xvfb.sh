#!/bin/sh
# Runs a test program under private X servers without a window manager:
# DISPLAY (also DM_X16_DISPLAY) at 1024x768, 16 bits, DM_X24_DISPLAY at
# 1024x768, 24 bits, DM_X15_DISPLAY at 1024x768, 15 bits (5-5-5), and
# DM_XWIDE_DISPLAY at 1280x1024, 24 bits (no whole multiple of 512x384).
set -u
servers_name=x11
. "$(dirname "$0")/../private_servers.sh"

start_xvfb 1024x768x16 d16
start_xvfb 1024x768x24 d24
start_xvfb 1024x768x15 d15
start_xvfb 1280x1024x24 dwide
DISPLAY=$(display_of d16)
DM_X24_DISPLAY=$(display_of d24)
DM_X15_DISPLAY=$(display_of d15)
DM_XWIDE_DISPLAY=$(display_of dwide)
DM_X16_DISPLAY=$DISPLAY
export DISPLAY DM_X16_DISPLAY DM_X24_DISPLAY DM_X15_DISPLAY DM_XWIDE_DISPLAY
"$@"
