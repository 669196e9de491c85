#pragma once

// The exports of libquorvix-vtk-wrapper: plain C names, flat arrays in, caller buffers out.

#include "qx_export.h"

extern "C" {

// --- Mesh files and self-tests ---

// --- Printing bed and plane cuts ---

// --- Editing ---

// --- Spline fit and nearest points ---

// --- Per-point features ---

}  // extern "C"
