# Sourced by the measuring scripts: starts a private Xvfb at 1024x768 with
# 16-bit colour (the show needs a 16-bit desktop for its window), exports
# DISPLAY, and stops the server when the script exits, as the tests do;
# measure_tmp is a private folder removed at the end.
servers_name=measure
. "$here/../../tests/private_servers.sh"
measure_tmp=$servers_dir
start_xvfb 1024x768x16 plain
DISPLAY=$(display_of plain)
export DISPLAY
# Music goes to SDL's dummy audio driver: decoded and timed as on a sound
# card, without one.
export SDL_AUDIODRIVER=dummy
