/*
 * Wraps Xlib's previous error handler, dropping only BadWindow errors from SendEvent.
 */
#include "platform/sdl/i_x11.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler XlibHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return XlibHandler != nullptr ? XlibHandler(display, error) : 0;
}

}  // namespace

void GuardAgainstLateWakeups() {
  // Installing twice would make the saved handler OnXError itself, recursing.
  if (XlibHandler != nullptr) return;
  XlibHandler = XSetErrorHandler(OnXError);
}
