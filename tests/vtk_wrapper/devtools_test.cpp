// The development aids (ray probe of a cube, bounding-box actor, curve viewer), and the library
// without a display: the rendering modules the viewers need must not touch X11 on loading.
#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCubeSource.h>
#include <vtkMapper.h>
#include <vtkMath.h>
#include <vtkOBBTree.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>

#include <array>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "library_loader.h"
#include "quorvix_vtk_common.h"
#include "test_meshes.h"

namespace {

using RayProbe = void();
using BoxViewer = void(const vtkSmartPointer<vtkPolyData>&, const vtkSmartPointer<vtkActor>&, const double*, double*,
                       double*, double*, double*, double*);

constexpr auto kChildLimit = std::chrono::seconds(120);

// The child ended in time with status 0, having printed exactly `expected`.
void expectRunPrinting(const qx::test::ChildRun& run, const std::string& expected) {
  const std::string seen = "status " + std::to_string(run.status) + (run.timedOut ? " (timed out)" : "") +
                           "\nstdout:\n" + run.out + "stderr:\n" + run.err;
  ASSERT_FALSE(run.timedOut) << seen;
  EXPECT_EQ(run.status, 0) << seen;
  EXPECT_EQ(run.out, expected) << seen;
}

// The cell of the cube whose points all have coordinate `axis` equal to `value`.
vtkIdType faceAt(vtkPolyData* cube, int axis, double value) {
  for (vtkIdType cell = 0; cell < cube->GetNumberOfCells(); ++cell) {
    double bounds[6];
    cube->GetCellBounds(cell, bounds);
    if (bounds[2 * axis] == value && bounds[2 * axis + 1] == value) return cell;
  }
  return -1;
}

}  // namespace

TEST(IntersectWithRay, PrintsTheHitsOfTheSegmentThroughTheCube) {
  const qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  auto* probe = lib.bind<RayProbe>("_Z16IntersectWithRayv");

  // The probe's cube: edge 2 centred at the origin, so the segment from x = -1 to x = 2 along the
  // x axis starts on the face x = -1 and leaves through x = 1, both times at a face centre.
  auto cube = vtkSmartPointer<vtkCubeSource>::New();
  cube->SetCenter(0, 0, 0);
  cube->SetXLength(2);
  cube->SetYLength(2);
  cube->SetZLength(2);
  cube->Update();
  const vtkIdType entry = faceAt(cube->GetOutput(), 0, -1.0);
  const vtkIdType exit = faceAt(cube->GetOutput(), 0, 1.0);
  ASSERT_GE(entry, 0);
  ASSERT_GE(exit, 0);
  const double start = -1.0, end = 2.0;
  // The nearest hit: the entry face at the line parameter of x = -1; a face centre has the
  // parametric coordinates (0.5, 0.5, 0) in its quad, which has no sub-cells.
  const double t = (-1.0 - start) / (end - start);
  std::ostringstream expected;
  expected << "cellID: " << entry << "\n"
           << -1.0 << " " << 0.0 << " " << 0.0 << "\n"
           << 1.0 << " " << 0.0 << " " << 0.0 << "\n"
           << entry << "\n"
           << exit << "\n"
           << "iD: " << 1 << "\n"
           << "t: " << t << "\n"
           << "x: " << -1.0 << " " << 0.0 << " " << 0.0 << "\n"
           << "pcoords: " << 0.5 << " " << 0.5 << " " << 0.0 << "\n"
           << "subID: " << 0 << "\n";

  testing::internal::CaptureStdout();
  probe();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.str());
}

