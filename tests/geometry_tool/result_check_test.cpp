// The engine's last check before a result is handed back: closed, manifold, bounding a volume from
// the inside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boolean_engine.h"
#include "geogram_util.h"
#include "sample_meshes.h"

namespace qx::test {
namespace {

using geometry::FlatMesh;

// Takes the mesh by value, so the local copy behind record() lasts until the conversion is done.
geometry::WorkingMesh working(FlatMesh mesh) {
  geometry::WorkingMesh converted;
  qxmesh_to_geomesh(mesh.record(), converted);
  return converted;
}

// A right-angled corner reaching from x to x + 1, with its faces wound outwards: 0, 2, 1 lies in
// the plane z = 0 and faces down. At x = 0 and x = 2 two of them leave a gap of 1.
FlatMesh tetrahedron(double x) {
  return FlatMesh{{x, 0, 0, x + 1, 0, 0, x, 1, 0, x, 0, 1}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}};
}

// An empty defect means the mesh passes; otherwise the whole text must match, not just a part.
struct ResultCheckCase {
  const char* name;
  FlatMesh mesh;
  std::string defect;
};

class ResultCheck : public testing::TestWithParam<ResultCheckCase> {};

TEST_P(ResultCheck, NamesWhatTheResultWouldLack) {
  const ResultCheckCase& c = GetParam();
  EXPECT_EQ(geometry::resultDefect(working(c.mesh)), c.defect);
}

// An empty mesh counts as a valid result. The tetrahedron in the cube keeps its outward winding,
// so it does not act as the wall of a cavity, and the nested pair is refused although each shell
// is closed.
INSTANTIATE_TEST_SUITE_P(
    GeometryToolEngine, ResultCheck,
    testing::Values(ResultCheckCase{"ClosedCube", geometry::cube({0, 0, 0}, 1), ""},
                    ResultCheckCase{"Nothing", FlatMesh{}, ""},
                    ResultCheckCase{"OpenCube",
                                    [] {
                                      FlatMesh m = geometry::cube({0, 0, 0}, 1);
                                      // Drops the last triangle, three indices, which leaves its
                                      // three edges with a triangle on one side only.
                                      m.triangles.resize(m.triangles.size() - 3);
                                      return m;
                                    }(),
                                    "would not be closed"},
                    ResultCheckCase{"TwoDisjointTetrahedra", geometry::concatenated(tetrahedron(0), tetrahedron(2)),
                                    ""},
                    ResultCheckCase{"TetrahedronInsideACube",
                                    geometry::concatenated(geometry::cube({-1, -1, -1}, 4), tetrahedron(0)),
                                    "would not bound a volume"},
                    ResultCheckCase{"InsideOutCube",
                                    [] {
                                      FlatMesh m = geometry::cube({0, 0, 0}, 1);
                                      for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
                                        // Turns a, b, c into a, c, b. As every triangle is
                                        // flipped, neighbours still agree and the cube stays
                                        // closed, so only the direction is wrong.
                                        std::swap(m.triangles[t + 1], m.triangles[t + 2]);
                                      }
                                      return m;
                                    }(),
                                    "would be inside out"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::test
