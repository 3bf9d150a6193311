// Wayland matters that SDL leaves to the program.
#pragma once
#include <string>

enum class TWaylandSeat : unsigned char { NoCompositor, NoSeat, Present };

// Asks the compositor that WAYLAND_DISPLAY names whether it offers a seat
// (keyboard and pointer). SDL 2.26 takes one for granted while it starts
// and crashes on a compositor without any (weston's headless backend, or
// a compositor on a machine with no input device).
TWaylandSeat FindWaylandSeat();
