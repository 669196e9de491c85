#pragma once

#include <string>

#include "boolean_engine.h"
#include "mesh3_data.h"
#include "qx_export.h"

// Record to working mesh, as it is: no merging, repair, reorientation or validation. The mesh's
// earlier contents are replaced. A triangle the mesh cannot hold (it would make an edge or vertex
// non-manifold, or names a vertex that does not exist) is left out, so the mesh is open then.
QX_EXPORT void qxmesh_to_geomesh(const Mesh3Data& record, qx::geometry::WorkingMesh& mesh);

// Working mesh to record: coordinates rounded to the nearest doubles, new arrays (non-null even
// when empty) whose earlier addresses are overwritten without release. The record is written only
// once both arrays are filled.
QX_EXPORT void qxmesh_from_geomesh(const qx::geometry::WorkingMesh& mesh, Mesh3Data& record);

namespace qx::geometry {

// A result to a record as qxmesh_from_geomesh does it; a mesh that an operation built is numbered
// in the canonical order, so the same operands always give the same arrays. A mesh handed on
// unchanged keeps its order.
void resultToRecord(const WorkingMesh& mesh, bool builtByAnOperation, Mesh3Data& record);

// One line on standard output, ended with a newline and a flush: how every line is printed here.
void printLine(const std::string& text);

}  // namespace qx::geometry

extern "C" {

// out_mesh = mesh_a + mesh_b.
QX_EXPORT void geogram_combine_mesh(const Mesh3Data* mesh_a, const Mesh3Data* mesh_b, Mesh3Data* out_mesh,
                                    bool verbose);

// out_mesh = (mesh_a + mesh_b) + mesh_c, rounded once at the end.
QX_EXPORT void geogram_combine_mesh_v2(const Mesh3Data* mesh_a, const Mesh3Data* mesh_b, const Mesh3Data* mesh_c,
                                       Mesh3Data* out_mesh, bool verbose);

// out_mesh = mesh_a - mesh_b.
QX_EXPORT void geogram_subtract_mesh(const Mesh3Data* mesh_a, const Mesh3Data* mesh_b, Mesh3Data* out_mesh,
                                     bool verbose);

}  // extern "C"
