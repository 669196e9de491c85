#pragma once

// One connection to the X server named by DISPLAY, closed when the object goes. VTK's X interactor
// ends the process with a segmentation fault when it has no display to open, so a window is only
// made once this connection exists, and VTK is handed this same connection: closing a probe
// connection first would let a server that resets on its last client refuse VTK's own.
class XDisplayConnection {
 public:
  XDisplayConnection();
  ~XDisplayConnection();
  XDisplayConnection(const XDisplayConnection&) = delete;
  XDisplayConnection& operator=(const XDisplayConnection&) = delete;

  // The Xlib Display, or null when no X server could be reached.
  void* display() const { return display_; }

 private:
  void* display_;
};
