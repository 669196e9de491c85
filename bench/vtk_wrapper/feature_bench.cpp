// Per-point features on closed spheres of about 200k and 1M triangles, through the exports, and
// the poly-data conversion, graph build and shape-diameter locator on their own (to tell the share
// of each call).
#include <benchmark/benchmark.h>
#include <vtkSMPTools.h>

#include <numeric>
#include <vector>

#include "library_loader.h"
#include "quorvix_vtk_common.h"
#include "quorvix_vtk_wrapper_graph.h"
#include "quorvix_vtk_wrapper_shape_diameter.h"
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

// The shape-diameter call's own set-up after the conversion: links, cell list and cell locator.
void BM_ShapeDiameterLocator(benchmark::State& state) {
  const auto& mesh = Sphere(static_cast<int>(state.range(0)));
  auto polyData = PolydataFromMesh(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles());
  for (auto _ : state) {
    // A fresh copy each time: the links, once built, would stay on the poly-data.
    state.PauseTiming();
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    copy->DeepCopy(polyData);
    state.ResumeTiming();
    const ShapeDiameterProbe probe(copy);
    benchmark::DoNotOptimize(&probe);
  }
  SetTriangles(state, mesh);
}
BENCHMARK(BM_ShapeDiameterLocator)->Arg(317)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arguments: sphere resolution, number of points (30 rays each). The call measures its points on
// all of VTK's threads.
void ShapeDiameter(benchmark::State& state) {
  auto* f = Library().bind<SdfFn>("GetPointsSDF");
  const auto& mesh = Sphere(static_cast<int>(state.range(0)));
  const auto ids = SpreadIds(mesh, static_cast<int>(state.range(1)));
  std::vector<float> out(ids.size());
  for (auto _ : state)
    f(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), ids.data(),
      static_cast<int>(ids.size()), 0.5, 30, out.data());
  state.counters["threads"] = vtkSMPTools::GetEstimatedNumberOfThreads();
  SetTriangles(state, mesh);
}
void BM_GetPointsSDF(benchmark::State& state) { ShapeDiameter(state); }
BENCHMARK(BM_GetPointsSDF)
    ->Args({317, 1000})
    ->Args({317, 10000})
    ->Args({708, 1000})
    ->Args({708, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same call on one thread, to tell what the threads give. Registered after every other case:
// VTK keeps the thread count for the rest of the process.
void BM_GetPointsSDFOneThread(benchmark::State& state) {
  vtkSMPTools::Initialize(1);
  ShapeDiameter(state);
}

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

BENCHMARK(BM_GetPointsSDFOneThread)->Args({317, 1000})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
