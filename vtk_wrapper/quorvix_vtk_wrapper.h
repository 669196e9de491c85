#pragma once

// The exports of libquorvix-vtk-wrapper: plain C names, flat arrays in, caller buffers out.

#include "qx_export.h"

extern "C" {

}  // extern "C"
