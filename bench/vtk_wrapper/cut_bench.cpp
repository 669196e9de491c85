// The flat-array conversions against a plain copy of the same arrays, the plane cut export and the
// plane-cut validation exports, on closed spheres of about 100k and 1M triangles.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "library_loader.h"
#include "quorvix_vtk_common.h"
#include "test_meshes.h"

namespace {

using qx::test::FlatMesh;
using ClipFn = void(const float*, int, const int*, int, const float*, const float*, float*, int*, int*, int*);

// Resolution 225 gives 100,350 triangles, 708 gives 999,696.
const FlatMesh& sphere(int resolution) {
  // The first call builds both meshes, whichever is asked for. They live until exit, so the
  // returned reference stays valid; a resolution other than 225 gets the large one.
  static const FlatMesh small = qx::test::sphereMesh(10.0, 225);
  static const FlatMesh large = qx::test::sphereMesh(10.0, 708);
  return resolution == 225 ? small : large;
}

// Output arrays with room for twice the input's points and triangles. The calls below receive bare
// pointers and no capacity, so this factor must cover the largest result: for the large sphere, 2
// * 999,696 = 1,999,392 triangles.
struct Buffers {
  explicit Buffers(const FlatMesh& mesh) : points(2 * mesh.points.size()), triangles(2 * mesh.triangles.size()) {}
  std::vector<float> points;
  std::vector<int> triangles;
  int numPoints = 0, numTriangles = 0;
};

// Bytes are counted from the input mesh, once per iteration, whatever the benchmark writes. That
// puts the rates of all benchmarks here on the same scale as the plain copy in BM_Memcpy.
void describe(benchmark::State& state, const FlatMesh& mesh) {
  state.counters["triangles"] = mesh.numTriangles();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(mesh.points.size() * sizeof(float) + mesh.triangles.size() * sizeof(int)));
}

void BM_Memcpy(benchmark::State& state) {
  const FlatMesh& mesh = sphere(static_cast<int>(state.range(0)));
  Buffers out(mesh);
  for (auto _ : state) {
    std::memcpy(out.points.data(), mesh.points.data(), mesh.points.size() * sizeof(float));
    std::memcpy(out.triangles.data(), mesh.triangles.data(), mesh.triangles.size() * sizeof(int));
    // Makes the compiler treat the written memory as read, so it cannot drop the copies.
    benchmark::ClobberMemory();
  }
  describe(state, mesh);
}
BENCHMARK(BM_Memcpy)->Arg(225)->Arg(708)->Unit(benchmark::kMillisecond);

// Covers both directions in one pass. Taking off the time of BM_MeshFromPolydata leaves roughly
// the cost of the way in.
void BM_RoundTrip(benchmark::State& state) {
  const FlatMesh& mesh = sphere(static_cast<int>(state.range(0)));
  Buffers out(mesh);
  for (auto _ : state) {
    const auto polyData =
        PolydataFromMesh(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles());
    MeshFromPolydata(polyData, out.points.data(), &out.numPoints, out.triangles.data(), &out.numTriangles);
    benchmark::ClobberMemory();
  }
  describe(state, mesh);
}
BENCHMARK(BM_RoundTrip)->Arg(225)->Arg(708)->Unit(benchmark::kMillisecond);

// The way out on its own, to tell it from the normals pass of the way in.
void BM_MeshFromPolydata(benchmark::State& state) {
  const FlatMesh& mesh = sphere(static_cast<int>(state.range(0)));
  // Built once, before the loop, so that the time covers the way out alone; each pass overwrites
  // the same buffers.
  const auto polyData =
      PolydataFromMesh(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles());
  Buffers out(mesh);
  for (auto _ : state) {
    MeshFromPolydata(polyData, out.points.data(), &out.numPoints, out.triangles.data(), &out.numTriangles);
    benchmark::ClobberMemory();
  }
  describe(state, mesh);
}
BENCHMARK(BM_MeshFromPolydata)->Arg(225)->Arg(708)->Unit(benchmark::kMillisecond);

void BM_ClipClosedSurface(benchmark::State& state) {
  // Static, so that the runs for both sizes share one load and one lookup.
  static const qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  static ClipFn* clip = lib.bind<ClipFn>("ClipClosedSurface");
  const FlatMesh& mesh = sphere(static_cast<int>(state.range(0)));
  Buffers out(mesh);
  const float origin[3] = {0.5f, -0.25f, 1.0f};
  // Not of unit length: sqrt(0.04 + 0.09 + 1) is about 1.063. The plane passes at 1.025 / 1.063,
  // about 0.96, from the coordinate origin.
  const float normal[3] = {0.2f, 0.3f, 1.0f};
  for (auto _ : state) {
    clip(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), origin, normal,
         out.points.data(), &out.numPoints, out.triangles.data(), &out.numTriangles);
    benchmark::ClobberMemory();
  }
  describe(state, mesh);
  // Read after the loop, so it shows the last pass; the input is the same each time.
  state.counters["outTriangles"] = out.numTriangles;
}
BENCHMARK(BM_ClipClosedSurface)->Arg(225)->Arg(708)->Unit(benchmark::kMillisecond);

// Plane-cut validation: the bounding-box test, and the bottom detection with its two cuts.
using VerdictFn = bool(const float*, int, const int*, int, const float*, const float*);

// Shared body of the two validation benchmarks, which differ in the export's name alone. The name
// must match the exported symbol, as it is what the lookup goes by. The verdict is kept from being
// optimised away but not checked, so either answer is timed alike.
void runVerdict(benchmark::State& state, const char* name) {
  static const qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  // Unlike the library, this pointer must not be static: it would keep the export bound by the
  // first caller, and the second benchmark would time the wrong function.
  VerdictFn* verdict = lib.bind<VerdictFn>(name);
  const FlatMesh& mesh = sphere(static_cast<int>(state.range(0)));
  // The horizontal plane z = 2, with its normal along +z.
  const float origin[3] = {0, 0, 2};
  const float normal[3] = {0, 0, 1};
  for (auto _ : state)
    benchmark::DoNotOptimize(verdict(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(),
                                     origin, normal));
  describe(state, mesh);
}

void BM_IsValidPlaneCutByNecessity(benchmark::State& state) { runVerdict(state, "IsValidPlaneCutByNecessity"); }
BENCHMARK(BM_IsValidPlaneCutByNecessity)->Arg(225)->Arg(708)->Unit(benchmark::kMillisecond);

void BM_IsValidPlaneCutByCompleteness(benchmark::State& state) { runVerdict(state, "IsValidPlaneCutByCompleteness"); }
BENCHMARK(BM_IsValidPlaneCutByCompleteness)->Arg(225)->Arg(708)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
