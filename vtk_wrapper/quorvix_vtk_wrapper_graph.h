#pragma once

// Neighbourhoods of mesh points and cells: one-rings, the edge-length adjacency graph, N-rings by
// breadth-first search and shortest paths restricted to allowed points.

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <utility>
#include <vector>

#include "qx_export.h"

// One entry per point: (neighbour index, edge length) in one-ring order.
using AdjacencyList = std::vector<std::pair<int, float>>;
using AdjacencyGraph = std::vector<AdjacencyList>;

// Every point sharing a cell with `pointId`, each once, itself excluded, in first-seen order over
// its cells in increasing cell index.
QX_EXPORT std::vector<int> GetNeighbors(const vtkSmartPointer<vtkPolyData>& polyData, int pointId);

// Appends every point's one-ring with edge lengths; `graph` arrives with one empty list per point.
QX_EXPORT void InitializeGraph(const vtkSmartPointer<vtkPolyData>& polyData, AdjacencyGraph& graph);

// The seed, then every point within `nRing` edges, in breadth-first discovery order.
QX_EXPORT std::vector<int> GetNRingNeighbors(const AdjacencyGraph& graph, int numPoints, int seed, int nRing);

// Same search with neighbours taken from the poly-data at each expansion.
QX_EXPORT std::vector<int> GetNRingNeighbors(const vtkSmartPointer<vtkPolyData>& polyData, int seed, int nRing);

// Shortest edge paths from `seed` that only enter allowed points. The caller owns the marks and
// distances: allowed points start unvisited at a "not reached" distance; the seed gets 0.
QX_EXPORT void DijkstraShortestPath(const AdjacencyGraph& graph, int seed, std::vector<bool>& visited,
                                    const std::vector<bool>& allowed, std::vector<float>& distances);

// Appends the cells across each edge of `cellId`, edge by edge in the cell's vertex order.
QX_EXPORT void GetNeighborCells(const vtkSmartPointer<vtkPolyData>& polyData, int cellId,
                                std::vector<int>& neighborCells);

// Writes x, y, z of every cell's centre, three doubles per cell, in cell order.
QX_EXPORT void GetCellCenters(const vtkSmartPointer<vtkPolyData>& polyData, double* centers);

// Mean of the listed points, accumulated in single precision; NaN for an empty list.
QX_EXPORT void GetCenter(const vtkSmartPointer<vtkPolyData>& polyData, const std::vector<int>& pointIds,
                         float center[3]);
