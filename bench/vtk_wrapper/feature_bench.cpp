// Per-point features on closed spheres of about 200k and 1M triangles, through the exports, and
// the poly-data conversion and graph build on their own (to tell the share of each call).
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "library_loader.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_graph.h"
#include "test_meshes.h"

namespace {

using PerPointFn = void(const float*, int, const int*, int, const int*, int, float*);
using RingFn = void(const float*, int, const int*, int, const int*, int, int, float*);
using SdfFn = void(const float*, int, const int*, int, const int*, int, double, int, float*);

const qx::test::LoadedLibrary& Library() {
  static const qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  return lib;
}

// Resolution 317 gives 199,710 triangles, 708 gives 999,696.
const qx::test::FlatMesh& Sphere(int resolution) {
  static const qx::test::FlatMesh small = qx::test::sphereMesh(10.0, 317);
  static const qx::test::FlatMesh large = qx::test::sphereMesh(10.0, 708);
  return resolution == 317 ? small : large;
}

// `count` point ids spread evenly over the mesh.
std::vector<int> SpreadIds(const qx::test::FlatMesh& mesh, int count) {
  std::vector<int> ids(count);
  for (int i = 0; i < count; ++i) ids[i] = static_cast<int>(static_cast<long long>(i) * mesh.numPoints() / count);
  return ids;
}

void SetTriangles(benchmark::State& state, const qx::test::FlatMesh& mesh) {
  state.counters["triangles"] = mesh.numTriangles();
}

void BM_PolydataFromMesh(benchmark::State& state) {
  const auto& mesh = Sphere(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto polyData = PolydataFromMesh(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles());
    benchmark::DoNotOptimize(polyData.GetPointer());
  }
  SetTriangles(state, mesh);
}
BENCHMARK(BM_PolydataFromMesh)->Arg(317)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InitializeGraph(benchmark::State& state) {
  const auto& mesh = Sphere(317);
  auto polyData = PolydataFromMesh(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles());
  for (auto _ : state) {
    AdjacencyGraph graph(mesh.numPoints());
    InitializeGraph(polyData, graph);
    benchmark::DoNotOptimize(graph.data());
  }
  SetTriangles(state, mesh);
}
BENCHMARK(BM_InitializeGraph)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GetPointsSDF(benchmark::State& state) {
  auto* f = Library().bind<SdfFn>("GetPointsSDF");
  const auto& mesh = Sphere(317);
  const auto ids = SpreadIds(mesh, 1000);
  std::vector<float> out(ids.size());
  for (auto _ : state)
    f(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), ids.data(),
      static_cast<int>(ids.size()), 0.5, 30, out.data());
  SetTriangles(state, mesh);
}
BENCHMARK(BM_GetPointsSDF)->Unit(benchmark::kMillisecond)->Iterations(1);

void RingFeature(benchmark::State& state, const char* exportName) {
  auto* f = Library().bind<RingFn>(exportName);
  const auto& mesh = Sphere(317);
  const auto ids = SpreadIds(mesh, 10000);
  std::vector<float> out(ids.size());
  for (auto _ : state)
    f(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), ids.data(),
      static_cast<int>(ids.size()), 3, out.data());
  SetTriangles(state, mesh);
}
void BM_GetAverageGeodesicDistance(benchmark::State& state) { RingFeature(state, "GetAverageGeodesicDistance"); }
void BM_GetPCAFeatureMagnitude(benchmark::State& state) { RingFeature(state, "GetPCAFeatureMagnitude"); }
BENCHMARK(BM_GetAverageGeodesicDistance)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetPCAFeatureMagnitude)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GetPointsMeanCurvature(benchmark::State& state) {
  auto* f = Library().bind<PerPointFn>("GetPointsMeanCurvature");
  const auto& mesh = Sphere(708);
  std::vector<int> ids(mesh.numPoints());
  std::iota(ids.begin(), ids.end(), 0);
  std::vector<float> out(ids.size());
  for (auto _ : state)
    f(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), ids.data(),
      static_cast<int>(ids.size()), out.data());
  SetTriangles(state, mesh);
}
BENCHMARK(BM_GetPointsMeanCurvature)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
