// Operands the engine cannot unite soundly are refused: the output record stays exactly as it was,
// nothing is printed unless verbose asks for one line naming the operand and the reason.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "boolean_library.h"

namespace qx::test {
namespace {

using geometry::FlatMesh;

FlatMesh withoutLastTriangle(FlatMesh mesh) {
  mesh.triangles.resize(mesh.triangles.size() - 3);
  return mesh;
}

// Cube with its corner 5 moved onto corner 4: still closed, but two of its triangles have no area.
FlatMesh collapsedCube() {
  FlatMesh mesh = unitCube();
  std::copy_n(&mesh.points[3 * 4], 3, &mesh.points[3 * 5]);
  return mesh;
}

// Cube with corner 6 moved onto the line through corners 0 and 4: every edge keeps its length.
FlatMesh cubeWithAFlatTriangle() {
  FlatMesh mesh = unitCube();
  mesh.points[3 * 6 + 1] = 0;
  mesh.points[3 * 6 + 2] = 2;
  return mesh;
}

FlatMesh inverted(FlatMesh mesh) {
  for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) std::swap(mesh.triangles[t + 1], mesh.triangles[t + 2]);
  return mesh;
}

struct RefusalCase {
  const char* name;
  Call call;
  std::vector<FlatMesh> operands;
  const char* verboseLine;  // last line printed when verbose
};

std::vector<RefusalCase> refusalCases() {
  const FlatMesh none;
  const char* touching =
      "boolean operation refused: the result would not be a manifold surface (the operands touch along "
      "an edge)";
  return {
      {"OpenFirstOperand", Call::Union, {withoutLastTriangle(unitCube()), unitCube(.5, .5, .5)},
       "boolean operation refused: mesh_a is not closed"},
      {"OpenOperandBesideEmptyOne", Call::Union, {none, withoutLastTriangle(unitCube())},
       "boolean operation refused: mesh_b is not closed"},
      {"OpenSubtrahend", Call::Difference, {unitCube(), withoutLastTriangle(unitCube(.5, .5, .5))},
       "boolean operation refused: mesh_b is not closed"},
      {"OpenThirdOperand", Call::UnionOfThree, {unitCube(), unitCube(.5, .5, .5), withoutLastTriangle(unitCube(1, 1, 1))},
       "boolean operation refused: mesh_c is not closed"},
      {"InsideOutOperand", Call::Union, {unitCube(), inverted(unitCube(.5, .5, .5))},
       "boolean operation refused: mesh_b is inside out"},
      {"TriangleWithMissingVertex", Call::Union,
       {[] { FlatMesh m = unitCube(); m.triangles[5] = 8; return m; }(), unitCube(.5, .5, .5)},
       "boolean operation refused: mesh_a is not closed"},
      {"SelfIntersectingOperand", Call::Union,
       {unitCube(.25, .25, .25), geometry::concatenated(unitCube(), unitCube(.5, .5, .5))},
       "boolean operation refused: mesh_b intersects itself"},
      {"SelfIntersectingFirstOperand", Call::Difference,
       {geometry::concatenated(unitCube(), unitCube(.5, .5, .5)), unitCube(.25, .25, .25)},
       "boolean operation refused: mesh_a intersects itself"},
      {"NaNCoordinate", Call::Union, {unitCube(), [] { FlatMesh m = unitCube(.5, .5, .5); m.points[21] = NAN; return m; }()},
       "boolean operation refused: mesh_b has coordinates that are not finite numbers"},
      {"InfiniteCoordinateBesideEmptyOperand", Call::Difference,
       {[] { FlatMesh m = unitCube(); m.points[4] = -INFINITY; return m; }(), none},
       "boolean operation refused: mesh_a has coordinates that are not finite numbers"},
      // Two overlapping cubes in one record, the other operand meeting only one of them and far from
      // where they cross each other: corefinement alone does not see the crossing.
      {"SelfIntersectingOperandFarFromTheOther", Call::Union,
       {geometry::concatenated(unitCube(), unitCube(.5, .5, .5)), unitCube(-.75, -.75, -.75)},
       "boolean operation refused: mesh_a intersects itself"},
      {"SubtractFromSelfIntersectingOperandFarFromTheOther", Call::Difference,
       {geometry::concatenated(unitCube(), unitCube(.5, .5, .5)), unitCube(-.75, -.75, -.75)},
       "boolean operation refused: mesh_a intersects itself"},
      {"SubtractSelfIntersectingOperandFarFromTheOther", Call::Difference,
       {unitCube(-.75, -.75, -.75), geometry::concatenated(unitCube(), unitCube(.5, .5, .5))},
       "boolean operation refused: mesh_b intersects itself"},
      {"SelfIntersectingOperandDisjointFromTheOther", Call::UnionOfThree,
       {unitCube(5, 5, 5), none, geometry::concatenated(unitCube(), unitCube(.5, .5, .5))},
       "boolean operation refused: mesh_c intersects itself"},
      {"CollapsedEdge", Call::Union, {collapsedCube(), unitCube(.5, .5, .5)},
       "boolean operation refused: mesh_a has an edge of zero length"},
      {"CollapsedEdgeBesideEmptyOperand", Call::Difference, {none, collapsedCube()},
       "boolean operation refused: mesh_b has an edge of zero length"},
      {"ZeroAreaTriangle", Call::Union, {unitCube(.5, .5, .5), cubeWithAFlatTriangle()},
       "boolean operation refused: mesh_b has a triangle of zero area"},
      {"CoincidentShells", Call::Union, {geometry::concatenated(unitCube(), unitCube()), unitCube(.5, .5, .5)},
       "boolean operation refused: mesh_a has triangles that lie on one another"},
      {"CoincidentShellsTurnedAround", Call::UnionOfThree,
       {unitCube(3, 0, 0), unitCube(.5, .5, .5), geometry::concatenated(unitCube(), inverted(unitCube()))},
       "boolean operation refused: mesh_c has triangles that lie on one another"},
      {"CubesTouchingAlongAnEdge", Call::Union, {unitCube(), unitCube(1, 1, 0)}, touching},
      // Cubes meeting at one corner unite into a surface that touches itself there; the third
      // cube, sound on its own, meets it at that corner.
      {"UnionSoFarTouchingItself", Call::UnionOfThree, {unitCube(), unitCube(1, 1, 1), unitCube(.5, .5, .5)},
       "boolean operation refused: (mesh_a + mesh_b) intersects itself"},
  };
}

std::string lastLine(const std::string& text) {
  std::istringstream lines(text);
  std::string line, last;
  while (std::getline(lines, line)) last = line;
  return last;
}

class BooleanRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(BooleanRefusals, LeaveTheRecordUntouched) {
  for (const bool verbose : {false, true}) {
    RefusalCase c = GetParam();
    double oldPoints[3] = {1, 2, 3};
    uint32_t oldTriangles[3] = {4, 5, 6};
    Mesh3Data out{7, 9, oldPoints, oldTriangles};
    const std::string printed = capturedStdout([&] { runCall(booleanLibrary(), c.call, c.operands, out, verbose); });

    EXPECT_EQ(out.pointN, 7u);
    EXPECT_EQ(out.triangleN, 9u);
    EXPECT_EQ(out.points, oldPoints);
    EXPECT_EQ(out.triangles, oldTriangles);
    EXPECT_EQ(oldPoints[0], 1);
    EXPECT_EQ(oldTriangles[0], 4u);
    if (verbose) {
      EXPECT_EQ(lastLine(printed), c.verboseLine);
      EXPECT_EQ(printed.find("FINISHED mesh_union"), std::string::npos);
      EXPECT_EQ(printed.find("out_mesh"), std::string::npos);
    } else {
      EXPECT_EQ(printed, "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GeometryTool, BooleanRefusals, testing::ValuesIn(refusalCases()), CaseName());

// A cube with a collapsed edge beside a coincident cube in one record once kept CGAL's volume test
// casting rays for ever. The call runs on its own thread so that a hang fails the test instead of
// stalling it.
TEST(GeometryToolDegenerateOperand, CollapsedCubeWithACoincidentCubeIsRefusedWithinASecond) {
  // Loaded before the clock starts: only the call itself is timed.
  const LoadedLibrary& library = booleanLibrary();
  auto untouched = std::make_shared<std::promise<bool>>();
  std::future<bool> outcome = untouched->get_future();
  std::thread([untouched, &library] {
    std::vector<FlatMesh> operands = {geometry::concatenated(collapsedCube(), unitCube()), unitCube(.5, .5, .5)};
    double oldPoints[3] = {1, 2, 3};
    OwnedResult out;
    out.record = Mesh3Data{7, 9, oldPoints, nullptr};
    runCall(library, Call::Union, operands, out.record, false);
    const Mesh3Data& r = out.record;
    untouched->set_value(r.pointN == 7 && r.triangleN == 9 && r.points == oldPoints && r.triangles == nullptr);
    if (r.points == oldPoints) out.record = Mesh3Data{0, 0, nullptr, nullptr};
  }).detach();

  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  EXPECT_TRUE(outcome.get());
}

}  // namespace
}  // namespace qx::test
