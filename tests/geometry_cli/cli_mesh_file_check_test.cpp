// Mesh files that CGAL's readers would crash on, read past their buffers with, or let a few bytes
// claim gigabytes: each is reported as unreadable and takes part as an empty mesh, quickly and in
// little memory. Files of the same formats in their sound but less common forms are still read.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace qx::test {
namespace {

// Cube [0, 1]^3 moved by `offset`, as 8 corners (corner i: x = bit 0, y = bit 1, z = bit 2) and 6
// quadrilaterals wound outwards.
struct QuadCube {
  // x y z per corner in one flat list, so corner i starts at 3 * i.
  std::vector<double> points;
  // Indices are wide and signed so that a test can put in values such as -1 or 0x7fffffff. The
  // first face, 0 2 3 1, runs clockwise seen from above, so it faces down, out of the cube.
  std::vector<std::vector<long long>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                               {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
};

// The default corner uses sums of powers of two, so the coordinates are the same as text, float or
// double and the expected volume does not depend on the format.
QuadCube quadCube(double x = .25, double y = -.625, double z = .375) {
  QuadCube cube;
  // The bits of i select the corner: 6 is binary 110, so x stays while y and z go up by 1.
  for (int i = 0; i < 8; ++i) cube.points.insert(cube.points.end(), {x + (i & 1), y + ((i >> 1) & 1), z + ((i >> 2) & 1)});
  return cube;
}

// The cube is taken by value, so the caller's sound cube is not changed and can serve the next
// case. The corners are not checked, and the writers below take the face's size from this list.
QuadCube withFace(QuadCube cube, std::size_t face, std::vector<long long> corners) {
  cube.faces[face] = std::move(corners);
  return cube;
}

// 17 significant digits are enough to read the same double back.
std::string numberText(double value) {
  std::ostringstream s;
  s.precision(17);
  s << value;
  return s.str();
}

// OFF text: `keyword`, the counts line, one line a point (plus `pointExtra`), one a face (plus `faceExtra`).
std::string offText(const QuadCube& cube, const std::string& keyword = "OFF", const std::string& counts = "",
                    const std::string& pointExtra = "", const std::string& faceExtra = "") {
  // Without `counts` the line is made from the cube, "8 6 0" for the default one. A given string
  // is written as it stands, so it can declare what the file does not hold: "8 600 0" still comes
  // with six face lines.
  std::string text = keyword + "\n" +
                     (counts.empty() ? std::to_string(cube.points.size() / 3) + " " + std::to_string(cube.faces.size()) + " 0"
                                     : counts) + "\n";
  for (std::size_t i = 0; i < cube.points.size(); i += 3)
    text += numberText(cube.points[i]) + " " + numberText(cube.points[i + 1]) + " " + numberText(cube.points[i + 2]) +
            pointExtra + "\n";
  for (const auto& face : cube.faces) {
    text += std::to_string(face.size());
    for (long long index : face) text += " " + std::to_string(index);
    text += faceExtra + "\n";
  }
  return text;
}

// The highest byte goes first, so 8 becomes 00 00 00 08.
void appendBigEndian32(std::string& bytes, std::uint32_t value) {
  for (int k = 3; k >= 0; --k) bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xff));
}

// The lowest byte goes first and `size` bytes are written, so one function serves a one-byte list
// count and a four-byte index. Bits above `size` bytes are dropped.
void appendLittleEndian(std::string& bytes, std::uint64_t value, int size) {
  for (int k = 0; k < size; ++k) bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xff));
}

