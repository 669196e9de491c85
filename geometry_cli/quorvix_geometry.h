#pragma once

#include "mesh3_data.h"
#include "qx_export.h"

extern "C" {

// out_mesh = mesh_a + mesh_b, quietly; the library's union of two under the name the host knows.
QX_EXPORT void combine_mesh(const Mesh3Data* mesh_a, const Mesh3Data* mesh_b, Mesh3Data* out_mesh);

}  // extern "C"
