/*
 * Answers neighbourhood questions about a mesh, either directly from the poly-data or through an
 * adjacency graph built once and then reused. Both routes take their one-rings from the same
 * helper, and both N-ring forms run the same breadth-first search, so they list points in the same
 * order. The shortest-path search works on the graph and on marks that its caller prepares. Point
 * and cell indices are used unchecked, so callers must pass valid ones.
 */
#include "quorvix_vtk_wrapper_graph.h"

#include <vtkCellCenters.h>
#include <vtkFloatArray.h>
#include <vtkIdList.h>
#include <vtkMath.h>
#include <vtkPoints.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <queue>

#include "quorvix_vtk_point_mean.h"

namespace {

// One-ring through the pointer accessors; the caller has built the point-to-cell links.
void AppendOneRing(vtkPolyData* polyData, int pointId, std::vector<int>& ring) {
  vtkIdType cellCount = 0;
  vtkIdType* cells = nullptr;
  polyData->GetPointCells(pointId, cellCount, cells);
  // Duplicates are looked for only from here on, so entries already in the list neither hide new
  // ones nor get erased. For point 0 in triangles (0,1,2) and (0,2,3), the ids gathered are 0, 1,
  // 2, 3, and removing the point itself leaves 1, 2, 3.
  const std::size_t start = ring.size();
  for (vtkIdType c = 0; c < cellCount; ++c) {
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    polyData->GetCellPoints(cells[c], size, ids);
    for (vtkIdType k = 0; k < size; ++k) {
      const int id = static_cast<int>(ids[k]);
      if (std::find(ring.begin() + start, ring.end(), id) == ring.end()) ring.push_back(id);
    }
  }
  // The point itself entered once, from its first cell.
  const auto self = std::find(ring.begin() + start, ring.end(), pointId);
  // A point that belongs to no cell never entered the list, and erasing end() would be undefined.
  if (self != ring.end()) ring.erase(self);
}

float EdgeLength(const double a[3], const double b[3]) {
  return static_cast<float>(std::sqrt(vtkMath::Distance2BetweenPoints(a, b)));
}

// Breadth-first search shared by both N-ring forms; `neighbours(u, out)` lists u's neighbours.
// Points are marked when queued, so each is listed once; the result is the queue's order.
template <typename Neighbours>
std::vector<int> BreadthFirstRing(std::size_t numPoints, int seed, int nRing, Neighbours&& neighbours) {
  std::vector<bool> visited(numPoints, false);
  std::deque<std::pair<int, int>> queue;  // (point, depth)
  std::vector<int> ring;
  std::vector<int> next;
  queue.emplace_back(seed, 0);
  visited[seed] = true;
  while (!queue.empty()) {
    // Copied rather than referenced, because pop_front destroys the element.
    const auto [u, depth] = queue.front();
    queue.pop_front();
    ring.push_back(u);
    // Points at the last depth are listed but not expanded. An nRing of 0 or less therefore
    // returns just the seed.
    if (depth >= nRing) continue;
    // One of the two callbacks appends to the list, so the previous point's neighbours must be
    // removed first.
    next.clear();
    neighbours(u, next);
    for (const int v : next) {
      if (visited[v]) continue;
      visited[v] = true;
      queue.emplace_back(v, depth + 1);
    }
  }
  return ring;
}

}  // namespace

std::vector<int> GetNeighbors(const vtkSmartPointer<vtkPolyData>& polyData, int pointId) {
  // The list form builds the point-to-cell links when they are missing.
  auto cells = vtkSmartPointer<vtkIdList>::New();
  polyData->GetPointCells(pointId, cells);
  std::vector<int> ring;
  AppendOneRing(polyData, pointId, ring);
  return ring;
}

void InitializeGraph(const vtkSmartPointer<vtkPolyData>& polyData, AdjacencyGraph& graph) {
  const vtkIdType numPoints = polyData->GetNumberOfPoints();
  if (numPoints == 0) return;
  // AppendOneRing reads the links through raw pointers and does not build them itself.
  polyData->BuildLinks();
  std::vector<int> ring;
  double pi[3], pj[3];
  for (vtkIdType i = 0; i < numPoints; ++i) {
    polyData->GetPoint(i, pi);
    ring.clear();
    AppendOneRing(polyData, static_cast<int>(i), ring);
    // The graph must already hold a list for each point. Each connection is stored from both ends,
    // and in cells with more than three corners diagonals count as connections too.
    AdjacencyList& list = graph[i];
    list.reserve(list.size() + ring.size());
    for (const int j : ring) {
      polyData->GetPoint(j, pj);
      list.emplace_back(j, EdgeLength(pi, pj));
    }
  }
}