// Copying the bytes gives the float's bit pattern without reading it through a pointer of another
// type, which the language does not allow.
std::uint32_t floatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// Binary OFF as CGAL's reader takes it: big-endian counts, 3 floats a point, count and indices a face.
std::string binaryOff(const QuadCube& cube, std::uint32_t pointCount = 8, std::uint32_t faceCount = 6) {
  // The keyword line is text and everything after it is binary. `pointCount` and `faceCount` are
  // written as given, while the data that follows comes from the cube, so a caller can declare far
  // more than is there.
  std::string bytes = "OFF BINARY\n";
  appendBigEndian32(bytes, pointCount);
  appendBigEndian32(bytes, faceCount);
  appendBigEndian32(bytes, 0);
  for (double c : cube.points) appendBigEndian32(bytes, floatBits(static_cast<float>(c)));
  for (const auto& face : cube.faces) {
    appendBigEndian32(bytes, static_cast<std::uint32_t>(face.size()));
    // The cast wraps a negative index: -1 is written as ff ff ff ff.
    for (long long index : face) appendBigEndian32(bytes, static_cast<std::uint32_t>(index));
  }
  return bytes;
}

const std::string kPlyXyz = "property float x\nproperty float y\nproperty float z\n";

std::string plyText(const QuadCube& cube, const std::string& vertexProperties = kPlyXyz,
                    const std::string& faceElement = "element face 6\nproperty list uchar int vertex_indices\n",
                    const std::string& beforeElements = "") {
  // The header always declares 8 vertices, while the number of faces comes with `faceElement`.
  // `beforeElements` lands ahead of the first element line, which lets a case put a property where
  // no element is open yet.
  std::string text = "ply\nformat ascii 1.0\n" + beforeElements + "element vertex 8\n" + vertexProperties + faceElement +
                     "end_header\n";
  // The numbers are written the same way whatever type `vertexProperties` declares. The integer
  // case therefore uses a cube at the origin, whose coordinates are whole, so the declared type is
  // what sets it apart.
  for (std::size_t i = 0; i < cube.points.size(); i += 3)
    text += numberText(cube.points[i]) + " " + numberText(cube.points[i + 1]) + " " + numberText(cube.points[i + 2]) + "\n";
  for (const auto& face : cube.faces) {
    text += std::to_string(face.size());
    for (long long index : face) text += " " + std::to_string(index);
    text += "\n";
  }
  return text;
}

// Binary little-endian PLY with `countType` list counts (each face's count written in it).
std::string binaryPly(const QuadCube& cube, const std::string& countType = "uchar", int countSize = 1,
                      std::uint64_t firstCount = 0) {
  // The header declares float coordinates and int indices, so the data below must use four bytes
  // for each of them. `countSize` has to match `countType`: 1 for uchar, 4 for uint.
  std::string bytes = "ply\nformat binary_little_endian 1.0\nelement vertex 8\n" + kPlyXyz + "element face 6\nproperty list " +
                      countType + " int vertex_indices\nend_header\n";
  for (double c : cube.points) appendLittleEndian(bytes, floatBits(static_cast<float>(c)), 4);
  for (std::size_t f = 0; f < cube.faces.size(); ++f) {
    // A nonzero `firstCount` replaces the first face's count, but its four indices are still
    // written. With 0xF0000000 the file thus claims a list of about four billion entries and ends
    // shortly after. Zero means the real count.
    appendLittleEndian(bytes, f == 0 && firstCount ? firstCount : cube.faces[f].size(), countSize);
    for (long long index : cube.faces[f]) appendLittleEndian(bytes, static_cast<std::uint32_t>(index), 4);
  }
  return bytes;
}

// Indices are written as they stand, and OBJ counts vertices from 1, so a sound file needs a cube
// that went through `objIndices` first. `before` goes ahead of the points, which allows a comment
// or a face that refers to points not yet given.
std::string objText(const QuadCube& cube, const std::string& before = "") {
  std::string text = before;
  for (std::size_t i = 0; i < cube.points.size(); i += 3)
    text += "v " + numberText(cube.points[i]) + " " + numberText(cube.points[i + 1]) + " " + numberText(cube.points[i + 2]) + "\n";
  for (const auto& face : cube.faces) {
    text += "f";
    for (long long index : face) text += " " + std::to_string(index);
    text += "\n";
  }
  return text;
}

