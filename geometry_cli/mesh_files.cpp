#include "mesh_files.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/IO/polygon_soup_io.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "qx_mesh_file_check.h"

namespace qx::geometry {

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Polygon = std::vector<std::size_t>;

// The extension as CGAL's readers choose by it: after the last '.', in lower case.
std::string extensionOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// CGAL's OFF, PLY and STL readers size their arrays by the counts a file declares and trust its
// list lengths and indices, so those files are checked against their own size first. OFF and PLY
// are then parsed from the very bytes that were checked, not read again from the path. OBJ and
// GOCAD files declare no counts; their indices are checked after reading, before anything uses them.
bool readCheckedSoup(const std::string& path, std::vector<Point>& points, std::vector<Polygon>& polygons) {
  const std::string extension = extensionOf(path);
  if (extension == "stl") {
    std::string start;
    std::uint64_t size = 0;
    if (!qx::meshfile::readFileStart(path, qx::meshfile::kStlStartBytes, start, size) ||
        !qx::meshfile::isSafeStlFile(start, size)) {
      return false;
    }
  }
  if (extension != "off" && extension != "ply") return CGAL::IO::read_polygon_soup(path, points, polygons);

  std::string bytes;
  if (!qx::meshfile::readFileBytes(path, bytes)) return false;
  const bool safe = extension == "off" ? qx::meshfile::isSafeOffFile(bytes)
                                       : qx::meshfile::isSafePlyFile(bytes, qx::meshfile::PlyReader::Cgal);
  if (!safe) return false;
  std::istringstream in(bytes, std::ios::binary);
  std::string().swap(bytes);  // the stream holds its own copy
  if (extension == "off") return CGAL::IO::read_OFF(in, points, polygons);
  CGAL::IO::set_mode(in, CGAL::IO::BINARY);
  return CGAL::IO::read_PLY(in, points, polygons);
}

bool indicesAreInRange(const std::vector<Point>& points, const std::vector<Polygon>& polygons) {
  for (const Polygon& polygon : polygons)
    for (std::size_t index : polygon)
      if (index >= points.size()) return false;
  return true;
}

bool isTriangleSoup(const std::vector<Polygon>& polygons) {
  return std::all_of(polygons.begin(), polygons.end(), [](const Polygon& p) { return p.size() == 3; });
}

// Larger polygons go through a mesh so that each is triangulated within its own plane.
bool triangulate(std::vector<Point>& points, std::vector<Polygon>& polygons) {
  if (!PMP::is_polygon_soup_a_polygon_mesh(polygons)) return false;
  CGAL::Surface_mesh<Point> mesh;
  PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
  if (!PMP::triangulate_faces(mesh)) return false;
  points.assign(mesh.points().begin(), mesh.points().end());
  polygons.clear();
  for (const auto f : mesh.faces()) {
    Polygon triangle;
    for (const auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) triangle.push_back(v.idx());
    polygons.push_back(std::move(triangle));
  }
  return true;
}

}  // namespace

bool readMeshFile(const std::string& path, FlatMesh& mesh) {
  mesh = FlatMesh();
  std::vector<Point> points;
  std::vector<Polygon> polygons;
  if (!readCheckedSoup(path, points, polygons)) return false;
  // Before anything uses them: the soup test and the triangulation index arrays with them.
  if (!indicesAreInRange(points, polygons)) return false;
  if (!isTriangleSoup(polygons) && !triangulate(points, polygons)) return false;
  if (points.size() > std::numeric_limits<uint32_t>::max() / 3 ||
      polygons.size() > std::numeric_limits<uint32_t>::max() / 3) {
    return false;
  }

  FlatMesh read;
  read.points.reserve(3 * points.size());
  for (const Point& p : points) read.points.insert(read.points.end(), {p.x(), p.y(), p.z()});
  read.triangles.reserve(3 * polygons.size());
  for (const Polygon& triangle : polygons)
    for (std::size_t index : triangle) read.triangles.push_back(uint32_t(index));
  mesh = std::move(read);
  return true;
}

bool writeMeshFile(const std::string& path, const Mesh3Data& mesh) {
  std::vector<Point> points;
  points.reserve(mesh.pointN);
  for (std::size_t v = 0; v < mesh.pointN; ++v) {
    points.emplace_back(mesh.points[3 * v], mesh.points[3 * v + 1], mesh.points[3 * v + 2]);
  }
  std::vector<std::array<std::size_t, 3>> triangles;
  triangles.reserve(mesh.triangleN);
  for (std::size_t t = 0; t < mesh.triangleN; ++t) {
    triangles.push_back({mesh.triangles[3 * t], mesh.triangles[3 * t + 1], mesh.triangles[3 * t + 2]});
  }
  return CGAL::IO::write_polygon_soup(path, points, triangles, CGAL::parameters::stream_precision(17));
}

}  // namespace qx::geometry
