// Shape diameter through the static cell locator against a reference that finds each ray's hits with
// VTK's oriented-bounding-box tree, the way the function first did: same draws, same accepted
// distances, same values, on a sphere, a box with sharp edges, a bumpy closed surface and a sphere
// inside a sphere.
#include <gtest/gtest.h>
#include <vtkCellData.h>
#include <vtkIdList.h>
#include <vtkMath.h>
#include <vtkOBBTree.h>
#include <vtkPointData.h>
#include <vtkPoints.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "library_loader.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_shape_diameter.h"
#include "test_meshes.h"

namespace {

using SdfFn = void(const float*, int, const int*, int, const int*, int, double, int, float*);

constexpr int kRays = 30;

void Normalise(double v[3]) {
  const double length = vtkMath::Norm(v);
  if (length != 0.0)
    for (int a = 0; a < 3; ++a) v[a] /= length;
}

// The rays of one point with the tree's all-hits query: the first listed hit not on one of the
// point's cells, kept when its cell faces back and the ray is not too close to the axis.
struct Reference {
  explicit Reference(const vtkSmartPointer<vtkPolyData>& mesh) : polyData(mesh) {
    tree->SetDataSet(polyData);
    tree->BuildLocator();
  }

  void Accept(int pointId, const RayAngles* rays, std::vector<double>& distances, std::vector<double>& weights) {
    distances.clear();
    weights.clear();
    auto incident = vtkSmartPointer<vtkIdList>::New();
    polyData->GetPointCells(pointId, incident);
    double d[3], p[3], m[3];
    polyData->GetPointData()->GetNormals()->GetTuple(pointId, d);
    for (double& c : d) c = -c;
    Normalise(d);
    polyData->GetPoint(pointId, p);
    double v[3] = {-d[2], 0.0, d[0]};
    double u[3] = {d[0] * d[1], -(d[0] * d[0] + d[2] * d[2]), d[1] * d[2]};
    Normalise(v);
    Normalise(u);
    for (int ray = 0; ray < kRays; ++ray) {
      const double phi = rays[ray].phi, theta = rays[ray].theta;
      double r[3];
      for (int a = 0; a < 3; ++a)
        r[a] = std::cos(theta) * d[a] + std::sin(theta) * (std::sin(phi) * u[a] + std::cos(phi) * v[a]);
      Normalise(r);
      const double end[3] = {p[0] + 80.0 * r[0], p[1] + 80.0 * r[1], p[2] + 80.0 * r[2]};
      auto hitPoints = vtkSmartPointer<vtkPoints>::New();
      auto hitCells = vtkSmartPointer<vtkIdList>::New();
      tree->IntersectWithLine(p, end, hitPoints, hitCells);
      vtkIdType hit = 0;
      while (hit < hitCells->GetNumberOfIds() && incident->IsId(hitCells->GetId(hit)) >= 0) ++hit;
      if (hit == hitCells->GetNumberOfIds()) continue;
      double x[3];
      hitPoints->GetPoint(hit, x);
      polyData->GetCellData()->GetNormals()->GetTuple(hitCells->GetId(hit), m);
      Normalise(m);
      const double alpha = std::acos(-vtkMath::Dot(d, m));
      const double weight = 1.0 / theta;
      if (weight < 100.0 && alpha >= 1.5707963267948966) {
        distances.push_back(std::sqrt(vtkMath::Distance2BetweenPoints(p, x)));
        weights.push_back(weight);
      }
    }
  }

