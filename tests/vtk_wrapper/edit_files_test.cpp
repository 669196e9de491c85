// PLY files with colours, hostile PLY input, the STL self-tests and the test sphere, through the
// library's exports.
#include <gtest/gtest.h>

#include <vtkObject.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "library_loader.h"
#include "temp_folder.h"
#include "test_meshes.h"

namespace {

using namespace qx::test;

using ReadPly = void(const char*, int, float*, int*, int*, int*, int*);
using WritePly = void(const char*, int, const float*, int, const int*, int, const int*);
using PassStl = void(const char*, int, const float*, int, const int*, int);
using GetStl = void(const char*, int, float*, int*, int*, int*);
using DummySphere = void(float*, int*, int*, int*);

// The folder is shared by the whole suite, while gtest builds a new fixture, and with it a new
// LoadedLibrary, for each test. Files from one test stay visible to later ones, so a test that
// relies on a file being absent needs a name no other test writes.
class MeshFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = std::make_unique<TempFolder>("qx_edit_files_"); }
  // Resetting here destroys the folder object when the suite ends instead of leaving it to static
  // destruction at program exit.
  static void TearDownTestSuite() { folder_.reset(); }

  static std::string pathFor(const std::string& name) { return *folder_ / name; }

  static std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = pathFor(name);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is handed to a reader. Binary mode keeps CRLF and control bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, so a check that some text is absent
    // would also pass for a missing file.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // The export is not told the capacity, so it must cover the points, triangles and colours of the
  // file being read. The path goes over as bytes plus a length.
  Output readPly(const std::string& path, std::size_t capacity = 16) {
    Output out(capacity);
    readPly_(path.data(), static_cast<int>(path.size()), out.points.data(), &out.numPoints, out.triangles.data(),
             &out.numTriangles, out.colours.data());
    return out;
  }

  // No colour count is passed: `colours` must hold three values for each point of the mesh.
  void writePly(const std::string& path, const FlatMesh& mesh, const std::vector<int>& colours) {
    writePly_(path.data(), static_cast<int>(path.size()), mesh.points.data(), mesh.numPoints(),
              mesh.triangles.data(), mesh.numTriangles(), colours.data());
  }

  // This must stay the first of the non-static members, because the initialisers below call bind
  // on it.
  qx::test::LoadedLibrary lib_{QX_LIB_QUORVIX_VTK_WRAPPER};
  ReadPly* readPly_ = lib_.bind<ReadPly>("GetPlyMeshDataFromVTK");
  WritePly* writePly_ = lib_.bind<WritePly>("WritePlyMeshData");
  PassStl* passStl_ = lib_.bind<PassStl>("TestPassMeshDataToVTK");
  GetStl* getStl_ = lib_.bind<GetStl>("TestGetMeshDataFromVTK");
  DummySphere* dummySphere_ = lib_.bind<DummySphere>("TestGetDummyMeshDataFromVTK");

  static std::unique_ptr<TempFolder> folder_;
};

std::unique_ptr<TempFolder> MeshFiles::folder_;

// Tetrahedron with consistently oriented faces: the normals pass keeps every winding.
FlatMesh Tetrahedron() { return {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}}; }

const char kAsciiVertices[] = "0 0 0\n1 0 0\n0 1 0\n";

// `elements` has to end with a newline, since end_header follows it directly. Nothing compares the
// declared counts with `body`, which lets the malformed cases disagree on purpose.
std::string AsciiPly(const std::string& elements, const std::string& body) {
  return "ply\nformat ascii 1.0\n" + elements + "end_header\n" + body;
}

const std::string kXyz = "property float x\nproperty float y\nproperty float z\n";
const std::string kFaces = "element face 1\nproperty list uchar int vertex_indices\n";

void AppendLittleEndian(std::string& bytes, std::uint32_t value, int size) {
  // Shifting makes the byte order independent of the host. For example 99999999 is 0x05F5E0FF and
  // is written as FF E0 F5 05; with size 1 only the lowest byte is kept.
  for (int k = 0; k < size; ++k) bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xff));
}

