// The conformal map export, bound by name: pins, orientation, offsets, planar layouts and the
// inputs that must leave the output untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "conformal_flatten.h"
#include "library_loader.h"

namespace {

// The tests here call `lscm` through a pointer looked up by name and compare the pairs it writes
// with known answers. `flatten` fills the output with `kUntouched`, runs the map on a `Mesh` and
// two `Pins`, and returns the buffer, so an entry that still holds this value was not written.
// Each vertex owns two entries, and the expected order is second coordinate first: a pin placed at
// (x, y) comes back as (y, x). The mesh builders stack on one another, from a flat disk to a bumpy
// or turned copy, so the expected layout is known or can be taken from another run.
constexpr double kUntouched = 12345.0;
constexpr double kPi = 3.14159265358979323846;

// The function-local statics load the library and look up the name on the first call and keep both
// until the process ends, so the returned pointer stays valid for every test. `library` has to
// come first because `function` is bound from it. The type is taken from the header's declaration,
// so a call is checked against that signature although the address is found at run time.
decltype(lscm)* boundLscm() {
  static const qx::test::LoadedLibrary library(QX_LIB_CONFORMAL_FLATTEN);
  static decltype(lscm)* const function = library.bind<decltype(lscm)>("lscm");
  return function;
}

struct Mesh {
  std::vector<double> vertices;  // x y z per vertex
  std::vector<int> faces;
  int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int faceCount() const { return static_cast<int>(faces.size() / 3); }
  double x(int v) const { return vertices[3 * v]; }
  double y(int v) const { return vertices[3 * v + 1]; }
};

struct Pins {
  int pin0;
  double pin0X, pin0Y;
  int pin1;
  double pin1X, pin1Y;
};

// A negative `vertexCount` means the mesh's own count. The buffer is returned whether or not
// `lscm` wrote to it, which is how the tests on refused input see that it was left alone.
std::vector<double> flatten(const Mesh& mesh, const Pins& p, int vertexCount = -1) {
  if (vertexCount < 0) vertexCount = mesh.vertexCount();
  std::vector<double> uv(2 * static_cast<std::size_t>(vertexCount), kUntouched);
  boundLscm()(vertexCount, mesh.vertices.data(), mesh.faceCount(), mesh.faces.data(), p.pin0, p.pin0X, p.pin0Y,
              p.pin1, p.pin1X, p.pin1Y, uv.data());
  return uv;
}

// A disk in the xy-plane: a centre vertex and rings of irregularly placed vertices, faces
// counter-clockwise seen from +z.
Mesh planarDisk() {
  // This gives 1 + 5 * 12 = 61 vertices, numbered 0 to 60, and 12 + 4 * 24 = 108 faces. The vertex
  // numbers used as pins in the tests rely on these sizes.
  constexpr int kRings = 5, kSectors = 12;
  Mesh mesh;
  mesh.vertices = {0.02, -0.01, 0};
  for (int r = 1; r <= kRings; ++r)
    for (int k = 0; k < kSectors; ++k) {
      // Odd rings are turned by half a sector, about 0.26 rad. The sine shifts a vertex by at most
      // 0.05 rad, so neighbours about 0.52 rad apart keep their order round the ring.
      const double angle = 2 * kPi * (k + 0.5 * (r % 2)) / kSectors + 0.05 * std::sin(7.0 * k + r);
      // The radius varies by at most 8 percent, which keeps the rings apart: ring 4 reaches 4.32
      // at most and ring 5 starts at 4.6 at least.
      const double radius = r * (1 + 0.08 * std::cos(5.0 * k - r));
      mesh.vertices.insert(mesh.vertices.end(), {radius * std::cos(angle), radius * std::sin(angle), 0});
    }
  // Vertex 0 is the centre, so ring r starts at 1 + (r - 1) * 12. The remainder closes the ring:
  // `ring(2, 12)` is 13, the same vertex as `ring(2, 0)`.
  auto ring = [](int r, int k) { return 1 + (r - 1) * kSectors + (k % kSectors); };
  for (int k = 0; k < kSectors; ++k) mesh.faces.insert(mesh.faces.end(), {0, ring(1, k), ring(1, k + 1)});
  for (int r = 1; r < kRings; ++r)
    for (int k = 0; k < kSectors; ++k)
      mesh.faces.insert(mesh.faces.end(), {ring(r, k), ring(r + 1, k), ring(r + 1, k + 1), ring(r, k), ring(r + 1, k + 1),
                                           ring(r, k + 1)});
  return mesh;
}

// The same disk lifted onto a bumpy surface, so the map is no longer a similarity.
Mesh bumpyDisk() {
  // x, y and the faces stay those of the flat disk; the loop sets z alone, to at most 0.3 either
  // way.
  Mesh mesh = planarDisk();
  for (int v = 0; v < mesh.vertexCount(); ++v)
    mesh.vertices[3 * v + 2] = 0.3 * std::sin(mesh.x(v)) * std::cos(0.7 * mesh.y(v));
  return mesh;
}

Mesh rotatedAndMoved(Mesh mesh) {
  // Rotation about an oblique axis, then a translation.
  const double c = std::cos(0.9), s = std::sin(0.9);
  // The rotation formula below needs an axis of length 1; three equal parts of 1/sqrt(3) have
  // squares that sum to 1.
  const double axis[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
  for (int v = 0; v < mesh.vertexCount(); ++v) {
    double* p = &mesh.vertices[3 * v];
    const double dot = axis[0] * p[0] + axis[1] * p[1] + axis[2] * p[2];
    const double cross[3] = {axis[1] * p[2] - axis[2] * p[1], axis[2] * p[0] - axis[0] * p[2],
                             axis[0] * p[1] - axis[1] * p[0]};
    // `dot` and `cross` were taken from the old point, so the coordinates can be overwritten in
    // place. The last term is the translation by (10, 20, 30).
    for (int a = 0; a < 3; ++a) p[a] = p[a] * c + cross[a] * s + axis[a] * dot * (1 - c) + 10.0 * (a + 1);
  }
  return mesh;
}

// The text is the return value, so the output buffer goes back through `uv`. Capturing starts
// before the call and ends right after it, leaving just what that one run printed.
std::string capturedStderrOf(const Mesh& mesh, const Pins& pins, std::vector<double>& uv) {
  testing::internal::CaptureStderr();
  uv = flatten(mesh, pins);
  return testing::internal::GetCapturedStderr();
}

}  // namespace

// The triangle has its right angle at vertex 0 and can be laid flat without distortion. With
// vertices 0 and 1 pinned at (0, 0) and (1, 0), vertex 2 belongs at (0, 1), which is written as
// (1, 0). A mirrored map would give -1 in `uv[4]`.
TEST(LscmMap, SingleTriangleKeepsItsOrientationAndSwapsTheColumns) {
  const Mesh triangle{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}};
  const std::vector<double> uv = flatten(triangle, {0, 0, 0, 1, 1, 0});
  EXPECT_EQ(uv[0], 0);
  EXPECT_EQ(uv[1], 0);
  EXPECT_EQ(uv[2], 0);
  EXPECT_EQ(uv[3], 1);
  EXPECT_NEAR(uv[4], 1, 1e-12);
  EXPECT_NEAR(uv[5], 0, 1e-12);
}

