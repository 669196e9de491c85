// Loads every library of an installed plug-in folder by its path, binds one export of each by name
// and makes one real call, the way the host does from its plug-in folder.
//   installed_libraries_test <plug-in folder> <folder nothing may be loaded from>
#include <link.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "library_loader.h"
#include "mesh3_data.h"
#include "mesh_measures.h"
#include "sample_meshes.h"
#ifndef QX_BOOLEAN_ONLY
#include "conformal_flatten.h"
#include "image_classifier_export.h"
#include "quorvix_vtk_wrapper.h"
#endif

namespace {

std::string gFolder;
std::string gHiddenFolder;

qx::test::LoadedLibrary load(const std::string& fileName) { return qx::test::LoadedLibrary(gFolder + "/" + fileName); }

// Paths of every object the dynamic loader has mapped into this process.
std::vector<std::string> loadedObjects() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &paths);
  return paths;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

TEST(InstalledFolder, BooleanLibraryUnitesTwoCubes) {
  const auto library = load("libquorvix-geometry-tool.so");
  auto unite = library.bind<void(const Mesh3Data*, const Mesh3Data*, Mesh3Data*, bool)>("geogram_combine_mesh");
  qx::geometry::FlatMesh first = qx::geometry::cube({0, 0, 0}, 2), second = qx::geometry::cube({1, 1, 1}, 2);
  const Mesh3Data a = first.record(), b = second.record();
  Mesh3Data result{0, 0, nullptr, nullptr};
  unite(&a, &b, &result, false);
  const std::unique_ptr<double[]> points(result.points);
  const std::unique_ptr<uint32_t[]> triangles(result.triangles);
  EXPECT_TRUE(qx::test::isClosedAndOriented(result.triangles, result.triangleN));
  EXPECT_NEAR(qx::test::enclosedVolume(result.points, result.triangles, result.triangleN), 8 + 8 - 1, 1e-9);
}

#ifndef QX_BOOLEAN_ONLY
TEST(InstalledFolder, ClassifierAddsWithTheBundledRuntime) {
  const auto library = load("libimage_classifier.so");
  // Twice the sum, as the host expects.
  EXPECT_EQ(library.bind<decltype(funcAdd)>("funcAdd")(40, 2), 84);
  // The runtime the classifier needs is the copy beside it.
  bool bundled = false;
  for (const std::string& path : loadedObjects())
    if (path == gFolder + "/libonnxruntime.so.1") bundled = true;
  EXPECT_TRUE(bundled);
}

TEST(InstalledFolder, ConformalMapFlattensOneTriangle) {
  const auto library = load("libconformal_flatten.so");
  const std::vector<double> vertices{0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::vector<int> faces{0, 1, 2};
  std::vector<double> uv(6, -7);
  library.bind<decltype(lscm)>("lscm")(3, vertices.data(), 1, faces.data(), 0, 0, 0, 1, 1, 0, uv.data());
  // The map of a right triangle with two pinned corners is the triangle itself, second plane
  // coordinate first.
  const double expected[6] = {0, 0, 0, 1, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(uv[i], expected[i], 1e-12) << "coordinate " << i;
}

TEST(InstalledFolder, ProcessRunnerReturnsWhatEchoWrote) {
  const auto library = load("process_runner.so");
  char16_t* text = library.bind<char16_t*(const char16_t*, const char16_t*)>("runProcess")(u"/bin/echo", u"plug-in");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"plug-in\n");
  std::free(text);
}

TEST(InstalledFolder, VtkWrapperReadsAMissingPlyFileAsEmpty) {
  const auto library = load("libquorvix-vtk-wrapper.so");
  const std::string path = gFolder + "/no such file.ply";
  float points[3];
  int triangles[3], colours[3];
  int pointCount = -1, triangleCount = -1;
  library.bind<decltype(GetPlyMeshDataFromVTK)>("GetPlyMeshDataFromVTK")(
      path.data(), int(path.size()), points, &pointCount, triangles, &triangleCount, colours);
  EXPECT_EQ(pointCount, 0);
  EXPECT_EQ(triangleCount, 0);
}
#endif

// Runs last: whatever the libraries above pulled in came from the plug-in folder or the system.
TEST(InstalledFolder, NothingIsLoadedFromTheCheckout) {
  for (const std::string& path : loadedObjects()) EXPECT_FALSE(startsWith(path, gHiddenFolder + "/")) << path;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <plug-in folder> <folder nothing may be loaded from>\n", argv[0]);
    return 2;
  }
  gFolder = argv[1];
  gHiddenFolder = argv[2];
  return RUN_ALL_TESTS();
}
