/*
 * Runs unions and differences on plain mesh records. Each C entry point hands its named records to
 * runChain, which copies them into exact working meshes, lets runBooleanChain combine them from
 * left to right and writes the output record at the end. Coordinates stay exact until that last
 * conversion, where each is rounded to a double. Arrays are filled completely before a record is
 * changed, so a failure during conversion leaves the record's earlier contents in place.
 */
#include "geogram_util.h"

#include <cmath>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "canonical_order.h"
#include "qx_boundary_guard.h"

using qx::geometry::BooleanOperation;
using qx::geometry::WorkingMesh;

namespace {

// 3 * count must fit the record's unsigned 32-bit arithmetic.
constexpr uint32_t kMaxRecordCount = std::numeric_limits<uint32_t>::max() / 3;

// "name(a,b,c) (d,e,f) ... " in the stream's default format (six significant digits for
// coordinates), whatever the host did to std::cout.
template <typename Value>
std::string tripleLine(const char* name, const Value* values, uint32_t count) {
  std::ostringstream line;
  // A new stream takes the global locale, which could write 1.5 as "1,5" or group the digits of an
  // index, and the commas between values would become ambiguous.
  line.imbue(std::locale::classic());
  line << name;
  for (std::size_t i = 0; i < count; ++i) {
    line << '(' << values[3 * i] << ',' << values[3 * i + 1] << ',' << values[3 * i + 2] << ") ";
  }
  return line.str();
}

// Nearest double to an exact coordinate. Input coordinates and most others are doubles already;
// only constructed points need their exact value.
double roundedCoordinate(const WorkingMesh::Point& point, int axis) {
  const CGAL::Interval_nt<false> approx = CGAL::approx(point).cartesian(axis);
  // An interval of zero width already is the value, which avoids the costly exact evaluation
  // below.
  if (approx.inf() == approx.sup()) return approx.inf();
  const auto& exactValue = CGAL::exact(point).cartesian(axis);
  const std::pair<double, double> bounds = CGAL::to_interval(exactValue);
  if (bounds.first == bounds.second) return bounds.first;
  // The midpoint test below needs two neighbouring doubles; for wider bounds the library's own
  // conversion has to do.
  if (std::nextafter(bounds.first, bounds.second) != bounds.second) return CGAL::to_double(exactValue);
  using Exact = std::decay_t<decltype(exactValue)>;
  // Computed exactly, because the midpoint of two neighbouring doubles is generally not a double.
  // Between 2^53 and 2^53 + 2 the midpoint is 2^53 + 1: a value of 2^53 + 0.5 goes down, and the
  // midpoint itself goes up.
  const Exact midpoint = (Exact(bounds.first) + Exact(bounds.second)) / 2;
  return exactValue < midpoint ? bounds.first : bounds.second;
}

// Borrowed pointers: the record and the name must both outlive the runChain call.
struct NamedRecord {
  const Mesh3Data* record;
  const char* name;
};

// Converts the operands, runs the chain ((r1 op r2) op r3) ... exactly and writes out_mesh last,
// and only when every step succeeded. Prints what verbose asks for, in the callers' order.
void runChain(BooleanOperation operation, std::initializer_list<NamedRecord> records, Mesh3Data& out, bool verbose,
              bool progressLines) {
  // Filled in the order of `records`, so that one index finds both a mesh and its name in the
  // callback below.
  std::vector<WorkingMesh> meshes(records.size());
  std::size_t next = 0;
  for (const NamedRecord& named : records) qxmesh_to_geomesh(*named.record, meshes[next++]);
  if (verbose) {
    for (const NamedRecord& named : records) named.record->print_diagnostics(named.name);
  }
  if (verbose && progressLines) qx::geometry::printLine("RUNNING mesh_union");

  const NamedRecord* named = records.begin();
  qx::geometry::ChainOutcome chain = qx::geometry::runBooleanChain(
      operation, meshes.size(),
      [&](std::size_t i) { return qx::geometry::ChainInput{std::move(meshes[i]), named[i].name}; },
      qx::geometry::RefusedInput::EndTheChain, [verbose](const qx::geometry::ChainRefusal& refused) {
        if (verbose) qx::geometry::printLine(qx::geometry::describeRefusal(refused.refusal));
      });
  if (!chain.succeeded) return;

  if (verbose && progressLines) qx::geometry::printLine("FINISHED mesh_union");
  qx::geometry::resultToRecord(chain.result, chain.builtByAnOperation, out);
  if (verbose) out.print_diagnostics("out_mesh");
}

}  // namespace

void qx::geometry::printLine(const std::string& text) { std::cout << text << std::endl; }

void Mesh3Data::print_diagnostics(const std::string& label) const {
  using qx::geometry::printLine;
  const std::string rule(80, '-');
  printLine("");
  printLine(rule);
  printLine("(umanaged) <G3DMesh3Data> - " + label);
  printLine(rule);
  printLine("pointN = " + std::to_string(pointN));
  printLine("triangleN = " + std::to_string(triangleN));
  // A null array is passed over, while its count has been printed above regardless.
  if (points) printLine(tripleLine("points = ", points, pointN));
  if (triangles) {
    printLine(tripleLine("triangles = ", triangles, triangleN));
    printLine(rule);
  }
}