// Binary little-endian file with the given declared counts and body, for corrupt-body cases.
std::string BinaryPly(const std::string& vertexCount, const std::string& faceCount, const FlatMesh& mesh,
                      const std::vector<std::vector<int>>& faces) {
  // The counts are text, so a header can declare values that no int holds, such as 99999999999, or
  // a negative one, whatever the body contains.
  std::string bytes = "ply\nformat binary_little_endian 1.0\nelement vertex " + vertexCount + "\n" + kXyz +
                      "element face " + faceCount + "\nproperty list uchar int vertex_indices\nend_header\n";
  for (float coordinate : mesh.points) {
    std::uint32_t raw;
    // Copying the bytes gives the float's bit pattern without breaking the aliasing rules that a
    // pointer cast would.
    std::memcpy(&raw, &coordinate, 4);
    AppendLittleEndian(bytes, raw, 4);
  }
  for (const auto& face : faces) {
    // The list length takes one byte and each index four, as the header's "uchar int" declares. A
    // negative index such as -5 is written in two's complement as FB FF FF FF.
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(face.size()), 1);
    for (int index : face) AppendLittleEndian(bytes, static_cast<std::uint32_t>(index), 4);
  }
  return bytes;
}

// These are the same faces, in the same order and winding, as in Tetrahedron(), so a sound binary
// file must read back as that mesh's triangles.
const std::vector<std::vector<int>> kTetrahedronFaces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};

TEST_F(MeshFiles, PlyRoundTripKeepsPointsTrianglesAndColours) {
  const FlatMesh mesh = Tetrahedron();
  // Three values for each of the four points. 300 and 256 do not fit a uchar, so they test what
  // the writer keeps: the low byte, 300 - 256 = 44 and 256 - 256 = 0.
  const std::vector<int> colours = {255, 0, 10, 1, 2, 3, 300, 256, 128, 7, 8, 9};
  const std::string path = pathFor("coloured.ply");
  writePly(path, mesh, colours);

  const std::string file = readFile(path);
  EXPECT_NE(file.find("format binary_little_endian 1.0"), std::string::npos);
  EXPECT_NE(file.find("property uchar red\nproperty uchar green\nproperty uchar blue\n"), std::string::npos);

  const Output out = readPly(path);
  ASSERT_EQ(out.numPoints, 4);
  ASSERT_EQ(out.numTriangles, 4);
  // Exact comparison works because the coordinates are 0 and 1, which a float holds exactly, and
  // the binary format stores the floats' bits.
  EXPECT_EQ(out.mesh().points, mesh.points);
  EXPECT_EQ(out.mesh().triangles, mesh.triangles);
  const std::vector<int> lowBytes = {255, 0, 10, 1, 2, 3, 44, 0, 128, 7, 8, 9};
  EXPECT_EQ(std::vector<int>(out.colours.begin(), out.colours.begin() + 12), lowBytes);
  EXPECT_EQ(out.colours[12], Output::kMarker);  // nothing past the points
}

TEST_F(MeshFiles, OneNegativeColourWritesNoColoursAndReadsBackAsMinusOne) {
  const FlatMesh mesh = Tetrahedron();
  const std::string path = pathFor("uncoloured.ply");
  // Only the last of the twelve values is negative, yet the colours of all four points are
  // dropped, not just those of the last one.
  writePly(path, mesh, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1});
  // The search covers the file's contents, not its name, which itself contains "red".
  EXPECT_EQ(readFile(path).find("red"), std::string::npos);

  const Output out = readPly(path);
  ASSERT_EQ(out.numPoints, 4);
  EXPECT_EQ(out.mesh().points, mesh.points);
  EXPECT_EQ(std::vector<int>(out.colours.begin(), out.colours.begin() + 12), std::vector<int>(12, -1));
}

