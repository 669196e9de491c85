#pragma once

// Internal operations behind the per-point feature exports. They are visible under their C++
// names for tools and tests; the host binds none of them.

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <vector>

#include "qx_export.h"

// Eigenvalues of the sample covariance of the listed points, largest first, through VTK's PCA
// statistics; three NaN values when fewer than two points are listed.
QX_EXPORT void PCAStatistics(const vtkSmartPointer<vtkPolyData>& polyData, const std::vector<int>& pointIds,
                             float* outValues);

// Norm of the 12 ratios between the principal values values[0], values[1], values[2].
QX_EXPORT float CalculateFeatureVectorMagnitude(const float* values);

// Area-weighted principal values of every triangle over itself and its edge neighbours, three per
// triangle.
QX_EXPORT void WeightedPCA(const float* inPoints, int numPoints, const int* inTriangles, int numTriangles,
                           float* outValues);
