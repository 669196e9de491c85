// Verbose printouts: byte-exact record diagnostics and progress lines in the callers' order.
#include <sstream>
#include <string>
#include <vector>

#include "boolean_library.h"

namespace qx::test {
namespace {

using geometry::FlatMesh;

// Coordinates that exercise the six-significant-digit default format; corners not starting at
// the lowest index, so a rotated triangle would show.
FlatMesh printableTetrahedron() {
  // Each edge is used once in each direction and the triangles face outward, which matters because
  // the library refuses open or inside-out operands.
  return FlatMesh{{0, 0, 0, 1234567, 0, 0, 0, 0.5, 0, -2.5, 1e-07, 3}, {2, 1, 0, 0, 1, 3, 3, 2, 0, 2, 3, 1}};
}

// Must stay above kTetrahedronBody, which copies it during initialization; namespace-scope objects
// in one source file are initialized in order of definition.
const std::string kRule(80, '-');

std::string header(const std::string& label, uint32_t pointN, uint32_t triangleN) {
  return "\n" + kRule + "\n(umanaged) <G3DMesh3Data> - " + label + "\n" + kRule + "\npointN = " +
         std::to_string(pointN) + "\ntriangleN = " + std::to_string(triangleN) + "\n";
}

// Expected text after a header. 1234567 is rounded to 1.23457e+06, each tuple is followed by a
// space, even the last on its line, and the triangle corners appear in stored order.
const std::string kTetrahedronBody =
    "points = (0,0,0) (1.23457e+06,0,0) (0,0.5,0) (-2.5,1e-07,3) \n"
    "triangles = (2,1,0) (0,1,3) (3,2,0) (2,3,1) \n" +
    kRule + "\n";

TEST(GeometryToolPrintout, VerboseUnionWithAnEmptyRecordIsByteExact) {
  FlatMesh tetrahedron = printableTetrahedron();
  const Mesh3Data a = tetrahedron.record();
  // Uniting with an empty mesh gives back the other operand unchanged, so the same body text can
  // be expected for mesh_a and out_mesh.
  const Mesh3Data b{0, 0, nullptr, nullptr};
  OwnedResult out;
  const std::string printed = capturedStdout(
      [&] { booleanLibrary().bind<BinaryOperation>("geogram_combine_mesh")(&a, &b, &out.record, true); });

  const std::string expected = header("mesh_a", 4, 4) + kTetrahedronBody + header("mesh_b", 0, 0) +
                               "RUNNING mesh_union\nFINISHED mesh_union\n" + header("out_mesh", 4, 4) +
                               kTetrahedronBody;
  EXPECT_EQ(printed, expected);
}

// An empty operand's arrays may be null or not; only non-null arrays get their lines, and only a
// triangles line is followed by the closing rule.
struct EmptyRecordCase {
  const char* name;
  bool pointsPresent;
  bool trianglesPresent;
  // Text expected between the mesh_b header and the out_mesh header.
  std::string body;
};

class EmptyRecordPrintout : public testing::TestWithParam<EmptyRecordCase> {};

TEST_P(EmptyRecordPrintout, PrintsOnlyPresentArrays) {
  const EmptyRecordCase& c = GetParam();
  FlatMesh tetrahedron = printableTetrahedron();
  const Mesh3Data a = tetrahedron.record();
  // The counts passed are 0, so these values must never be printed; a printout that ignored the
  // counts would show (9,9,9).
  double point[3] = {9, 9, 9};
  uint32_t triangle[3] = {0, 0, 0};
  const Mesh3Data b{0, 0, c.pointsPresent ? point : nullptr, c.trianglesPresent ? triangle : nullptr};
  OwnedResult out;
  const std::string printed = capturedStdout(
      [&] { booleanLibrary().bind<BinaryOperation>("geogram_subtract_mesh")(&a, &b, &out.record, true); });

  const std::string mesh_b = header("mesh_b", 0, 0) + c.body;
  const std::size_t at = printed.find(mesh_b);
  ASSERT_NE(at, std::string::npos) << printed;
  // Comparing through to the end of the output is what gives the "NoArrays" row its force: its
  // body is empty, so finding the header alone would not reveal an extra line after it. It also
  // shows that a difference prints no progress lines.
  EXPECT_EQ(printed.compare(at + mesh_b.size(), std::string::npos, header("out_mesh", 4, 4) + kTetrahedronBody), 0)
      << printed;
}

INSTANTIATE_TEST_SUITE_P(
    GeometryTool, EmptyRecordPrintout,
    testing::Values(EmptyRecordCase{"NoArrays", false, false, ""},
                    EmptyRecordCase{"PointsOnly", true, false, "points = \n"},
                    EmptyRecordCase{"TrianglesOnly", false, true, "triangles = \n" + kRule + "\n"},
                    EmptyRecordCase{"BothArrays", true, true, "points = \ntriangles = \n" + kRule + "\n"}),
    CaseName());

// The lines that mark a printout or a progress step, in the order printed.
std::vector<std::string> landmarks(const std::string& printed) {
  // Reduces the printout to its order: a header line becomes its bare label, such as "mesh_a", a
  // progress line is kept whole, and rules, counts and coordinates are dropped.
  std::vector<std::string> found;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    const std::string label = "(umanaged) <G3DMesh3Data> - ";
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    if (line.rfind(label, 0) == 0) found.push_back(line.substr(label.size()));
    if (line.find("mesh_union") != std::string::npos) found.push_back(line);
  }
  return found;
}

struct OrderCase {
  const char* name;
  Call call;
  std::vector<std::string> landmarks;
};

class VerboseOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(VerboseOrder, PrintoutsAndProgressLinesInOrder) {
  const OrderCase& c = GetParam();
  std::vector<FlatMesh> operands = {unitCube(), unitCube(.5, .5, .5), unitCube(.25, -.625, .375)};
  // The two-operand calls get just the first two cubes.
  if (c.call != Call::UnionOfThree) operands.pop_back();
  OwnedResult out;
  const std::string printed = capturedStdout([&] { runCall(booleanLibrary(), c.call, operands, out.record, true); });
  EXPECT_EQ(landmarks(printed), c.landmarks);
}

// The union of three expects a single RUNNING and FINISHED pair around the whole operation, not
// one per step, and all operands are printed before it starts.
INSTANTIATE_TEST_SUITE_P(
    GeometryTool, VerboseOrder,
    testing::Values(
        OrderCase{"Union", Call::Union,
                  {"mesh_a", "mesh_b", "RUNNING mesh_union", "FINISHED mesh_union", "out_mesh"}},
        OrderCase{"UnionOfThree", Call::UnionOfThree,
                  {"mesh_a", "mesh_b", "mesh_c", "RUNNING mesh_union", "FINISHED mesh_union", "out_mesh"}},
        OrderCase{"Difference", Call::Difference, {"mesh_a", "mesh_b", "out_mesh"}}),
    CaseName());

}  // namespace
}  // namespace qx::test
