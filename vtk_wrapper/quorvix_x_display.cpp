#include "quorvix_x_display.h"

// Xlib's macros (None, Bool, Status, ...) stay inside this file.
#include <X11/Xlib.h>

XDisplayConnection::XDisplayConnection() : display_(XOpenDisplay(nullptr)) {}

XDisplayConnection::~XDisplayConnection() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}