TEST_F(MeshFiles, ColoursAreReportedOnlyForPlainRgbVertexProperties) {
  struct Case {
    const char* name;
    std::string vertexProperties;
    std::string faceElement;
    std::string body;
    std::vector<int> expected;
  };
  const std::string uchar = "property uchar ";
  // The diffuse_ names count as colours just like the plain ones. An added alpha property, or
  // colours that belong to the faces, make all nine values -1 while the geometry is still read.
  const Case cases[] = {
      {"rgb", uchar + "red\n" + uchar + "green\n" + uchar + "blue\n", kFaces,
       "0 0 0 1 2 3\n1 0 0 4 5 6\n0 1 0 7 8 9\n3 0 1 2\n", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"diffuse", uchar + "diffuse_red\n" + uchar + "diffuse_green\n" + uchar + "diffuse_blue\n", kFaces,
       "0 0 0 1 2 3\n1 0 0 4 5 6\n0 1 0 7 8 9\n3 0 1 2\n", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"alpha", uchar + "red\n" + uchar + "green\n" + uchar + "blue\n" + uchar + "alpha\n", kFaces,
       "0 0 0 1 2 3 4\n1 0 0 4 5 6 7\n0 1 0 7 8 9 0\n3 0 1 2\n", std::vector<int>(9, -1)},
      {"face colours", "", kFaces + uchar + "red\n" + uchar + "green\n" + uchar + "blue\n",
       std::string(kAsciiVertices) + "3 0 1 2 9 9 9\n", std::vector<int>(9, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        writeFile(std::string(c.name) + ".ply",
                  AsciiPly("element vertex 3\n" + kXyz + c.vertexProperties + c.faceElement, c.body));
    const Output out = readPly(path);
    ASSERT_EQ(out.numPoints, 3);
    ASSERT_EQ(out.numTriangles, 1);
    EXPECT_EQ(std::vector<int>(out.colours.begin(), out.colours.begin() + 9), c.expected);
  }
}

TEST_F(MeshFiles, MissingFileGivesZeroCountsAndSilencesVtk) {
  // The flag is switched on first so that the last check proves the call turned it off. It is
  // global to VTK, so the change made inside the library is visible here and outlasts the call.
  vtkObject::GlobalWarningDisplayOn();
  const Output out = readPly(pathFor("no such file.ply"));
  EXPECT_EQ(out.numPoints, 0);
  EXPECT_EQ(out.numTriangles, 0);
  Output copy = out;
  // The counts were just checked as zero. Putting the marker back in a copy lets untouched() judge
  // the buffers alone.
  copy.numPoints = copy.numTriangles = Output::kMarker;
  EXPECT_TRUE(copy.untouched());
  EXPECT_EQ(vtkObject::GetGlobalWarningDisplay(), 0);
}

TEST_F(MeshFiles, PathIsExactlyTheGivenBytes) {
  const FlatMesh mesh = Tetrahedron();
  const std::string path = pathFor("exact.ply");
  writePly(path, mesh, std::vector<int>(12, 1));

  struct Case {
    const char* name;
    std::string buffer;
    int length;
    int expectedPoints;
  };
  // The first buffer goes on after the path, so only the length can end it. In the second the
  // length covers the path, the NUL and the four letters of "junk", and the name must still stop
  // at the NUL. Negative and zero lengths name no file and give zero points.
  const Case cases[] = {
      {"no terminating NUL", path + "junk", static_cast<int>(path.size()), 4},
      {"inner NUL ends the name", path + std::string(1, '\0') + "junk", static_cast<int>(path.size()) + 5, 4},
      {"negative length is empty", path, -5, 0},
      {"zero length", path, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Output out(8);
    readPly_(c.buffer.data(), c.length, out.points.data(), &out.numPoints, out.triangles.data(), &out.numTriangles,
             out.colours.data());
    EXPECT_EQ(out.numPoints, c.expectedPoints);
  }
}

TEST_F(MeshFiles, MalformedPlyFilesGiveZeroCountsAndTouchNoBuffer) {
  const FlatMesh tetra = Tetrahedron();
  // A well-formed file from which the truncated cases are cut. Dropping 7 bytes leaves 6 of the
  // last face's 13, and the first 40 bytes end inside the word "element" of the third header line.
  const std::string good = BinaryPly("4", "4", tetra, kTetrahedronFaces);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each case breaks one rule of an otherwise plausible file. Some sit right on a limit: index 4
  // with four points, or index 3 with three. A list count of 259 would wrap to 3 in a uchar and
  // then match the three indices that follow, so the count has to be checked before it is
  // narrowed.
  const Case cases[] = {
      {"index past the points", BinaryPly("4", "4", tetra, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 99999999}})},
      {"negative index", BinaryPly("4", "4", tetra, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, -5}})},
      {"index equal to the point count", BinaryPly("4", "4", tetra, {{0, 2, 1}, {0, 1, 4}, {0, 3, 2}, {1, 2, 3}})},
      {"huge vertex count", BinaryPly("2000000000", "4", tetra, kTetrahedronFaces)},
      {"huge face count", BinaryPly("4", "2000000000", tetra, kTetrahedronFaces)},
      {"count past 32 bits", BinaryPly("4", "99999999999", tetra, kTetrahedronFaces)},
      {"negative count", BinaryPly("-4", "4", tetra, kTetrahedronFaces)},
      {"truncated body", good.substr(0, good.size() - 7)},
      {"truncated header", good.substr(0, 40)},
      {"face of no vertex", BinaryPly("4", "4", tetra, {{0, 2, 1}, {}, {0, 3, 2}, {1, 2, 3}})},
      {"face of one vertex", BinaryPly("4", "4", tetra, {{0, 2, 1}, {3}, {0, 3, 2}, {1, 2, 3}})},
      {"face of two vertices", BinaryPly("4", "4", tetra, {{0, 2, 1}, {0, 1}, {0, 3, 2}, {1, 2, 3}})},
      {"ascii index past the points", AsciiPly("element vertex 3\n" + kXyz + kFaces, std::string(kAsciiVertices) + "3 0 1 3\n")},
      {"ascii list longer than its line", AsciiPly("element vertex 3\n" + kXyz + kFaces, std::string(kAsciiVertices) + "4 0 1 2\n")},
      {"ascii list count past its type", AsciiPly("element vertex 3\n" + kXyz + kFaces, std::string(kAsciiVertices) + "259 0 1 2\n")},
      {"ascii missing coordinate", AsciiPly("element vertex 3\n" + kXyz + kFaces, "0 0\n1 0 0\n0 1 0\n3 0 1 2\n")},
      {"ascii extra word", AsciiPly("element vertex 3\n" + kXyz + kFaces, "0 0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n")},
      {"ascii fractional index", AsciiPly("element vertex 3\n" + kXyz + kFaces, std::string(kAsciiVertices) + "3 0 1 1.5\n")},
      {"ascii missing lines", AsciiPly("element vertex 3\n" + kXyz + kFaces, "0 0 0\n1 0 0\n")},
      {"ascii line longer than the reader's buffer",
       AsciiPly("element vertex 3\n" + kXyz + kFaces, "0" + std::string(5000, ' ') + "0 0\n1 0 0\n0 1 0\n3 0 1 2\n")},
      {"ascii control byte", AsciiPly("element vertex 3\n" + kXyz + kFaces, "0\f0 0\n1 0 0\n0 1 0\n3 0 1 2\n")},
      {"unknown property type", AsciiPly("element vertex 3\n" + kXyz + "element face 1\nproperty list uchar blah vertex_indices\n",
                                         std::string(kAsciiVertices) + "3 0 1 2\n")},
      {"float vertex indices", AsciiPly("element vertex 3\n" + kXyz + "element face 1\nproperty list uchar float vertex_indices\n",
                                        std::string(kAsciiVertices) + "3 0 1 2\n")},
      {"element without properties", AsciiPly("element vertex 3\n" + kXyz + "element edge 2000000000\n" + kFaces,
                                              std::string(kAsciiVertices) + "3 0 1 2\n")},
      {"unknown header keyword", AsciiPly("element vertex 3\n" + kXyz + "bogus line\n" + kFaces,
                                          std::string(kAsciiVertices) + "3 0 1 2\n")},
      {"vertices without z", AsciiPly("element vertex 3\nproperty float x\nproperty float y\n" + kFaces,
                                      "0 0\n1 0\n0 1\n3 0 1 2\n")},
      {"no vertex element", AsciiPly(kFaces, "3 0 1 2\n")},
      {"faces before the vertices", AsciiPly(kFaces + "element vertex 3\n" + kXyz, "3 0 1 2\n" + std::string(kAsciiVertices))},
      {"other element before the vertices", AsciiPly("element material 1\nproperty float k\nelement vertex 3\n" + kXyz + kFaces,
                                                     "5\n" + std::string(kAsciiVertices) + "3 0 1 2\n")},
      {"other element between vertices and faces", AsciiPly("element vertex 3\n" + kXyz + "element material 1\nproperty float k\n" + kFaces,
                                                            std::string(kAsciiVertices) + "5\n3 0 1 2\n")},
      {"face element without vertex indices", AsciiPly("element vertex 3\n" + kXyz + "element face 1\nproperty list uchar int other\n",
                                                       std::string(kAsciiVertices) + "3 0 1 2\n")},
      {"ascii last line without newline", AsciiPly("element vertex 3\n" + kXyz + kFaces, std::string(kAsciiVertices) + "3 0 1 2")},
      {"ascii list the reader does not take", AsciiPly("element vertex 3\n" + kXyz + kFaces + "property list uchar float foo\n",
                                                      std::string(kAsciiVertices) + "3 0 1 2 2 0.5 0.5\n")},
      {"ascii faces with both index lists", AsciiPly("element vertex 3\n" + kXyz + kFaces + "property list uchar int vertex_index\n",
                                                   std::string(kAsciiVertices) + "3 0 1 2 3 2 1 0\n")},
      {"property named twice", AsciiPly("element vertex 3\n" + kXyz + kFaces + "property list uchar int vertex_indices\n",
                                        std::string(kAsciiVertices) + "3 0 1 2 3 0 1 2\n")},
      {"no end of header", "ply\nformat ascii 1.0\nelement vertex 3\n" + kXyz},
      {"not a ply file", "solid nothing\nendsolid\n"},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case overwrites the same file, so the trace name is what identifies a failing input.
    // The fresh Output starts with markers, which the check below relies on.
    const Output out = readPly(writeFile("malformed.ply", c.bytes));
    EXPECT_EQ(out.numPoints, 0);
    EXPECT_EQ(out.numTriangles, 0);
    Output rest = out;
    rest.numPoints = rest.numTriangles = Output::kMarker;
    // A zero count alone would not show whether part of the mesh had been copied out before the
    // error was found.
    EXPECT_TRUE(rest.untouched());
  }
}

