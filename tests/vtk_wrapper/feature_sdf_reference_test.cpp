// Shape diameter through the static cell locator against a reference that finds each ray's hits with
// VTK's oriented-bounding-box tree, the way the function first did: same draws, same rays, same
// values, on a sphere, a box with sharp edges, a bumpy closed surface and a sphere inside a sphere.
#include <gtest/gtest.h>
#include <vtkCellData.h>
#include <vtkIdList.h>
#include <vtkMath.h>
#include <vtkOBBTree.h>
#include <vtkPlane.h>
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

// What one ray gives: dropped, or accepted with its distance and weight; the reference also names
// the cell it took the hit on (-1 when the ray met nothing beyond the point's own cells).
struct RayOutcome {
  bool accepted = false;
  double distance = 0.0;
  double weight = 0.0;
  vtkIdType cellId = -1;
};

bool operator==(const RayOutcome& a, const RayOutcome& b) {
  return a.accepted == b.accepted && (!a.accepted || (a.distance == b.distance && a.weight == b.weight));
}

// One point's rays with the tree's all-hits query: the first listed hit not on one of the point's
// cells, kept when its cell faces back and the ray is not too close to the axis.
struct Reference {
  explicit Reference(const vtkSmartPointer<vtkPolyData>& mesh) : polyData(mesh) {
    tree->SetDataSet(polyData);
    tree->BuildLocator();
  }

  // Sets the point whose rays Cast follows.
  void From(int pointId) {
    polyData->GetPointCells(pointId, incident);
    polyData->GetPointData()->GetNormals()->GetTuple(pointId, d);
    for (double& c : d) c = -c;
    vtkMath::Normalize(d);
    polyData->GetPoint(pointId, p);
    v[0] = -d[2], v[1] = 0.0, v[2] = d[0];
    u[0] = d[0] * d[1], u[1] = -(d[0] * d[0] + d[2] * d[2]), u[2] = d[1] * d[2];
    vtkMath::Normalize(v);
    vtkMath::Normalize(u);
  }

  RayOutcome Cast(const RayAngles& ray) {
    double r[3];
    for (int a = 0; a < 3; ++a)
      r[a] = std::cos(ray.theta) * d[a] + std::sin(ray.theta) * (std::sin(ray.phi) * u[a] + std::cos(ray.phi) * v[a]);
    vtkMath::Normalize(r);
    for (int a = 0; a < 3; ++a) end[a] = p[a] + 80.0 * r[a];
    auto hitPoints = vtkSmartPointer<vtkPoints>::New();
    auto hitCells = vtkSmartPointer<vtkIdList>::New();
    tree->IntersectWithLine(p, end, hitPoints, hitCells);
    vtkIdType hit = 0;
    while (hit < hitCells->GetNumberOfIds() && incident->IsId(hitCells->GetId(hit)) >= 0) ++hit;
    RayOutcome outcome;
    if (hit == hitCells->GetNumberOfIds()) return outcome;
    outcome.cellId = hitCells->GetId(hit);
    double x[3], m[3];
    hitPoints->GetPoint(hit, x);
    polyData->GetCellData()->GetNormals()->GetTuple(outcome.cellId, m);
    vtkMath::Normalize(m);
    const double alpha = std::acos(-vtkMath::Dot(d, m));
    outcome.weight = 1.0 / ray.theta;
    outcome.distance = std::sqrt(vtkMath::Distance2BetweenPoints(p, x));
    outcome.accepted = outcome.weight < 100.0 && alpha >= 1.5707963267948966;
    return outcome;
  }

  // Whether the last ray cast passes outside the cell: some barycentric coordinate of the point
  // where it meets the cell's plane is negative.
  bool LastRayMisses(vtkIdType cellId) {
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    polyData->GetCellPoints(cellId, size, ids);
    double corner[3][3], e1[3], e2[3], n[3], t, x[3];
    for (int k = 0; k < 3; ++k) polyData->GetPoint(ids[k], corner[k]);
    vtkMath::Subtract(corner[1], corner[0], e1);
    vtkMath::Subtract(corner[2], corner[0], e2);
    vtkMath::Cross(e1, e2, n);
    if (!vtkPlane::IntersectWithLine(p, end, n, corner[0], t, x)) return true;
    for (int k = 0; k < 3; ++k) {
      double edge[3], toX[3], c[3];
      vtkMath::Subtract(corner[(k + 2) % 3], corner[(k + 1) % 3], edge);
      vtkMath::Subtract(x, corner[(k + 1) % 3], toX);
      vtkMath::Cross(edge, toX, c);
      if (vtkMath::Dot(c, n) < 0.0) return true;
    }
    return false;
  }

  vtkSmartPointer<vtkPolyData> polyData;
  vtkSmartPointer<vtkOBBTree> tree = vtkSmartPointer<vtkOBBTree>::New();
  vtkSmartPointer<vtkIdList> incident = vtkSmartPointer<vtkIdList>::New();
  double d[3], p[3], u[3], v[3], end[3];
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

bool SameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

// The export's values, and the rays behind them, for its own draws: the call seeds the generator
// with the clock's second, from which the same angles are drawn again here. Every ray gives what the
// tree gives, bit for bit, except where the tree takes its hit on a triangle that the ray passes
// outside of, by a few millionths of the triangle's size, beside the one it crosses: the tree's
// line test has that much slack. Those rays are rare; a point with none of them gets the tree's
// value exactly.
TEST(ShapeDiameterReference, EveryRayAndValueMatchTheBoxTreeBarItsNearMisses) {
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
      int accepted = 0, nearMisses = 0;
      for (int i = 0; i < numIds; ++i) {
        const int id = shape.ids[i];
        const RayAngles* own = &rays[static_cast<std::size_t>(i) * kRays];
        const std::string where = what + ", point " + std::to_string(id);
        reference.From(id);
        std::vector<double> distances, weights;
        bool nearMiss = false;
        for (int k = 0; k < kRays; ++k) {
          probe.AcceptRays(id, own + k, 1, scratch);
          RayOutcome outcome;
          if (!scratch.distances.empty()) outcome = {true, scratch.distances[0], scratch.weights[0]};
          const RayOutcome expected = reference.Cast(own[k]);
          if (expected.accepted) {
            distances.push_back(expected.distance);
            weights.push_back(expected.weight);
          }
          accepted += expected.accepted;
          if (outcome == expected) continue;
          nearMiss = true;
          ++nearMisses;
          EXPECT_TRUE(expected.cellId >= 0 && reference.LastRayMisses(expected.cellId))
              << where << ", ray " << k << ": " << outcome.accepted << " " << outcome.distance << " instead of "
              << expected.accepted << " " << expected.distance;
        }
        // All rays at once give the export's value; without near misses it is the tree's.
        probe.AcceptRays(id, own, kRays, scratch);
        EXPECT_TRUE(SameValue(values[i], static_cast<float>(ShapeDiameterFromRays(scratch.distances, scratch.weights))))
            << where;
        if (!nearMiss) {
          EXPECT_TRUE(SameValue(values[i], static_cast<float>(ShapeDiameterFromRays(distances, weights)))) << where;
        }
      }
      // Many rays are kept, so the outcomes compared are not all drops, and near misses stay rare.
      EXPECT_GT(accepted, numIds * kRays / 4) << what;
      EXPECT_LE(nearMisses, numIds * kRays / 1000) << what;
    }
  }
}