TEST(LscmMap, PinsComeBackExactlyWithTheirCoordinatesSwapped) {
  const Mesh mesh = bumpyDisk();
  // The pairs cover the centre with an outer vertex, a higher index before a lower one at large
  // coordinates, and two neighbours on the first ring. The comparisons are exact because pins are
  // expected to be copied, not solved for.
  const Pins cases[] = {{0, 0.25, -1.5, 40, 3.75, 2.125}, {59, -7, 3, 13, 1e3, -2e3}, {5, 1, 1, 6, 1, 1.5}};
  for (const Pins& p : cases) {
    const std::vector<double> uv = flatten(mesh, p);
    EXPECT_EQ(uv[2 * p.pin0], p.pin0Y);
    EXPECT_EQ(uv[2 * p.pin0 + 1], p.pin0X);
    EXPECT_EQ(uv[2 * p.pin1], p.pin1Y);
    EXPECT_EQ(uv[2 * p.pin1 + 1], p.pin1X);
  }
}

TEST(LscmMap, OffsetOfBothPinsMovesEveryPairByTheSwappedOffset) {
  const Mesh mesh = bumpyDisk();
  const double dx = 4.5, dy = -2.25;
  const std::vector<double> base = flatten(mesh, {3, 0, 0, 50, 1, 2});
  // Both pins move by the same offset, so the map's size and direction stay as they were. The
  // first column must then shift by `dy`, -2.25, and the second by `dx`, 4.5.
  const std::vector<double> moved = flatten(mesh, {3, dx, dy, 50, 1 + dx, 2 + dy});
  for (int v = 0; v < mesh.vertexCount(); ++v) {
    EXPECT_NEAR(moved[2 * v] - base[2 * v], dy, 1e-9) << "vertex " << v;
    EXPECT_NEAR(moved[2 * v + 1] - base[2 * v + 1], dx, 1e-9) << "vertex " << v;
  }
}

