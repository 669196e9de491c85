/*
 * Turns a FlatMesh into the text or bytes of an OFF, OBJ, PLY or STL file, and reads OFF files
 * back for measuring. The format functions only build strings, which writeText puts on disk
 * unchanged. OFF, OBJ and PLY keep the shared vertices and their indices, while both STL forms
 * repeat the coordinates for each triangle. Text output uses 17 significant digits, enough for a
 * double to be read back exactly.
 */
#pragma once

// Mesh files written and read by hand, independent of the program's own readers and writers.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "mesh_measures.h"
#include "flat_mesh.h"
#include "sample_meshes.h"

namespace qx::test {

using geometry::FlatMesh;

// Binary mode keeps line ends and STL bytes as given, with no newline translation.
inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Follows two index steps: for t = 1 and k = 2 it reads triangles[5], and if that holds 7, the
// coordinates start at points[21].
inline std::string corner(const FlatMesh& m, std::size_t t, int k, const char* separator = " ") {
  const double* p = &m.points[3 * m.triangles[3 * t + k]];
  std::ostringstream s;
  s.precision(17);
  s << p[0] << separator << p[1] << separator << p[2];
  return s.str();
}

inline std::string offText(const FlatMesh& m) {
  std::ostringstream s;
  s.precision(17);
  s << "OFF\n" << m.pointCount() << ' ' << m.triangleCount() << " 0\n";
  for (std::size_t i = 0; i < m.points.size(); i += 3) s << m.points[i] << ' ' << m.points[i + 1] << ' ' << m.points[i + 2] << '\n';
  for (std::size_t i = 0; i < m.triangles.size(); i += 3)
    s << "3 " << m.triangles[i] << ' ' << m.triangles[i + 1] << ' ' << m.triangles[i + 2] << '\n';
  return s.str();
}

inline std::string objText(const FlatMesh& m) {
  std::ostringstream s;
  s.precision(17);
  for (std::size_t i = 0; i < m.points.size(); i += 3) s << "v " << m.points[i] << ' ' << m.points[i + 1] << ' ' << m.points[i + 2] << '\n';
  // OBJ counts vertices from 1, so triangle (0, 1, 2) is written as "f 1 2 3".
  for (std::size_t i = 0; i < m.triangles.size(); i += 3)
    s << "f " << m.triangles[i] + 1 << ' ' << m.triangles[i + 1] + 1 << ' ' << m.triangles[i + 2] + 1 << '\n';
  return s.str();
}

inline std::string plyText(const FlatMesh& m) {
  std::ostringstream s;
  s.precision(17);
  s << "ply\nformat ascii 1.0\nelement vertex " << m.pointCount()
    << "\nproperty double x\nproperty double y\nproperty double z\nelement face " << m.triangleCount()
    << "\nproperty list uchar int vertex_indices\nend_header\n";
  for (std::size_t i = 0; i < m.points.size(); i += 3) s << m.points[i] << ' ' << m.points[i + 1] << ' ' << m.points[i + 2] << '\n';
  for (std::size_t i = 0; i < m.triangles.size(); i += 3)
    s << "3 " << m.triangles[i] << ' ' << m.triangles[i + 1] << ' ' << m.triangles[i + 2] << '\n';
  return s.str();
}

// A mesh of 12 triangles gives 36 vertex lines whatever its vertex count, so a reader must merge
// equal points to get a connected surface back.
inline std::string asciiStlText(const FlatMesh& m) {
  std::string s = "solid fixture\n";
  for (std::size_t t = 0; t < m.triangleCount(); ++t) {
    s += "facet normal 0 0 0\nouter loop\n";
    for (int k = 0; k < 3; ++k) s += "vertex " + corner(m, t, k) + "\n";
    s += "endloop\nendfacet\n";
  }
  return s + "endsolid fixture\n";
}

// Coordinates as 32-bit floats, exact for the fixtures' binary fractions.
inline std::string binaryStlBytes(const FlatMesh& m) {
  // The 80-byte header is filled with 'x' so that it does not begin with "solid", the word that
  // opens an ASCII STL. With the 4-byte count and 50 bytes per triangle, 12 triangles take 684
  // bytes.
  std::string bytes(80, 'x');
  auto append = [&bytes](const void* data, std::size_t size) { bytes.append(static_cast<const char*>(data), size); };
  const uint32_t count = m.triangleCount();
  append(&count, 4);
  for (std::size_t t = 0; t < count; ++t) {
    const float normal[3] = {0, 0, 0};
    append(normal, sizeof normal);
    for (int k = 0; k < 3; ++k) {
      const double* p = &m.points[3 * m.triangles[3 * t + k]];
      const float xyz[3] = {float(p[0]), float(p[1]), float(p[2])};
      append(xyz, sizeof xyz);
    }
    const uint16_t attributes = 0;
    append(&attributes, 2);
  }
  return bytes;
}

// Reads an OFF file of triangles (as the program writes them); false when it is not one.
inline bool readOff(const std::string& path, FlatMesh& mesh) {
  std::ifstream in(path);
  std::string magic;
  std::size_t points = 0, faces = 0, edges = 0;
  if (!(in >> magic >> points >> faces >> edges) || magic != "OFF") return false;
  // From here on a false result can leave the mesh partly filled; before this line the caller's
  // mesh is unchanged.
  mesh = FlatMesh();
  mesh.points.resize(3 * points);
  for (double& c : mesh.points) in >> c;
  for (std::size_t f = 0; f < faces; ++f) {
    std::size_t n = 0;
    in >> n;
    // A failed read leaves n at 0, so a file cut short before a face also ends here.
    if (n != 3) return false;
    for (int k = 0; k < 3; ++k) {
      uint32_t index = 0;
      in >> index;
      mesh.triangles.push_back(index);
    }
  }
  // A failed read of a coordinate or index leaves the stream failed, so this one test covers the
  // loops above. Reaching the end of the file right after the last number is not a failure.
  return bool(in);
}

}  // namespace qx::test
