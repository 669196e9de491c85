#include "quorvix_x_display.h"

// Xlib's macros (None, Bool, Status, ...) stay inside this file.
#include <X11/Xlib.h>

bool XDisplayReachable() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}
