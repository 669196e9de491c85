#pragma once

// Meshes built in code, caller-side output buffers and flat-array measurements shared by the
// wrapper's tests and benchmarks.

#include <sys/resource.h>
#include <vtkSphereSource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "mesh_measures.h"
#include "quorvix_vtk_common.h"

namespace qx::test {

struct FlatMesh {
  std::vector<float> points;
  std::vector<int> triangles;
  int numPoints() const { return static_cast<int>(points.size() / 3); }
  int numTriangles() const { return static_cast<int>(triangles.size() / 3); }
};

// Axis-aligned box [lo, hi], twelve triangles wound outwards. Corner i has x = bit 0, y = bit 1,
// z = bit 2.
inline FlatMesh boxMesh(std::array<float, 3> lo, std::array<float, 3> hi) {
  FlatMesh mesh;
  for (int i = 0; i < 8; ++i) {
    mesh.points.push_back((i & 1) ? hi[0] : lo[0]);
    mesh.points.push_back((i & 2) ? hi[1] : lo[1]);
    mesh.points.push_back((i & 4) ? hi[2] : lo[2]);
  }
  mesh.triangles = {0, 2, 1, 1, 2, 3,  // z = lo
                    4, 5, 6, 5, 7, 6,  // z = hi
                    0, 1, 4, 1, 5, 4,  // y = lo
                    2, 6, 3, 3, 6, 7,  // y = hi
                    0, 4, 2, 2, 4, 6,  // x = lo
                    1, 3, 5, 3, 7, 5};  // x = hi
  return mesh;
}

// Cube of edge `size` from `origin`.
inline FlatMesh cubeMesh(std::array<float, 3> origin, float size) {
  return boxMesh(origin, {origin[0] + size, origin[1] + size, origin[2] + size});
}

inline FlatMesh unitCube() { return boxMesh({0, 0, 0}, {1, 1, 1}); }

// Closed box [lo, hi] whose faces are n x n grids, wound outwards; grid points shared along the
// box edges. With `bevel` > 0 the bottom face (z = lo) shrinks by `bevel` on every side, so its
// lowest ring of side triangles slopes.
inline FlatMesh gridBox(std::array<float, 3> lo, std::array<float, 3> hi, int n, float bevel = 0) {
  FlatMesh mesh;
  std::map<std::array<int, 3>, int> indexOf;
  auto point = [&](const std::array<int, 3>& g) {
    const auto found = indexOf.find(g);
    if (found != indexOf.end()) return found->second;
    const float inset = g[2] == 0 ? bevel : 0.0f;
    for (int a = 0; a < 3; ++a) {
      const float margin = a < 2 ? inset : 0.0f;
      mesh.points.push_back(lo[a] + margin + (hi[a] - lo[a] - 2 * margin) * float(g[a]) / float(n));
    }
    return indexOf[g] = mesh.numPoints() - 1;
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int side : {0, n}) {
      // (u, v) with u x v along +axis; swapped on the low side to face outwards there too.
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      if (side == 0) std::swap(u, v);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          std::array<int, 3> g00{}, g10{}, g11{}, g01{};
          for (auto* g : {&g00, &g10, &g11, &g01}) (*g)[axis] = side;
          g00[u] = i, g00[v] = j;
          g10[u] = i + 1, g10[v] = j;
          g11[u] = i + 1, g11[v] = j + 1;
          g01[u] = i, g01[v] = j + 1;
          const int a = point(g00), b = point(g10), c = point(g11), d = point(g01);
          mesh.triangles.insert(mesh.triangles.end(), {a, b, c, a, c, d});
        }
    }
  return mesh;
}

// VTK's closed UV sphere with outward-facing triangles.
inline FlatMesh sphereMesh(double radius, int resolution, std::array<double, 3> center = {0, 0, 0}) {
  auto source = vtkSmartPointer<vtkSphereSource>::New();
  source->SetCenter(center.data());
  source->SetRadius(radius);
  source->SetThetaResolution(resolution);
  source->SetPhiResolution(resolution);
  source->Update();
  vtkPolyData* sphere = source->GetOutput();
  FlatMesh mesh;
  mesh.points.resize(3 * static_cast<std::size_t>(sphere->GetNumberOfPoints()));
  mesh.triangles.resize(3 * static_cast<std::size_t>(sphere->GetNumberOfCells()));
  int numPoints = 0, numTriangles = 0;
  MeshFromPolydata(sphere, mesh.points.data(), &numPoints, mesh.triangles.data(), &numTriangles);
  return mesh;
}

