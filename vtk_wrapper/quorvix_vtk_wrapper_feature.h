#pragma once

// Internal operations behind the per-point feature exports. They are visible under their C++
// names for tools and tests; the host binds none of them.

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <vector>

#include "qx_export.h"

// a + (one draw of rand() / 2147483647.0) * (b - a).
QX_EXPORT double GetRandomDouble(double a, double b);

// Median of the floor(N/2) smallest values (a first quartile), found by partial selection, which
// reorders `values`. One value gives itself, none gives NaN.
QX_EXPORT double GetVectorMedian(std::vector<double>& values);

// Shape diameter of one point from its accepted rays (distances[k] has weight weights[k]):
// NaN without rays, the distance itself for one ray, otherwise the weighted mean of the distances
// within one standard deviation of the lower-half median, -2.0 outside (0, 100).
QX_EXPORT double ShapeDiameterFromRays(const std::vector<double>& distances, const std::vector<double>& weights);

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
