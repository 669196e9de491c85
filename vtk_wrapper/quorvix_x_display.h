#pragma once

// True when an X server can be reached through DISPLAY. VTK's X interactor ends the process with a
// segmentation fault when it has no display to open, so a window is only made after this says yes.
bool XDisplayReachable();
