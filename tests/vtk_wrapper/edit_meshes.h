#pragma once

// Meshes built in code and caller-side output buffers for the editing, file and query tests.

#include <vtkSphereSource.h>

#include <array>
#include <cmath>
#include <vector>

#include "quorvix_vtk_common.h"

namespace qx::test::edit {

struct Mesh {
  std::vector<float> points;
  std::vector<int> triangles;
  int numPoints() const { return static_cast<int>(points.size() / 3); }
  int numTriangles() const { return static_cast<int>(triangles.size() / 3); }
};

// Axis-aligned cube with outward-facing triangles, 8 shared corners.
inline Mesh Cube(std::array<float, 3> origin, float size) {
  Mesh mesh;
  for (int i = 0; i < 8; ++i) {
    mesh.points.push_back(origin[0] + size * static_cast<float>(i & 1));
    mesh.points.push_back(origin[1] + size * static_cast<float>((i >> 1) & 1));
    mesh.points.push_back(origin[2] + size * static_cast<float>((i >> 2) & 1));
  }
  // Corner i has x = bit 0, y = bit 1, z = bit 2; two triangles a face, counter-clockwise from outside.
  mesh.triangles = {0, 2, 1, 1, 2, 3,  4, 5, 6, 5, 7, 6,  0, 1, 4, 1, 5, 4,
                    2, 6, 3, 3, 6, 7,  0, 4, 2, 2, 4, 6,  1, 3, 5, 3, 7, 5};
  return mesh;
}

// VTK's UV sphere with outward-facing triangles.
inline Mesh Sphere(std::array<double, 3> center, double radius, int resolution) {
  auto source = vtkSmartPointer<vtkSphereSource>::New();
  source->SetCenter(center.data());
  source->SetRadius(radius);
  source->SetThetaResolution(resolution);
  source->SetPhiResolution(resolution);
  source->Update();
  Mesh mesh;
  mesh.points.resize(3 * static_cast<std::size_t>(source->GetOutput()->GetNumberOfPoints()));
  mesh.triangles.resize(3 * static_cast<std::size_t>(source->GetOutput()->GetNumberOfCells()));
  int numPoints = 0, numTriangles = 0;
  MeshFromPolydata(source->GetOutput(), mesh.points.data(), &numPoints, mesh.triangles.data(), &numTriangles);
  return mesh;
}

// Caller buffers pre-filled with marker values, so a test sees exactly what an export wrote.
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
  Mesh mesh() const {
    return {std::vector<float>(points.begin(), points.begin() + 3 * numPoints),
            std::vector<int>(triangles.begin(), triangles.begin() + 3 * numTriangles)};
  }
};

// Volume enclosed by a closed, consistently oriented triangle surface (divergence theorem).
inline double EnclosedVolume(const Mesh& mesh) {
  double volume = 0;
  for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
    const float* a = &mesh.points[3 * static_cast<std::size_t>(mesh.triangles[t])];
    const float* b = &mesh.points[3 * static_cast<std::size_t>(mesh.triangles[t + 1])];
    const float* c = &mesh.points[3 * static_cast<std::size_t>(mesh.triangles[t + 2])];
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
  }
  return volume;
}

}  // namespace qx::test::edit
