#pragma once

// Principal axes of a mesh with its extreme corner, and bottom detection by k-means clustering of
// the point normals of the model's lowest layer. Visible, with C++ names, beside the plain exports.

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <unordered_map>
#include <vector>

#include "qx_export.h"

// Cluster index -> member point indices, ascending.
using ClusterMap = std::unordered_map<int, std::vector<int>>;

// PCAStatistics, 3 of 3: the principal-axes form of the plane-cut checks and bottom detection.
// Eigenvectors of the largest and smallest eigenvalue of the points' covariance (signs as VTK's
// PCA gives them), and the corner of the principal-axes box around the bounding-box centre that
// lies farthest against `direction` along the minor axis.
QX_EXPORT void PCAStatistics(const vtkSmartPointer<vtkPolyData>& mesh, const float direction[3], double majorAxis[3],
                             double minorAxis[3], double extremeCorner[3]);

// Appends to `bottomPoints` the points of the bottom cluster of the 4.5-unit layer at the end of
// the mesh against `direction`. Appends nothing when that layer has fewer than five points.
QX_EXPORT void DetectBottom(const vtkSmartPointer<vtkPolyData>& mesh, const float direction[3],
                            vtkPoints* bottomPoints);

// Five clusters of the slab's point normals seeded with normals 0 to 4, ten passes; appends the
// positions of the cluster lowest along `axis` (turned to point along `direction`).
QX_EXPORT void KMeansClustering(const vtkSmartPointer<vtkPolyData>& slab, const float direction[3], double axis[3],
                                const double reference[3], vtkPoints* bottomPoints);

// One pass: assignment by cosine similarity, then each centroid the plain mean of its members
// (NaN for an empty cluster).
QX_EXPORT void UpdateCentroids(vtkPoints* vectors, vtkPoints* centroids, ClusterMap& clusters);

QX_EXPORT ClusterMap GroupBy(vtkPoints* vectors, vtkPoints* centroids);

// Index of the centroid most similar in direction to `query` (normalised in place); ties go to the
// lowest index and NaN centroids never win.
QX_EXPORT int Closest(double query[3], vtkPoints* centroids);

// Index of the mean lowest along `axis` (normalised in place); ties go to the lowest index.
QX_EXPORT int GetBottomClusterID(double axis[3], const double reference[3], vtkPoints* clusterMeans);

QX_EXPORT void GetAverage(vtkPoints* points, std::vector<int> ids, double average[3]);
