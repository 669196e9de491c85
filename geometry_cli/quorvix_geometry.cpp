/*
 * Forwards the host's union call to the library's, with reporting off.
 */
#include "quorvix_geometry.h"

#include "geogram_util.h"

extern "C" void combine_mesh(const Mesh3Data* mesh_a, const Mesh3Data* mesh_b, Mesh3Data* out_mesh) {
  geogram_combine_mesh(mesh_a, mesh_b, out_mesh, false);
}
