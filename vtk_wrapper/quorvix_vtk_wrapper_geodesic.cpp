/*
 * Builds the edge graph once, then for each listed point collects its N-ring, marks it as allowed,
 * runs the shortest-path search inside it and averages the distances. The mark arrays are reused
 * between points, so each pass must clear its allowed marks before the next.
 */
#include "quorvix_vtk_wrapper_geodesic.h"

#include <cstddef>
#include <vector>

#include "quorvix_vtk_wrapper_graph.h"
#include "quorvix_vtk_wrapper_per_point.h"

void AverageGeodesicDistances(const vtkSmartPointer<vtkPolyData>& polyData, const int* pointIds, int numIds, int nRing,
                              float* outValues) {
  constexpr float kNotReached = 100000.0f;
  const int pointCount = static_cast<int>(polyData->GetNumberOfPoints());
  AdjacencyGraph graph(static_cast<std::size_t>(pointCount));
  InitializeGraph(polyData, graph);
  // Shared by all listed points; each search resets only its own ring's entries.
  std::vector<float> distances(static_cast<std::size_t>(pointCount), 0.0f);
  std::vector<bool> visited(static_cast<std::size_t>(pointCount), false);
  std::vector<bool> allowed(static_cast<std::size_t>(pointCount), false);
  WritePerPoint(polyData, pointIds, numIds, outValues, [&](int seed) {
    const std::vector<int> ring = GetNRingNeighbors(graph, pointCount, seed, nRing);
    for (const int member : ring) {
      distances[member] = kNotReached;
      visited[member] = false;
      allowed[member] = true;
    }
    DijkstraShortestPath(graph, seed, visited, allowed, distances);
    float sum = 0.0f;
    for (const int member : ring) {
      sum += distances[member];
      allowed[member] = false;
    }
    // The ring contains at least the seed, so the divisor is never 0. Distances 0, 1 and 2 give 3
    // / 3 = 1.
    return sum / static_cast<float>(ring.size());
  });
}