TEST(VisualizeOBB, ComputesTheBoxAndSetsTheActorUpToShowIt) {
  const qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  auto* visualize =
      lib.bind<BoxViewer>("_Z12VisualizeOBBRK15vtkSmartPointerI11vtkPolyDataERKS_I8vtkActorEPKdPdSA_SA_SA_SA_");

  // A 6 x 3 x 1 box turned off the axes, so that the box is not the axis-aligned bounds.
  qx::test::FlatMesh mesh = qx::test::boxMesh({0, 0, 0}, {6, 3, 1});
  const double c = std::cos(0.5), s = std::sin(0.5);
  for (std::size_t i = 0; i < mesh.points.size(); i += 3) {
    const double x = mesh.points[i], y = mesh.points[i + 1], z = mesh.points[i + 2];
    mesh.points[i] = static_cast<float>(c * x - s * y + 1.0);
    mesh.points[i + 1] = static_cast<float>(c * s * x + c * c * y - s * z - 2.0);
    mesh.points[i + 2] = static_cast<float>(s * s * x + s * c * y + c * z + 0.5);
  }
  const auto polyData = PolydataFromMesh(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(),
                                         mesh.numTriangles());

  // What ConstructOBB computes: the OBB tree's box of the whole mesh.
  std::array<std::array<double, 3>, 5> expected{};
  vtkSmartPointer<vtkOBBTree>::New()->ComputeOBB(polyData, expected[0].data(), expected[1].data(),
                                                 expected[2].data(), expected[3].data(), expected[4].data());
  std::array<std::array<double, 3>, 5> box;
  for (auto& values : box) values.fill(-99.0);
  auto actor = vtkSmartPointer<vtkActor>::New();
  const double colour[3] = {0.2, 0.4, 0.6};
  visualize(polyData, actor, colour, box[0].data(), box[1].data(), box[2].data(), box[3].data(), box[4].data());
  const char* names[] = {"corner", "maxAxis", "midAxis", "minAxis", "size"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(box[k], expected[k]) << names[k];

  auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper());
  ASSERT_NE(mapper, nullptr);
  vtkPolyData* shown = mapper->GetInput();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetNumberOfPoints(), 8);
  EXPECT_EQ(shown->GetNumberOfPolys(), 6);
  EXPECT_EQ(shown->GetNumberOfCells(), 6);
  // Its eight points are the box's vertices corner + a maxAxis + b midAxis + c minAxis, stored in
  // single precision.
  const auto& [corner, maxAxis, midAxis, minAxis, size] = box;
  for (int v = 0; v < 8; ++v) {
    std::array<double, 3> vertex;
    for (int k = 0; k < 3; ++k)
      vertex[k] = corner[k] + ((v & 1) ? maxAxis[k] : 0.0) + ((v & 2) ? midAxis[k] : 0.0) + ((v & 4) ? minAxis[k] : 0.0);
    bool present = false;
    for (vtkIdType i = 0; i < shown->GetNumberOfPoints(); ++i) {
      double p[3];
      shown->GetPoint(i, p);
      present = present || std::sqrt(vtkMath::Distance2BetweenPoints(p, vertex.data())) < 1e-5;
    }
    EXPECT_TRUE(present) << "box vertex " << v;
  }
  // And the box holds the mesh.
  for (int i = 0; i < mesh.numPoints(); ++i) {
    const double p[3] = {mesh.points[3 * i], mesh.points[3 * i + 1], mesh.points[3 * i + 2]};
    for (const auto* axis : {&maxAxis, &midAxis, &minAxis}) {
      double offset[3];
      vtkMath::Subtract(p, corner.data(), offset);
      const double along = vtkMath::Dot(offset, axis->data()) / vtkMath::Dot(axis->data(), axis->data());
      EXPECT_GE(along, -1e-6) << "mesh point " << i;
      EXPECT_LE(along, 1 + 1e-6) << "mesh point " << i;
    }
  }

  vtkProperty* property = actor->GetProperty();
  EXPECT_EQ(property->GetInterpolation(), VTK_FLAT);
  EXPECT_EQ(property->GetOpacity(), 0.5);
  EXPECT_TRUE(property->GetEdgeVisibility());
  double shownColour[3];
  property->GetColor(shownColour);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(shownColour[k], colour[k]);
}

// The window test runs the viewer in a child on a virtual display of its own. Closing comes from
// the child's look at the window when its event loop starts (see curve_viewer_child.cpp).
TEST(VisualizeCurve, ShowsTheCurveInItsWindowAndReturnsWhenTheWindowCloses) {
  // A polyline of length 3 (three unit steps) resampled every 0.25: 12 divisions, 13 points.
  const std::vector<std::string> polyline = {"0", "0", "0", "1", "0", "0", "1", "1", "0", "1", "1", "1"};
  std::vector<std::string> words = {"xvfb-run", "-a", "-s", "-screen 0 1600x1600x24",
                                    QX_VTK_CURVE_VIEWER_CHILD, QX_LIB_QUORVIX_VTK_WRAPPER, "0.25"};
  words.insert(words.end(), polyline.begin(), polyline.end());
  const qx::test::ChildRun run = qx::test::runChild(words, qx::test::environmentWithout({}), kChildLimit);
  // "Banana" and "Tomato" are the named colours (227, 207, 87) and (255, 99, 71); the polyline
  // keeps the default white.
  expectRunPrinting(run,
                    "window 1200 x 1200, shown\n"
                    "spheres of radius 0.04 (10 x 10) at 4 points, colour 227 207 87, opacity 0.6\n"
                    "1 polyline of 13 points, colour 255 255 255, opacity 1\n"
                    "spheres of radius 0.02 (10 x 10) at 13 points, colour 255 99 71, opacity 1\n"
                    "closing\n"
                    "returned\n");
}

TEST(WithoutDisplay, TheLibraryLoadsAndItsExportsRun) {
  const qx::test::ChildRun run = qx::test::runChild({QX_VTK_HEADLESS_CHILD, QX_LIB_QUORVIX_VTK_WRAPPER},
                                                    qx::test::environmentWithout({"DISPLAY"}), kChildLimit);
  expectRunPrinting(run,
                    "loaded\n"
                    "sphere: 9802 points, 19600 triangles\n"
                    "upper half: kept\n"
                    "plane below the sphere: valid\n"
                    "spline: 5 points\n"
                    "Gaussian curvature: finite\n"
                    "box actor: 8 points\n"
                    "curve viewer: returned\n");
}
