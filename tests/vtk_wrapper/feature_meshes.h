#pragma once

// Small meshes built in code for the per-point feature tests and benchmarks, as flat arrays.

#include <vtkSphereSource.h>

#include <array>
#include <map>
#include <vector>

#include "quorvix_vtk_common.h"

namespace qx::test {

struct FlatMesh {
  std::vector<float> points;
  std::vector<int> triangles;
  int numPoints() const { return static_cast<int>(points.size() / 3); }
  int numTriangles() const { return static_cast<int>(triangles.size() / 3); }
};

// Closed UV sphere centred at the origin with outward-facing triangles.
inline FlatMesh SphereMesh(double radius, int resolution) {
  auto source = vtkSmartPointer<vtkSphereSource>::New();
  source->SetRadius(radius);
  source->SetThetaResolution(resolution);
  source->SetPhiResolution(resolution);
  source->Update();
  vtkSmartPointer<vtkPolyData> sphere = source->GetOutput();
  FlatMesh mesh;
  mesh.points.resize(3 * sphere->GetNumberOfPoints());
  mesh.triangles.resize(3 * sphere->GetNumberOfCells());
  int numPoints = 0, numTriangles = 0;
  MeshFromPolydata(sphere, mesh.points.data(), &numPoints, mesh.triangles.data(), &numTriangles);
  return mesh;
}

// Every triangle's vertex order reversed: the same surface facing the other way.
inline FlatMesh Reversed(FlatMesh mesh) {
  for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) std::swap(mesh.triangles[t + 1], mesh.triangles[t + 2]);
  return mesh;
}

// Closed axis-aligned box from the origin to `size`, each face a grid of n x n squares cut into
// two triangles each, all facing outwards; grid points shared along the box edges.
inline FlatMesh BoxMesh(std::array<float, 3> size, int n) {
  FlatMesh mesh;
  std::map<std::array<int, 3>, int> index;  // grid coordinates -> point index
  auto pointAt = [&](std::array<int, 3> g) {
    auto [it, inserted] = index.emplace(g, mesh.numPoints());
    if (inserted)
      for (int a = 0; a < 3; ++a) mesh.points.push_back(size[a] * static_cast<float>(g[a]) / static_cast<float>(n));
    return it->second;
  };
  // Face by fixed axis and side; (u, v) chosen so that u x v points outwards.
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      if (side == 0) std::swap(u, v);
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          auto corner = [&](int di, int dj) {
            std::array<int, 3> g{};
            g[axis] = side * n;
            g[u] = i + di;
            g[v] = j + dj;
            return pointAt(g);
          };
          const int a = corner(0, 0), b = corner(1, 0), c = corner(1, 1), d = corner(0, 1);
          mesh.triangles.insert(mesh.triangles.end(), {a, b, c, a, c, d});
        }
      }
    }
  }
  return mesh;
}

// Flat square grid in the z = 0 plane, (n + 1) x (n + 1) points, point (i, j) at index i + (n + 1) j.
inline FlatMesh FlatGrid(int n) {
  FlatMesh mesh;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) mesh.points.insert(mesh.points.end(), {float(i), float(j), 0.0f});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = i + (n + 1) * j, b = a + 1, c = a + n + 2, d = a + n + 1;
      mesh.triangles.insert(mesh.triangles.end(), {a, b, c, a, c, d});
    }
  return mesh;
}

}  // namespace qx::test