std::vector<int> GetNRingNeighbors(const AdjacencyGraph& graph, int numPoints, int seed, int nRing) {
  return BreadthFirstRing(static_cast<std::size_t>(numPoints), seed, nRing, [&](int u, std::vector<int>& out) {
    for (const auto& edge : graph[u]) out.push_back(edge.first);
  });
}

std::vector<int> GetNRingNeighbors(const vtkSmartPointer<vtkPolyData>& polyData, int seed, int nRing) {
  return BreadthFirstRing(static_cast<std::size_t>(polyData->GetNumberOfPoints()), seed, nRing,
                          [&](int u, std::vector<int>& out) { out = GetNeighbors(polyData, u); });
}

void DijkstraShortestPath(const AdjacencyGraph& graph, int seed, std::vector<bool>& visited,
                          const std::vector<bool>& allowed, std::vector<float>& distances) {
  // Smallest distance first, then smallest index. Improved points are queued again; their older
  // entries are dropped when they surface.
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  // The seed is not tested against the allowed marks, but its visited mark must be false or the
  // search ends at once.
  distances[seed] = 0.0f;
  queue.emplace(0.0f, seed);
  while (!queue.empty()) {
    const int u = queue.top().second;
    queue.pop();
    // A point queued at 5 and later improved to 3 surfaces first with 3; its entry with 5 is
    // skipped here.
    if (visited[u]) continue;
    visited[u] = true;
    for (const auto& [v, length] : graph[u]) {
      if (!allowed[v] || visited[v]) continue;
      // The sum is compared in double and stored as float. A point whose path is not shorter than
      // its starting distance is never queued, so that starting value also limits the path lengths
      // found.
      if (static_cast<double>(distances[v]) > static_cast<double>(distances[u]) + static_cast<double>(length)) {
        distances[v] = distances[u] + length;
        queue.emplace(distances[v], v);
      }
    }
  }
}

void GetNeighborCells(const vtkSmartPointer<vtkPolyData>& polyData, int cellId, std::vector<int>& neighborCells) {
  auto cellPoints = vtkSmartPointer<vtkIdList>::New();
  polyData->GetCellPoints(cellId, cellPoints);
  const vtkIdType size = cellPoints->GetNumberOfIds();
  auto edge = vtkSmartPointer<vtkIdList>::New();
  edge->SetNumberOfIds(2);
  auto across = vtkSmartPointer<vtkIdList>::New();
  for (vtkIdType t = 0; t < size; ++t) {
    edge->SetId(0, cellPoints->GetId(t));
    // The modulo closes the loop: a triangle 0, 1, 2 gives the edges (0,1), (1,2) and (2,0).
    edge->SetId(1, cellPoints->GetId((t + 1) % size));
    polyData->GetCellNeighbors(cellId, edge, across);
    // A border edge adds nothing, an edge shared by several cells adds each of the others, and a
    // cell that shares two edges with this one is listed twice.
    for (vtkIdType k = 0; k < across->GetNumberOfIds(); ++k) neighborCells.push_back(static_cast<int>(across->GetId(k)));
  }
}

void GetCellCenters(const vtkSmartPointer<vtkPolyData>& polyData, double* centers) {
  auto filter = vtkSmartPointer<vtkCellCenters>::New();
  filter->SetInputData(polyData);
  filter->Update();
  vtkPoints* points = filter->GetOutput()->GetPoints();
  // Without points the caller's array stays unwritten.
  if (!points) return;
  // Centres are single-precision values, like the points they come from, whatever precision the
  // filter stores them in.
  auto single = vtkSmartPointer<vtkFloatArray>::New();
  // The copy converts to float if the filter stored doubles, so the values written below carry
  // float precision in either case.
  single->DeepCopy(points->GetData());
  const float* values = single->GetPointer(0);
  for (vtkIdType i = 0; i < 3 * single->GetNumberOfTuples(); ++i) centers[i] = values[i];
}

void GetCenter(const vtkSmartPointer<vtkPolyData>& polyData, const std::vector<int>& pointIds, float center[3]) {
  MeanOfListedPoints(polyData->GetPoints(), pointIds, center);
}
