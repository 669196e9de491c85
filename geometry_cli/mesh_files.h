#pragma once

// Mesh files by extension (OBJ, OFF, PLY, STL in ASCII or binary; letter case ignored), as plain
// triangle arrays. Polygons with more than three corners are triangulated on reading.
#include <string>

#include "flat_mesh.h"
#include "mesh3_data.h"

namespace qx::geometry {

// False when the file cannot be read, no reader handles its extension or it holds no polygon
// mesh; `mesh` is then empty.
bool readMeshFile(const std::string& path, FlatMesh& mesh);

// Coordinates written with 17 significant digits in the text formats, so they read back exactly.
bool writeMeshFile(const std::string& path, const Mesh3Data& mesh);

}  // namespace qx::geometry
