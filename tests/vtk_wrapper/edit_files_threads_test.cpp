// PLY files read and written from several host threads at once: every call gives what it gives
// alone, and the process survives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "library_loader.h"
#include "temp_folder.h"
#include "test_meshes.h"

namespace {

using namespace qx::test;

using ReadPly = void(const char*, int, float*, int*, int*, int*, int*);
using WritePly = void(const char*, int, const float*, int, const int*, int, const int*);

// Equality compares floats exactly, with no tolerance, so a result that differs in one coordinate,
// index or colour counts as a mismatch.
struct PlyResult {
  std::vector<float> points;
  std::vector<int> triangles;
  std::vector<int> colours;
  bool operator==(const PlyResult& other) const {
    return points == other.points && triangles == other.triangles && colours == other.colours;
  }
};

class PlyFilesFromThreads : public ::testing::Test {
 protected:
  std::string pathFor(const std::string& name) const { return folder_ / name; }

  // The bound function takes no buffer size, so capacity has to cover both the points and the
  // triangles of the file being read.
  PlyResult read(const std::string& path, std::size_t capacity) const {
    Output out(capacity);
    readPly_(path.data(), static_cast<int>(path.size()), out.points.data(), &out.numPoints, out.triangles.data(),
             &out.numTriangles, out.colours.data());
    // A negative count cannot serve as a range length, so it yields an empty mesh, which then
    // compares unequal to a filled baseline.
    const FlatMesh mesh = out.numPoints >= 0 && out.numTriangles >= 0 ? out.mesh() : FlatMesh{};
    // Colours come as three ints per point, so 4 points give 12 values; the clamp turns a negative
    // count into an empty colour list.
    const std::size_t colourCount = 3 * static_cast<std::size_t>(std::max(out.numPoints, 0));
    return {mesh.points, mesh.triangles, std::vector<int>(out.colours.begin(), out.colours.begin() + colourCount)};
  }

  void write(const std::string& path, const FlatMesh& mesh, const std::vector<int>& colours) const {
    writePly_(path.data(), static_cast<int>(path.size()), mesh.points.data(), mesh.numPoints(), mesh.triangles.data(),
              mesh.numTriangles(), colours.data());
  }

  // lib_ is declared before the two pointers because their initialisers call it, and members are
  // destroyed in reverse order, so the library object outlives them.
  qx::test::LoadedLibrary lib_{QX_LIB_QUORVIX_VTK_WRAPPER};
  ReadPly* readPly_ = lib_.bind<ReadPly>("GetPlyMeshDataFromVTK");
  WritePly* writePly_ = lib_.bind<WritePly>("WritePlyMeshData");
  qx::test::TempFolder folder_{"qx_ply_threads_"};
};

std::string AsciiColouredTetrahedron() {
  // A vertex row holds x, y, z and then red, green, blue; a face row starts with its corner count,
  // 3. The twelve colour values all differ, so swapped channels or points would show.
  return "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
         "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 4\n"
         "property list uchar int vertex_indices\nend_header\n"
         "0 0 0 10 20 30\n1 0 0 40 50 60\n0 1 0 70 80 90\n0 0 1 100 110 120\n"
         "3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";
}

TEST_F(PlyFilesFromThreads, ConcurrentReadsAndWritesGiveTheSingleThreadResults) {
  const FlatMesh sphere = sphereMesh(2.0, 24);
  std::vector<int> colours(3 * static_cast<std::size_t>(sphere.numPoints()));
  // The modulo keeps values within 0 to 255, the range of a byte: index 255 gives 255 and index
  // 256 starts again at 0.
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<int>(i % 256);
  // A closed triangulated sphere has more triangles than points, so sizing by triangles covers
  // both.
  const std::size_t capacity = static_cast<std::size_t>(sphere.numTriangles()) + 16;

  const std::string text = pathFor("text.ply");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the next line reads it.
  std::ofstream(text, std::ios::binary) << AsciiColouredTetrahedron();
  const PlyResult textAlone = read(text, capacity);
  const std::string binary = pathFor("alone.ply");
  write(binary, sphere, colours);
  const PlyResult binaryAlone = read(binary, capacity);
  // Without these checks an empty baseline could equal equally empty threaded reads and the test
  // would pass for nothing. The text file has 4 vertices, hence 12 floats.
  ASSERT_EQ(textAlone.points.size(), 12u);
  ASSERT_EQ(binaryAlone.points.size(), sphere.points.size());

  // hardware_concurrency may return 0 when the count is unknown, so the maximum guarantees at
  // least 8 threads.
  const unsigned threadCount = std::max(8u, std::thread::hardware_concurrency());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  std::atomic<int> mismatches{0}, rounds{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < threadCount; ++t) {
    // t is copied because the loop keeps changing it; the rest is captured by reference, which
    // holds because the threads are joined before these locals go away.
    threads.emplace_back([&, t] {
      const std::string own = pathFor("thread" + std::to_string(t) + ".ply");
      while (std::chrono::steady_clock::now() < deadline) {
        // The output path is unique to the thread, so no two writers touch one file, while the
        // text file is shared and merely read.
        write(own, sphere, colours);
        if (!(read(own, capacity) == binaryAlone)) ++mismatches;
        if (!(read(text, capacity) == textAlone)) ++mismatches;
        ++rounds;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  // Guards against a run that hardly overlaps: 8 threads must complete at least 9 rounds together.
  EXPECT_GT(rounds.load(), static_cast<int>(threadCount));
}

}  // namespace