  vtkSmartPointer<vtkPolyData> polyData;
  vtkSmartPointer<vtkOBBTree> tree = vtkSmartPointer<vtkOBBTree>::New();
};

// Sphere of radius 10 whose radius swells and sinks by up to 1.5 in smooth bumps.
qx::test::FlatMesh BumpySphere() {
  auto mesh = qx::test::sphereMesh(10.0, 32);
  for (std::size_t i = 0; i + 2 < mesh.points.size(); i += 3) {
    float* x = &mesh.points[i];
    const double scale = (10.0 + 1.5 * std::sin(0.5 * x[0]) * std::sin(0.5 * x[1]) * std::sin(0.5 * x[2])) / 10.0;
    for (int a = 0; a < 3; ++a) x[a] = static_cast<float>(x[a] * scale);
  }
  return mesh;
}

// Sphere of radius 10 around one of radius 4, both wound outwards: a ray from the outer one enters
// the inner one with the sense it started with, so that crossing is left out of its list.
qx::test::FlatMesh NestedSpheres() {
  auto mesh = qx::test::sphereMesh(10.0, 24);
  const auto inner = qx::test::sphereMesh(4.0, 16, {1, 0, 0});
  const int offset = mesh.numPoints();
  mesh.points.insert(mesh.points.end(), inner.points.begin(), inner.points.end());
  for (const int id : inner.triangles) mesh.triangles.push_back(id + offset);
  return mesh;
}

struct Shape {
  std::string name;
  qx::test::FlatMesh mesh;
  int step;  // every step-th point is measured: a few hundred of each shape
  std::vector<int> ids;
};

std::vector<Shape> Shapes() {
  std::vector<Shape> shapes = {{"sphere", qx::test::sphereMesh(10.0, 32), 3, {}},
                               {"box", qx::test::gridBox({-6, -4, -3}, {6, 4, 3}, 8), 1, {}},  // corners, edges
                               {"bumpy sphere", BumpySphere(), 3, {}},
                               {"nested spheres", NestedSpheres(), 2, {}}};
  for (Shape& shape : shapes)
    for (int i = 0; i < shape.mesh.numPoints(); i += shape.step) shape.ids.push_back(i);
  return shapes;
}

// The tree also lists a triangle that a ray misses by a few millionths of its size, next to the one
// it crosses, and may put it first; the hit point then moves by about a millionth of a unit. Such
// distances and values agree to 1e-5 instead of exactly.
constexpr double kNearMiss = 1e-5;

bool SameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= kNearMiss; }

}  // namespace

// The export's values, and the rays behind them, for its own draws: the call seeds the generator
// with the clock's second, from which the same angles are drawn again here.
TEST(ShapeDiameterReference, EveryAcceptedRayAndValueMatchTheBoxTree) {
  qx::test::LoadedLibrary lib{QX_LIB_QUORVIX_VTK_WRAPPER};
  auto* sdf = lib.bind<SdfFn>("GetPointsSDF");
  for (const Shape& shape : Shapes()) {
    const qx::test::FlatMesh& mesh = shape.mesh;
    auto polyData = PolydataFromMesh(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles());
    const ShapeDiameterProbe probe(polyData);
    Reference reference(polyData);
    const int numIds = static_cast<int>(shape.ids.size());
    for (const double coneAngle : {0.5, 1.2}) {
      const std::string what = shape.name + ", cone " + std::to_string(coneAngle);
      std::vector<float> values(shape.ids.size());
      std::time_t seed = 0;
      for (int attempt = 0; attempt < 3 && seed == 0; ++attempt) {
        const std::time_t before = std::time(nullptr);
        sdf(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), shape.ids.data(), numIds,
            coneAngle, kRays, values.data());
        if (std::time(nullptr) == before) seed = before;
      }
      if (seed == 0) GTEST_SKIP() << "the clock's second changed during each of three calls";
      std::srand(static_cast<unsigned>(seed));
      std::vector<RayAngles> rays;
      DrawRayAngles(std::cos(coneAngle), shape.ids.size() * kRays, rays);

      ShapeDiameterProbe::Scratch scratch;
      std::vector<double> distances, weights;
      int accepted = 0, identical = 0;
      for (int i = 0; i < numIds; ++i) {
        const RayAngles* own = &rays[static_cast<std::size_t>(i) * kRays];
        probe.AcceptRays(shape.ids[i], own, kRays, scratch);
        reference.Accept(shape.ids[i], own, distances, weights);
        const std::string where = what + ", point " + std::to_string(shape.ids[i]);
        ASSERT_EQ(scratch.distances.size(), distances.size()) << where;
        for (std::size_t k = 0; k < distances.size(); ++k) {
          EXPECT_NEAR(scratch.distances[k], distances[k], kNearMiss) << where << ", ray " << k;
          EXPECT_EQ(scratch.weights[k], weights[k]) << where << ", ray " << k;
          identical += scratch.distances[k] == distances[k];
        }
        accepted += static_cast<int>(distances.size());
        const float expected = static_cast<float>(ShapeDiameterFromRays(distances, weights));
        EXPECT_TRUE(SameValue(values[i], expected)) << where << ": " << values[i] << " instead of " << expected;
      }
      // Many rays are kept, so the lists compared are not empty, and near misses stay rare.
      EXPECT_GT(accepted, numIds * kRays / 4) << what;
      EXPECT_GE(identical, accepted - accepted / 1000) << what;
    }
  }
}
