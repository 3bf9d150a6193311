// X11 matters that SDL leaves to the program.
#pragma once

// Installs the program's X error handler; called before SDL opens its X
// connections, so that SDL's own handler passes errors on to it.
//
// SDL wakes its waiting event loop by sending an event to the program's
// window over a second X connection. When the window is destroyed on the
// first connection just then (the show closed right after a key or the
// close box), the X server may see the destruction first and answer the
// late event with BadWindow. Xlib's default handler would end the process
// with exit code 1 for it; the handler ignores exactly that error (an event
// sent to a window that is gone) and leaves every other one to Xlib.
void GuardAgainstLateWakeups();