void qxmesh_to_geomesh(const Mesh3Data& record, WorkingMesh& mesh) {
  using Vertex = WorkingMesh::Vertex_index;
  WorkingMesh built;
  // A closed triangle mesh has three edges for every two triangles: a cube of 12 triangles has 18,
  // and 19 are reserved. The cast keeps the product from wrapping in 32 bits.
  built.reserve(record.pointN, std::size_t(record.triangleN) * 3 / 2 + 1, record.triangleN);
  for (std::size_t v = 0; v < record.pointN; ++v) {
    const double* xyz = record.points + 3 * v;
    // Vertices are added in record order, without merging equal points, so the record's indices
    // serve directly as vertex indices below.
    built.add_vertex(WorkingMesh::Point(xyz[0], xyz[1], xyz[2]));
  }
  for (std::size_t t = 0; t < record.triangleN; ++t) {
    const uint32_t* corners = record.triangles + 3 * t;
    // add_face expects vertices that exist, so the range has to be checked first.
    if (corners[0] >= record.pointN || corners[1] >= record.pointN || corners[2] >= record.pointN) continue;
    built.add_face(Vertex(corners[0]), Vertex(corners[1]), Vertex(corners[2]));
  }
  // Built aside and moved in last, so `mesh` keeps its earlier contents if building throws.
  mesh = std::move(built);
}

void qxmesh_from_geomesh(const WorkingMesh& mesh, Mesh3Data& record) {
  const std::size_t pointCount = mesh.number_of_vertices();
  const std::size_t triangleCount = mesh.number_of_faces();
  if (pointCount > kMaxRecordCount || triangleCount > kMaxRecordCount) {
    throw std::length_error("mesh too large for a Mesh3Data record");
  }

  // Removed elements leave holes in the index range; number the live vertices densely.
  std::vector<uint32_t> denseIndex;
  if (mesh.has_garbage()) {
    denseIndex.assign(mesh.num_vertices(), 0);
    uint32_t nextIndex = 0;
    // With vertex 1 of 0 to 3 removed, 0, 2 and 3 become 0, 1 and 2. The points are written in
    // this same iteration order, which keeps the indices matched to them.
    for (const auto v : mesh.vertices()) denseIndex[v.idx()] = nextIndex++;
  }
  const auto indexOf = [&](WorkingMesh::Vertex_index v) {
    return denseIndex.empty() ? uint32_t(v.idx()) : denseIndex[v.idx()];
  };

  std::unique_ptr<double[]> points(new double[3 * pointCount]);
  std::unique_ptr<uint32_t[]> triangles(new uint32_t[3 * triangleCount]);
  std::size_t p = 0;
  for (const auto v : mesh.vertices()) {
    const WorkingMesh::Point& point = mesh.point(v);
    for (int axis = 0; axis < 3; ++axis) points[p++] = roundedCoordinate(point, axis);
  }
  std::size_t t = 0;
  for (const auto f : mesh.faces()) {
    // The face's halfedge points at its first corner, as the mesh was built.
    auto h = mesh.halfedge(f);
    for (int corner = 0; corner < 3; ++corner) {
      triangles[t++] = indexOf(mesh.target(h));
      h = mesh.next(h);
    }
  }

  // Nothing from here on can throw, so the record takes both arrays or stays as it was.
  record.pointN = uint32_t(pointCount);
  record.triangleN = uint32_t(triangleCount);
  record.points = points.release();
  record.triangles = triangles.release();
}

void qx::geometry::resultToRecord(const WorkingMesh& mesh, bool builtByAnOperation, Mesh3Data& record) {
  if (!builtByAnOperation) {
    qxmesh_from_geomesh(mesh, record);
    return;
  }
  Mesh3Data converted{0, 0, nullptr, nullptr};
  qxmesh_from_geomesh(mesh, converted);
  // The renumbering allocates memory and may throw; until it is done these owners free the arrays
  // on the way out.
  std::unique_ptr<double[]> points(converted.points);
  std::unique_ptr<uint32_t[]> triangles(converted.triangles);
  putInCanonicalOrder(converted.points, converted.pointN, converted.triangles, converted.triangleN);
  // `converted` still holds both addresses, so giving up ownership here passes the arrays on to
  // `record`.
  points.release();
  triangles.release();
  record = converted;
}

extern "C" {

void geogram_combine_mesh(const Mesh3Data* mesh_a, const Mesh3Data* mesh_b, Mesh3Data* out_mesh, bool verbose) {
  qx::guardedCall([&] {
    runChain(BooleanOperation::Union, {{mesh_a, "mesh_a"}, {mesh_b, "mesh_b"}}, *out_mesh, verbose, true);
  });
}

void geogram_combine_mesh_v2(const Mesh3Data* mesh_a, const Mesh3Data* mesh_b, const Mesh3Data* mesh_c,
                             Mesh3Data* out_mesh, bool verbose) {
  qx::guardedCall([&] {
    // The order matters for refusals: when mesh_a and mesh_b cannot be joined, the chain ends
    // before mesh_c enters.
    runChain(BooleanOperation::Union, {{mesh_a, "mesh_a"}, {mesh_b, "mesh_b"}, {mesh_c, "mesh_c"}}, *out_mesh,
             verbose, true);
  });
}

void geogram_subtract_mesh(const Mesh3Data* mesh_a, const Mesh3Data* mesh_b, Mesh3Data* out_mesh, bool verbose) {
  qx::guardedCall([&] {
    // The last argument turns off the RUNNING and FINISHED lines, whose text names a union;
    // verbose diagnostics and refusals are still printed.
    runChain(BooleanOperation::Difference, {{mesh_a, "mesh_a"}, {mesh_b, "mesh_b"}}, *out_mesh, verbose, false);
  });
}

}  // extern "C"