// After this step the valid indices are 1 to 8. A face replaced afterwards is in the same
// numbering, which makes 0 too low and 9 one past the end.
QuadCube objIndices(QuadCube cube) {
  for (auto& face : cube.faces)
    for (long long& index : face) ++index;
  return cube;
}

// Binary STL of two triangles that declares `count`.
std::string binaryStl(std::uint32_t count) {
  // The 80-byte header is filled with x so that it does not begin with "solid", the word that
  // opens a text STL.
  std::string bytes(80, 'x');
  appendLittleEndian(bytes, count, 4);
  // A triangle takes 50 bytes: a zero normal of 12, three corners of 12 each and 2 attribute
  // bytes. The file is therefore 84 + 100 = 184 bytes long, whatever `count` says.
  for (int t = 0; t < 2; ++t) {
    bytes.append(12, '\0');
    // `float(t)` is the z of the third corner, so the two triangles differ.
    for (float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, float(t)}) appendLittleEndian(bytes, floatBits(c), 4);
    bytes.append(2, '\0');
  }
  return bytes;
}

struct FileCase {
  const char* name;
  const char* file;  // its extension chooses the reader
  // A string holds binary content as well, since its length is stored and zero bytes do not end
  // it.
  std::string bytes;
};

std::vector<FileCase> refusedFiles() {
  const QuadCube cube = quadCube();
  // Four points with no faces, for cases that write their own counts line and face lines.
  const std::string tetraPoints = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
  return {
      // OFF: counts that the file cannot hold, sizes that the reader allocates before reading.
      {"OffHugeCounts", "x.off", "OFF\n100000000 100000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
      {"OffCountsNearIntMax", "x.off", "OFF\n2147483000 2147483000 2147483000\n" + tetraPoints},
      {"OffCountsPastInt", "x.off", "OFF\n99999999999 1 0\n" + tetraPoints},
      {"OffMoreFacesThanLines", "x.off", offText(cube, "OFF", "8 600 0")},
      {"OffFaceListLongerThanItsLine", "x.off", "OFF\n4 1 0\n" + tetraPoints + "4 0 1 2\n"},
      {"OffHugeFaceList", "x.off", "OFF\n4 1 0\n" + tetraPoints + "1000000000 0 1 2\n"},
      {"OffNegativeFaceList", "x.off", "OFF\n4 1 0\n" + tetraPoints + "-1 0 1 2\n"},
      {"OffQuadIndexPastThePoints", "x.off", offText(withFace(cube, 3, {2, 6, 8, 3}))},
      {"OffNegativeIndex", "x.off", offText(withFace(cube, 3, {2, 6, -1, 3}))},
      {"OffFractionalIndex", "x.off", "OFF\n4 1 0\n" + tetraPoints + "3 0 1 2.5\n"},
      {"OffMissingCoordinate", "x.off", "OFF\n4 1 0\n0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 1 2\n"},
      {"OffColourOfTwoEntries", "x.off", offText(cube, "COFF", "", " 255 0")},
      {"OffNegativeColourIndex", "x.off", offText(cube, "COFF", "", " -5")},
      {"OffFaceColourMissingAfterOne", "x.off", "COFF\n4 2 0\n" + tetraPoints + "3 0 1 2 255 0 0\n3 0 2 3\n"},
      {"OffTextureCoordinates", "x.off", offText(cube, "STOFF", "", " 0 0")},
      {"OffHomogeneousZeroWeight", "x.off", offText(cube, "4OFF", "", " 0")},
      {"OffSkeleton", "x.off", "SKEL\n3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
      {"OffBinaryHugeCounts", "x.off", binaryOff(cube, 0x7ffffff0u, 0x7ffffff0u)},
      {"OffBinaryNegativeFaceSize", "x.off", binaryOff(withFace(cube, 0, {-1}))},
      {"OffBinaryIndexPastThePoints", "x.off", binaryOff(withFace(cube, 5, {1, 3, 7, 9}))},
      // PLY: the header CGAL's parser crashes on, indices it never checks, counts it trusts.
      {"PlyPropertyBeforeAnyElement", "x.ply", plyText(cube, kPlyXyz, "element face 6\nproperty list uchar int vertex_indices\n",
                                                       "property float stray\n")},
      {"PlyQuadIndexPastThePoints", "x.ply", plyText(withFace(cube, 1, {4, 5, 8, 6}))},
      {"PlyQuadHugeIndex", "x.ply", plyText(withFace(cube, 1, {4, 5, 0x7fffffff, 6}))},
      {"PlyQuadNegativeIndex", "x.ply", plyText(withFace(cube, 1, {4, -5, 7, 6}))},
      {"PlyBinaryHugeListCount", "x.ply", binaryPly(cube, "uint", 4, 0xF0000000u)},
      {"PlyBinaryQuadIndexPastThePoints", "x.ply", binaryPly(withFace(cube, 4, {0, 4, 6, 1000000}))},
      {"PlyHugeVertexCount", "x.ply", "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\n" + kPlyXyz +
                                          "end_header\n" + std::string(24, '\0')},
      {"PlyIntegerCoordinates", "x.ply", plyText(quadCube(0, 0, 0), "property int x\nproperty int y\nproperty int z\n")},
      {"PlyColourOfAnotherType", "x.ply",
       plyText(cube, kPlyXyz, "element face 6\nproperty list uchar int vertex_indices\nproperty uchar red\n"
                              "property float green\nproperty uchar g\nproperty uchar b\n")},
      {"PlyHalfedgesWithSignedIds", "x.ply",
       plyText(cube, kPlyXyz, "element face 6\nproperty list uchar int vertex_indices\nelement halfedge 1\n"
                              "property int source\nproperty int target\n") + "0 1\n"},
      {"PlyFacesElementIndexPastThePoints", "x.ply",
       plyText(withFace(cube, 1, {4, 5, 9, 6}), kPlyXyz, "element faces 6\nproperty list uchar int vertex_indices\n")},
      // OBJ: indices CGAL's reader lets through (0, one past the points, relative before any point).
      {"ObjQuadIndexZero", "x.obj", objText(withFace(objIndices(cube), 2, {1, 2, 0, 5}))},
      {"ObjQuadIndexOnePastThePoints", "x.obj", objText(withFace(objIndices(cube), 2, {1, 2, 9, 5}))},
      {"ObjRelativeIndexBeforeThePoints", "x.obj", "f -8 -7 -6 -5\n" + objText(objIndices(cube))},
      // STL: a binary count the file cannot hold.
      {"StlBinaryCountPastTheFile", "x.stl", binaryStl(0xffffffffu)},
  };
}

// The union of the fixture's a.off and b_ascii.stl, with each file between them.
class GeometryCliRefusedFile : public GeometryCliFixture, public testing::WithParamInterface<FileCase> {};

// The file sits between two sound ones in the manifest, so the run has to go on after the failure
// and still unite the third mesh with the first.
TEST_P(GeometryCliRefusedFile, IsReportedAndTakesPartAsAnEmptyMesh) {
  const FileCase& c = GetParam();
  writeText(path(c.file), c.bytes);
  const std::string manifest = writeManifest({"a.off", c.file, "b_ascii.stl"});
  // The clock is read right before and after the run, so writing the files and reading the result
  // are not counted.
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun run = runCli({"--combine_meshes", manifest, path("out.off")});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_EQ(run.status, 0);
  // The whole error text is compared, so a second message or a warning from a reader fails the
  // test too.
  EXPECT_EQ(run.err, "ERROR: failed to load mesh file: " + path(c.file) + "\n");
  FlatMesh result;
  ASSERT_TRUE(readOff(path("out.off"), result));
  // The cubes at 0 and at 0.5 overlap in a cube of side 0.5, so the union has 2 - 0.125 = 1.875.
  // The unreadable file must add nothing to it.
  EXPECT_NEAR(enclosedVolume(result.points.data(), result.triangles.data(), result.triangleCount()), 1.875,
              1e-12);
  // Unchecked, these reach gigabytes and tens of seconds; the union of two cubes needs neither.
  EXPECT_LT(seconds, 20.0);
  // The peak is in kilobytes, so the limit is 512 MiB.
  EXPECT_LT(run.peakKilobytes, 512 * 1024);
}

// The case's name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique in the list.
INSTANTIATE_TEST_SUITE_P(GeometryCli, GeometryCliRefusedFile, testing::ValuesIn(refusedFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// The files in this list describe the cube that `quadCube` makes by default, so one expected
// volume serves them all.
std::vector<FileCase> soundFiles() {
  const QuadCube cube = quadCube();
  // In the CRLF case `substr(10)` cuts off "OFF\n" and "8 6 0\n", 4 + 6 characters, because the
  // case writes its own versions of these two lines with comments and blank lines around them.
  return {
      {"OffQuads", "x.off", offText(cube)},
      {"OffCommentsBlankLinesAndCrlf", "x.off", "# made by hand\r\nOFF\r\n# counts\r\n8 6 0\r\n\r\n" + offText(cube).substr(10)},
      {"OffPointColours", "x.off", offText(cube, "COFF", "", " 255 128 0")},
      {"OffPointColourIndices", "x.off", offText(cube, "COFF", "", " 7")},
      {"OffFaceColours", "x.off", offText(cube, "COFF", "", "", " 0.5 0.25 1")},
      {"OffNormals", "x.off", offText(cube, "NOFF", "", " 0 0 1")},
      {"OffHomogeneous", "x.off", offText(cube, "4OFF", "", " 1")},
      {"OffColoursNormalsHomogeneous", "x.off", offText(cube, "CN4OFF", "", " 1 0 0 1 1 10 20 30")},
      {"OffBinary", "x.off", binaryOff(cube)},
      {"PlyTextQuads", "x.ply", plyText(cube)},
      {"PlyBinaryQuads", "x.ply", binaryPly(cube)},
      {"PlyDoubleCoordinatesUnsignedIndices", "x.ply",
       plyText(cube, "property double x\nproperty double y\nproperty double z\n",
               "element face 6\nproperty list uchar uint vertex_indices\n")},
      {"ObjQuads", "x.obj", objText(objIndices(cube), "# comment\n")},
      {"StlBinaryWithTrailingBytes", "x.stl", binaryStlBytes(geometry::cube({.25, -.625, .375}, 1.0)) + std::string(20, 'x')},
  };
}

// The fixture is set up again for every case, so the meshes that the manifest names are written
// before the case adds its own file.
class GeometryCliSoundFile : public GeometryCliFixture, public testing::WithParamInterface<FileCase> {};

TEST_P(GeometryCliSoundFile, IsUnitedWithTheOthers) {
  const FileCase& c = GetParam();
  writeText(path(c.file), c.bytes);
  const std::string manifest = writeManifest({"a.off", c.file, "b_ascii.stl"});
  const ProgramRun run = runCli({"--combine_meshes", manifest, path("out.off")});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  FlatMesh result;
  ASSERT_TRUE(readOff(path("out.off"), result));
  // A union that lost or flipped a triangle could still come close in volume, so the surface is
  // checked as well.
  EXPECT_TRUE(isClosedAndOriented(result.triangles.data(), result.triangleCount()));
  // The file's cube overlaps the one at 0 in 0.75 * 0.375 * 0.625 = 0.17578125. It ends at y =
  // 0.375 and so misses the cube at 0.5. Three cubes less 0.125 and 0.17578125 leave 2.69921875.
  EXPECT_NEAR(enclosedVolume(result.points.data(), result.triangles.data(), result.triangleCount()),
              2.69921875, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(GeometryCli, GeometryCliSoundFile, testing::ValuesIn(soundFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::test