TEST(LscmMap, PlanarMeshPinnedAtItsOwnVerticesReturnsItsLayoutMirrored) {
  const Mesh disk = planarDisk();
  // Two pieces that share vertices 3 and 5 but no edge; the pinned piece holds the other in place.
  const Mesh touching{{0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0.8, 0, 2, 1, 0, 1, 2, 0},
                      {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 5, 6}};
  // `layout` holds the expected plane coordinates and `mesh` is what gets flattened. They differ
  // for the turned disk, whose own x and y no longer describe the flat shape.
  struct Case {
    const char* name;
    Mesh layout;
    Mesh mesh;
    int pin0, pin1;
  };
  const Case cases[] = {
      {"in the xy-plane", disk, disk, 0, 55},
      {"turned and moved in space", disk, rotatedAndMoved(disk), 17, 44},
      {"pieces joined at two vertices", touching, touching, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh& layout = c.layout;
    // Pinning two vertices at their layout positions fixes shift, turn and scale, so a flat mesh
    // has to come back as the layout itself with its columns swapped.
    const std::vector<double> uv = flatten(
        c.mesh, {c.pin0, layout.x(c.pin0), layout.y(c.pin0), c.pin1, layout.x(c.pin1), layout.y(c.pin1)});
    for (int v = 0; v < layout.vertexCount(); ++v) {
      EXPECT_NEAR(uv[2 * v], layout.y(v), 1e-9) << "vertex " << v;
      EXPECT_NEAR(uv[2 * v + 1], layout.x(v), 1e-9) << "vertex " << v;
    }
  }
}

TEST(LscmMap, VerticesPastTheLargestFaceIndexKeepTheirPairs) {
  const Mesh mesh = bumpyDisk();
  Mesh padded = mesh;
  // The two added points get numbers 61 and 62, while the faces stop at 60. They raise the vertex
  // count passed to `lscm` to 63 without taking part in the map.
  padded.vertices.insert(padded.vertices.end(), {5, 5, 5, 6, 6, 6});
  const Pins pins{2, 0, 0, 30, 1, 1};
  const std::vector<double> expected = flatten(mesh, pins);
  const std::vector<double> uv = flatten(padded, pins);
  for (int k = 0; k < 2 * mesh.vertexCount(); ++k) EXPECT_DOUBLE_EQ(uv[k], expected[k]) << k;
  // Entries 122 to 125 belong to the added points and must still hold the fill value.
  for (std::size_t k = 2 * mesh.vertexCount(); k < uv.size(); ++k) EXPECT_EQ(uv[k], kUntouched) << k;
}

TEST(LscmMap, UnsolvableOrInvalidInputLeavesTheOutputUntouched) {
  const std::string numerical = "Error: Numerical issue.\n";
  const Mesh square{{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}};
  struct Case {
    const char* name;
    Mesh mesh;
    Pins pins;
    // The exact text expected on stderr; empty means that the input is refused silently.
    std::string message;
  };
  // The first six cases have valid indices but a shape that does not settle the map, and they
  // expect the message. For example, a second triangle that shares no vertex, or just one, with
  // the pinned triangle can still turn or scale freely. The unused vertex 2 lies below the largest
  // face index 3, unlike the trailing points of the previous test. The last five have bad pins or
  // face indices and expect no text.
  const Case cases[] = {
      {"collinear triangle", {{0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 1, 2}}, {0, 0, 0, 1, 1, 0}, numerical},
      {"zero-area triangle on an edge",
       {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0, 0}, {0, 1, 2, 0, 2, 3, 0, 4, 1}},
       {2, 0, 0, 3, 1, 0},
       numerical},
      {"two separate triangles",
       {{0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0}, {0, 1, 2, 3, 4, 5}},
       {0, 0, 0, 1, 1, 0},
       numerical},
      {"triangles touching at one vertex",
       {{0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0}, {0, 1, 2, 0, 3, 4}},
       {1, 0, 0, 2, 1, 0},
       numerical},
      {"face naming a vertex twice", {square.vertices, {0, 1, 2, 0, 2, 2, 0, 2, 3}}, {0, 0, 0, 1, 1, 0}, numerical},
      {"vertex in no face", {{0, 0, 0, 1, 0, 0, 9, 9, 9, 0, 1, 0}, {0, 1, 3}}, {0, 0, 0, 1, 1, 0}, numerical},
      {"both pins on one vertex", square, {1, 0, 0, 1, 1, 0}, ""},
      {"pin past the last vertex", square, {0, 0, 0, 4, 1, 0}, ""},
      {"negative pin", square, {-1, 0, 0, 2, 1, 0}, ""},
      {"negative face index", {square.vertices, {0, 1, 2, 0, 2, -3}}, {0, 0, 0, 1, 1, 0}, ""},
      {"face index past vertexCount", {square.vertices, {0, 1, 2, 0, 2, 4}}, {0, 0, 0, 1, 1, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> uv;
    EXPECT_EQ(capturedStderrOf(c.mesh, c.pins, uv), c.message);
    for (double value : uv) EXPECT_EQ(value, kUntouched);
  }
}
