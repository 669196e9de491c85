#pragma once

// Per-point results of the feature exports: one value for each listed point, computed into a
// temporary and copied out last, so that a failure on the way leaves the caller's buffer as it was.

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

inline bool IsPointOf(const vtkSmartPointer<vtkPolyData>& polyData, int id) {
  return id >= 0 && id < polyData->GetNumberOfPoints();
}

// Runs `valueAt(pointId)` for each listed point into a temporary, then copies it out. Indices that
// are not points of the mesh get NaN instead of a read outside it.
template <typename ValueAt>
void WritePerPoint(const vtkSmartPointer<vtkPolyData>& polyData, const int* pointIds, int numIds, float* outValues,
                   ValueAt&& valueAt) {
  if (numIds <= 0) return;
  std::vector<float> values(static_cast<std::size_t>(numIds));
  for (int i = 0; i < numIds; ++i)
    values[i] = IsPointOf(polyData, pointIds[i]) ? valueAt(pointIds[i]) : std::numeric_limits<float>::quiet_NaN();
  std::copy(values.begin(), values.end(), outValues);
}
