// The one translation unit that instantiates CGAL's corefinement: it is slow and memory-hungry to
// compile, so everything else reaches it through boolean_engine.h.
#include "boolean_engine.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/boost/graph/helpers.h>

#include <limits>
#include <utility>
#include <vector>

#include "crossing_shells.h"
#include "degeneracies.h"

namespace qx::geometry {

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

bool hasNoFaces(const WorkingMesh& mesh) { return mesh.number_of_faces() == 0; }

// A vertex no face uses carries nothing of the surface, and CGAL's orientation and volume tests
// assume every vertex has a face. Removed vertices stay as garbage, so the others keep their order.
void dropUnusedVertices(WorkingMesh& mesh) {
  std::vector<WorkingMesh::Vertex_index> unused;
  for (const auto v : mesh.vertices()) {
    if (mesh.is_isolated(v)) unused.push_back(v);
  }
  for (const auto v : unused) mesh.remove_vertex(v);
}

// Exact arithmetic has no value for an infinity or NaN: GMP ends the process on one. Bounds that
// admit no finite value can only come from such an input coordinate.
bool hasNonFiniteCoordinate(const WorkingMesh& mesh) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  for (const auto v : mesh.vertices()) {
    const auto& approx = CGAL::approx(mesh.point(v));
    for (int axis = 0; axis < 3; ++axis) {
      const CGAL::Interval_nt<false>& bounds = approx.cartesian(axis);
      if (!(bounds.inf() < infinity && bounds.sup() > -infinity)) return true;
    }
  }
  return false;
}

BooleanOutcome refused(std::string operand, std::string reason) {
  return BooleanOutcome{false, Refusal{std::move(operand), std::move(reason)}};
}

BooleanOutcome succeeded() { return BooleanOutcome{true, {}}; }

// Corefinement only says that some face near the intersection curve crosses another face of the
// same operand. One full check of an input mesh decides; a result of an earlier operation is not
// checked (far too slow on constructed points) and can touch itself, where two parts of it meet
// at a single point.
std::string selfIntersectingOperand(const Operand& a, const Operand& b) {
  const Operand& checked = a.fromInput ? a : b;
  const Operand& other = a.fromInput ? b : a;
  return PMP::does_self_intersect(checked.mesh) ? checked.name : other.name;
}

// A vertex where two fans of triangles meet: more halfedges end at it than its one fan holds.
bool hasNonManifoldVertex(const WorkingMesh& mesh) {
  std::vector<std::size_t> ending(mesh.num_vertices(), 0);
  for (const auto h : mesh.halfedges()) ++ending[mesh.target(h)];
  for (const auto v : mesh.vertices()) {
    if (CGAL::halfedges_around_target(v, mesh).size() != ending[v]) return true;
  }
  return false;
}

}  // namespace

std::string resultDefect(const WorkingMesh& mesh) {
  if (hasNoFaces(mesh)) return {};  // nothing left, as when the subtrahend covers everything
  if (!CGAL::is_closed(mesh)) return "would not be closed";
  if (hasNonManifoldVertex(mesh)) return "would not be a manifold surface";
  if (!PMP::does_bound_a_volume(mesh)) return "would not bound a volume";
  if (!PMP::is_outward_oriented(mesh)) return "would be inside out";
  return {};
}

std::string operandDefect(WorkingMesh& mesh) {
  dropUnusedVertices(mesh);
  if (hasNoFaces(mesh)) return {};
  if (hasNonFiniteCoordinate(mesh)) return "has coordinates that are not finite numbers";
  if (!CGAL::is_triangle_mesh(mesh)) return "has faces that are not triangles";
  if (!CGAL::is_closed(mesh)) return "is not closed";
  if (std::string degeneracy = degeneracyDefect(mesh); !degeneracy.empty()) return degeneracy;
  if (!PMP::does_bound_a_volume(mesh)) return "does not bound a volume";
  // An inside-out surface bounds the unbounded outside, which the host never means.
  if (!PMP::is_outward_oriented(mesh)) return "is inside out";
  return {};
}

BooleanOutcome computeBoolean(BooleanOperation operation, Operand a, Operand b, WorkingMesh& result) {
  for (const Operand* operand : {&a, &b}) {
    // A result of an earlier operation passed resultDefect, which leaves only degeneracies to check.
    std::string defect = operand->checked     ? std::string()
                         : operand->fromInput ? operandDefect(operand->mesh)
                                              : degeneracyDefect(operand->mesh);
    // Shells of an input mesh that cross each other far from the other operand would pass
    // corefinement unnoticed. A result of an earlier operation is not checked: its shells may
    // touch at a point, which corefinement refuses only where it matters, near the other operand.
    if (defect.empty() && operand->fromInput && hasCrossingShells(operand->mesh)) defect = "intersects itself";
    if (!defect.empty()) return refused(operand->name, std::move(defect));
  }

  const bool isUnion = operation == BooleanOperation::Union;
  if (hasNoFaces(b.mesh)) {
    result = std::move(a.mesh);
    return succeeded();
  }
  if (hasNoFaces(a.mesh)) {
    result = isUnion ? std::move(b.mesh) : WorkingMesh();
    return succeeded();
  }

  WorkingMesh out;
  bool manifold = false;
  try {
    const auto checkSelfIntersections = PMP::parameters::throw_on_self_intersection(true);
    manifold = isUnion ? PMP::corefine_and_compute_union(a.mesh, b.mesh, out, checkSelfIntersections)
                       : PMP::corefine_and_compute_difference(a.mesh, b.mesh, out, checkSelfIntersections);
  } catch (const PMP::Corefinement::Self_intersection_exception&) {
    // Thrown while the intersections are being searched, before either operand is modified.
    return refused(selfIntersectingOperand(a, b), "intersects itself");
  }
  if (!manifold) {
    return refused({}, "the result would not be a manifold surface (the operands touch along an edge)");
  }
  // The operands' checks should make this hold; a result that fails it is never handed back.
  if (std::string defect = resultDefect(out); !defect.empty()) return refused({}, "the result " + defect);
  result = std::move(out);
  return succeeded();
}

std::string describeRefusal(const Refusal& refusal) {
  if (refusal.operand.empty()) return "boolean operation refused: " + refusal.reason;
  return "boolean operation refused: " + refusal.operand + " " + refusal.reason;
}

}  // namespace qx::geometry