TEST_F(MeshFiles, UnusualButSoundPlyFilesAreRead) {
  const FlatMesh tetra = Tetrahedron();
  struct Case {
    const char* name;
    std::string bytes;
    int points;
    std::vector<int> triangles;
  };
  const std::string elements = "element vertex 3\n" + kXyz + kFaces;
  // These mark the other side of the limits tested above: an element with count 0 may precede the
  // vertices, and further elements may follow the faces. Where two faces give different texture
  // coordinates to shared points 1 and 2, those points are not split, so the count stays 4. A file
  // without faces still returns its points.
  const Case cases[] = {
      {"binary", BinaryPly("4", "4", tetra, kTetrahedronFaces), 4, tetra.triangles},
      // A quadrilateral hands on its first three ids, like every polygon of the library's results.
      {"quadrilateral", AsciiPly("element vertex 4\n" + kXyz + kFaces, "0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n"), 4, {0, 1, 2}},
      {"tabs, runs of spaces, CRLF", AsciiPly(elements, "0\t0 0\r\n  1  0   0  \r\n0 1 0\r\n3\t0 1\t2\r\n"), 3, {0, 1, 2}},
      {"vertex_index list", AsciiPly("element vertex 3\n" + kXyz + "element face 1\nproperty list uchar int vertex_index\n",
                                     std::string(kAsciiVertices) + "3 0 1 2\n"), 3, {0, 1, 2}},
      {"ascii texture coordinates on faces", AsciiPly(elements + "property list uchar float texcoord\n",
                                                    std::string(kAsciiVertices) + "3 0 1 2 6 0 0 1 0 0 1\n"), 3, {0, 1, 2}},
      {"texture coordinates differing at shared points",
       AsciiPly("element vertex 4\n" + kXyz + "element face 2\nproperty list uchar int vertex_indices\nproperty list uchar float texcoord\n",
                "0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2 6 0 0 1 0 0 1\n3 2 1 3 6 0.5 0.5 0.2 0.2 1 1\n"), 4, {0, 1, 2, 2, 1, 3}},
      {"points only", AsciiPly("element vertex 3\n" + kXyz, kAsciiVertices), 3, {}},
      {"other elements after the faces and empty ones before",
       AsciiPly("element material 0\nproperty float k\n" + elements + "element extra 1\nproperty float k\n",
                std::string(kAsciiVertices) + "3 0 1 2\n5\n"), 3, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Output out = readPly(writeFile("sound.ply", c.bytes));
    ASSERT_EQ(out.numPoints, c.points);
    // The whole list is compared, so a wrong triangle count fails here as well.
    EXPECT_EQ(out.mesh().triangles, c.triangles);
  }
}

// Text files whose points carry texture coordinates beside the faces' texcoord lists: VTK 9.1 reads
// those through an unset pointer; they come back with the same points, triangles and colours as
// without texture coordinates.
TEST_F(MeshFiles, TextPlyWithPointAndFaceTextureCoordinatesIsRead) {
  const std::string rgb = "property uchar red\nproperty uchar green\nproperty uchar blue\n";
  const std::string faces = kFaces + "property list uchar float texcoord\n";
  // Three vertex indices, then a list of six floats, which is one coordinate pair for each corner.
  const std::string faceLine = "3 0 1 2 6 0 0 1 0 0 1\n";
  const std::vector<float> points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::vector<int> colours = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    const char* name;
    std::vector<std::string> textureProperties;
  };
  // The pairs appear under each accepted naming, in reverse order, next to an extra property and
  // both at once, since the result must not depend on where the coordinates stand among the vertex
  // properties.
  const Case cases[] = {
      {"u v", {"u", "v"}},
      {"texture_u texture_v", {"texture_u", "texture_v"}},
      {"s t", {"s", "t"}},
      {"v before u", {"v", "u"}},
      {"u v beside a property named _", {"_", "u", "v"}},
      {"both pairs", {"u", "v", "texture_u", "texture_v"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string properties, values;
    for (const std::string& name : c.textureProperties) {
      // Names and values grow together so that each vertex line has exactly as many words as the
      // header declares. For "u v" the first line becomes "0 0 0 0.5 0.5 1 2 3": position,
      // texture, colour, in header order.
      properties += "property float " + name + "\n";
      values += " 0.5";
    }
    const std::string body = "0 0 0" + values + " 1 2 3\n1 0 0" + values + " 4 5 6\n0 1 0" + values + " 7 8 9\n" + faceLine;
    const Output out = readPly(writeFile("textured.ply", AsciiPly("element vertex 3\n" + kXyz + properties + rgb + faces, body)));
    ASSERT_EQ(out.numPoints, 3);
    ASSERT_EQ(out.numTriangles, 1);
    EXPECT_EQ(out.mesh().points, points);
    EXPECT_EQ(out.mesh().triangles, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::vector<int>(out.colours.begin(), out.colours.begin() + 9), colours);
  }
}

TEST_F(MeshFiles, WritingNoPointsCreatesNoFile) {
  const std::string path = pathFor("empty.ply");
  // With a count of zero the null pointers must not be read. Both writers get the same path, so
  // the single check below covers the PLY and the STL export.
  writePly_(path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, 0, nullptr);
  passStl_(path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MeshFiles, StlSelfTestRoundTripMergesCoincidentCorners) {
  // A cube as a triangle soup: every triangle with its own three corners.
  const FlatMesh cube = cubeMesh({0, 0, 0}, 1);
  FlatMesh soup;
  // Each index becomes a new point, and the id pushed is that of the point just added. The cube's
  // 12 triangles thus give 36 points, with ids 0 to 35 in order.
  for (int id : cube.triangles) {
    soup.points.insert(soup.points.end(), cube.points.begin() + 3 * id, cube.points.begin() + 3 * id + 3);
    soup.triangles.push_back(soup.numPoints() - 1);
  }
  struct Case {
    const char* name;
    FlatMesh mesh;
  };
  for (const Case& c : {Case{"shared corners", cube}, Case{"soup", soup}}) {
    SCOPED_TRACE(c.name);
    const std::string path = pathFor("cube.stl");
    passStl_(path.data(), static_cast<int>(path.size()), c.mesh.points.data(), c.mesh.numPoints(),
             c.mesh.triangles.data(), c.mesh.numTriangles());
    const std::string file = readFile(path);
    // Binary STL has an 80-byte header, a 4-byte count and 50 bytes a triangle, here 684 bytes.
    // The size therefore shows both the format and that no triangle was lost.
    ASSERT_EQ(file.size(), 84u + 50u * 12u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(file.rfind("Visualization Toolkit generated SLA File", 0), 0u);

    Output out(64);
    getStl_(path.data(), static_cast<int>(path.size()), out.points.data(), &out.numPoints, out.triangles.data(),
            &out.numTriangles);
    // STL stores the corners of every triangle separately, 36 in all, even for the mesh that
    // shared them. Getting 8 points back means that coincident corners were merged on reading.
    EXPECT_EQ(out.numPoints, 8);
    EXPECT_EQ(out.numTriangles, 12);
    EXPECT_NEAR(signedVolume(out.mesh()), 1.0, 1e-6);
  }
}

// Binary STL: 80-byte header, declared count, then 50 bytes a triangle.
std::string BinaryStl(std::uint32_t declaredCount, int triangles) {
  // The filler keeps the header from starting with "solid", the word that opens a text STL file.
  std::string bytes(80, 'x');
  AppendLittleEndian(bytes, declaredCount, 4);
  // The same corners are written for every triangle; the last one is (0, 1, 2) when two triangles
  // are requested.
  const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, static_cast<float>(triangles)};
  for (int t = 0; t < triangles; ++t) {
    bytes.append(12, '\0');  // facet normal
    for (float c : corners) {
      std::uint32_t raw;
      std::memcpy(&raw, &c, 4);
      AppendLittleEndian(bytes, raw, 4);
    }
    // The two attribute bytes complete the record: 12 for the normal, 36 for the corners and 2
    // here make 50.
    bytes.append(2, '\0');
  }
  return bytes;
}

TEST_F(MeshFiles, MalformedStlFilesGiveZeroCountsOrAWellFormedMesh) {
  const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n";
  // The third file holds the 84 bytes before the triangles, one whole triangle and 20 bytes of the
  // second. The sixth stops after "vertex 0 0", in the middle of a corner.
  const std::string cases[] = {
      BinaryStl(0xffffffffu, 2),                      // huge declared count
      BinaryStl(5, 2),                                // more declared than present
      BinaryStl(2, 2).substr(0, 84 + 50 + 20),        // truncated triangle
      "solid a\n" + facet + "endloop\nendfacet\nendsolid a\n",                                   // two corners
      "solid a\n" + facet + "vertex 0 1 0\nvertex 1 1 1\nendloop\nendfacet\nendsolid a\n",     // four corners
      "solid a\n" + facet.substr(0, 40),                                                           // truncated text
      "solid a\nfoo bar\n\x01\x02",
      "abc",
  };
  for (const std::string& bytes : cases) {
    const std::string path = writeFile("malformed.stl", bytes);
    Output out(8);
    getStl_(path.data(), static_cast<int>(path.size()), out.points.data(), &out.numPoints, out.triangles.data(),
            &out.numTriangles);
    // Whether a damaged file yields nothing or its readable part is left open. What must hold is
    // that the counts are sane and every index refers to a returned point. No input contains more
    // than two triangles, and that limit also bounds the loop below.
    ASSERT_GE(out.numPoints, 0);
    ASSERT_LE(out.numTriangles, 2);
    for (int i = 0; i < 3 * out.numTriangles; ++i) {
      EXPECT_GE(out.triangles[i], 0);
      EXPECT_LT(out.triangles[i], out.numPoints);
    }
  }
}

TEST_F(MeshFiles, StlSelfTestOnMissingFileGivesZeroCounts) {
  const std::string path = pathFor("missing.stl");
  Output out(4);
  getStl_(path.data(), static_cast<int>(path.size()), out.points.data(), &out.numPoints, out.triangles.data(),
          &out.numTriangles);
  // The counts must be overwritten with zero, not left at the marker, because a caller has no
  // return value to tell it that the read failed.
  EXPECT_EQ(out.numPoints, 0);
  EXPECT_EQ(out.numTriangles, 0);
}

TEST_F(MeshFiles, DummySphereHasPolesFirstAndRadiusTen) {
  // The buffers need room for the triangles, which outnumber the points. The two counts asserted
  // below fit a closed triangulated sphere, where triangles = 2 x points - 4: 2 x 9802 - 4 =
  // 19600.
  Output out(19600);
  dummySphere_(out.points.data(), &out.numPoints, out.triangles.data(), &out.numTriangles);
  ASSERT_EQ(out.numPoints, 9802);
  ASSERT_EQ(out.numTriangles, 19600);
  // The poles are compared exactly, whereas the other points are only held to the radius within a
  // tolerance.
  EXPECT_EQ(std::vector<float>(out.points.begin(), out.points.begin() + 6), (std::vector<float>{0, 0, 10, 0, 0, -10}));
  for (int j = 0; j < out.numPoints; ++j) {
    const float* p = &out.points[3 * static_cast<std::size_t>(j)];
    // ASSERT stops at the first bad point, where EXPECT could print thousands of failures.
    ASSERT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 10.0f, 1e-5f) << "point " << j;
  }
  for (int i = 0; i < 3 * out.numTriangles; ++i) ASSERT_LT(out.triangles[i], out.numPoints);
}

}  // namespace