// Every triangle's vertex order reversed: the same surface facing the other way.
inline FlatMesh reversed(FlatMesh mesh) {
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) std::swap(mesh.triangles[t + 1], mesh.triangles[t + 2]);
  return mesh;
}

// Flat square grid in the z = 0 plane, (n + 1) x (n + 1) points, point (i, j) at index i + (n + 1) j.
inline FlatMesh flatGrid(int n) {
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

// Output buffers of generous size, filled with sentinels so that untouched slots show.
struct MeshResult {
  static constexpr int kUnset = -7;
  static constexpr float kUnsetCoordinate = -777.0f;
  explicit MeshResult(int capacity = 1 << 12)
      : points(3 * static_cast<size_t>(capacity), kUnsetCoordinate), triangles(3 * static_cast<size_t>(capacity), kUnset) {}
  std::vector<float> points;
  std::vector<int> triangles;
  int numPoints = kUnset;
  int numTriangles = kUnset;

  FlatMesh mesh() const {
    FlatMesh out;
    out.points.assign(points.begin(), points.begin() + 3 * numPoints);
    out.triangles.assign(triangles.begin(), triangles.begin() + 3 * numTriangles);
    return out;
  }
};

// Caller buffers, colours included, pre-filled with marker values, so a test sees exactly what an
// export wrote.
struct Output {
  static constexpr int kMarker = -7;
  static constexpr float kPointMarker = -7.5f;
  explicit Output(std::size_t capacity)
      : points(3 * capacity, kPointMarker), triangles(3 * capacity, kMarker), colours(3 * capacity, kMarker) {}
  std::vector<float> points;
  std::vector<int> triangles;
  std::vector<int> colours;
  int numPoints = kMarker;
  int numTriangles = kMarker;

  bool untouched() const {
    for (float p : points)
      if (p != kPointMarker) return false;
    for (int t : triangles)
      if (t != kMarker) return false;
    for (int c : colours)
      if (c != kMarker) return false;
    return true;
  }
  FlatMesh mesh() const {
    return {std::vector<float>(points.begin(), points.begin() + 3 * numPoints),
            std::vector<int>(triangles.begin(), triangles.begin() + 3 * numTriangles)};
  }
};

// For death tests: caps the process's address space at 4 GiB, so that VTK cannot find room for a
// mesh of INT_MAX points, then exits 0 when `body` (which calls an export) returns true.
template <typename Body>
[[noreturn]] void exitUnderMemoryCap(Body body) {
  const rlimit cap{rlim_t(4) << 30, rlim_t(4) << 30};
  setrlimit(RLIMIT_AS, &cap);
  std::exit(body() ? 0 : 1);
}

// Closed and consistently oriented, and not empty.
inline bool isClosedAndConsistent(const FlatMesh& mesh) {
  return mesh.numTriangles() > 0 && isClosedAndOriented(mesh.triangles.data(), mesh.triangles.size() / 3);
}

// Enclosed volume, positive for outward winding.
inline double signedVolume(const FlatMesh& mesh) {
  return enclosedVolume(mesh.points.data(), mesh.triangles.data(), mesh.triangles.size() / 3);
}

struct Bounds {
  std::array<double, 3> lo{1e30, 1e30, 1e30};
  std::array<double, 3> hi{-1e30, -1e30, -1e30};
};

inline Bounds boundsOf(const FlatMesh& mesh) {
  Bounds b;
  for (size_t i = 0; i < mesh.points.size(); ++i) {
    b.lo[i % 3] = std::min<double>(b.lo[i % 3], mesh.points[i]);
    b.hi[i % 3] = std::max<double>(b.hi[i % 3], mesh.points[i]);
  }
  return b;
}

}  // namespace qx::test
