// Union of overlapping closed spheres through the library's entry points, and the two record
// conversions on their own. Run by hand: build-dir/bench/geometry_tool/geometry_tool_bench
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>

#include <algorithm>
#include <vector>

#include "boolean_engine.h"
#include "canonical_order.h"
#include "crossing_shells.h"
#include "double_points.h"
#include "sample_meshes.h"
#include "geogram_util.h"
#include "library_loader.h"

namespace {

using qx::geometry::FlatMesh;
using qx::geometry::WorkingMesh;

using BinaryOperation = void(const Mesh3Data*, const Mesh3Data*, Mesh3Data*, bool);
using TernaryOperation = void(const Mesh3Data*, const Mesh3Data*, const Mesh3Data*, Mesh3Data*, bool);

const qx::test::LoadedLibrary& library() {
  static const qx::test::LoadedLibrary loaded(QX_LIB_QUORVIX_GEOMETRY_TOOL);
  return loaded;
}

// UV sphere of about `triangles` triangles (2 * segments * (rings - 1), segments = 2 * rings).
FlatMesh sphere(std::array<double, 3> center, int64_t triangles) {
  uint32_t rings = 2;
  while (2 * 2 * int64_t(rings + 1) * rings < triangles) ++rings;
  return qx::geometry::uvSphere(center, 1.0, rings, 2 * rings);
}

const std::array<double, 3> kCenters[3] = {{0, 0, 0}, {0.5, 0.3, 0.2}, {0.2, 0.6, -0.3}};

// The first sphere as a working mesh.
WorkingMesh workingSphere(int64_t triangles) {
  WorkingMesh mesh;
  qxmesh_to_geomesh(sphere(kCenters[0], triangles).record(), mesh);
  return mesh;
}

// The exact union of the first two spheres.
WorkingMesh unionOfTwoSpheres(int64_t triangles) {
  FlatMesh a = sphere(kCenters[0], triangles), b = sphere(kCenters[1], triangles);
  WorkingMesh ma, mb, result;
  qxmesh_to_geomesh(a.record(), ma);
  qxmesh_to_geomesh(b.record(), mb);
  qx::geometry::computeBoolean(qx::geometry::BooleanOperation::Union, {ma, "a", true}, {mb, "b", true}, result);
  return result;
}

void releaseArrays(Mesh3Data& record) {
  delete[] record.points;
  delete[] record.triangles;
}

void BM_UnionOfTwoSpheres(benchmark::State& state) {
  FlatMesh a = sphere(kCenters[0], state.range(0)), b = sphere(kCenters[1], state.range(0));
  const Mesh3Data ra = a.record(), rb = b.record();
  auto unite = library().bind<BinaryOperation>("geogram_combine_mesh");
  Mesh3Data out{};
  for (auto _ : state) {
    unite(&ra, &rb, &out, false);
    state.PauseTiming();
    state.counters["result_triangles"] = out.triangleN;
    releaseArrays(out);
    state.ResumeTiming();
  }
  state.counters["input_triangles"] = a.triangleCount();
}
BENCHMARK(BM_UnionOfTwoSpheres)->Arg(20000)->Arg(200000)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnionOfThreeSpheres(benchmark::State& state) {
  FlatMesh a = sphere(kCenters[0], state.range(0)), b = sphere(kCenters[1], state.range(0)),
           c = sphere(kCenters[2], state.range(0));
  const Mesh3Data ra = a.record(), rb = b.record(), rc = c.record();
  auto unite = library().bind<TernaryOperation>("geogram_combine_mesh_v2");
  Mesh3Data out{};
  for (auto _ : state) {
    unite(&ra, &rb, &rc, &out, false);
    state.PauseTiming();
    state.counters["result_triangles"] = out.triangleN;
    releaseArrays(out);
    state.ResumeTiming();
  }
  state.counters["input_triangles"] = a.triangleCount();
}
BENCHMARK(BM_UnionOfThreeSpheres)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The engine alone on working meshes already converted: checks and corefinement.
void BM_EngineUnionOfTwoSpheres(benchmark::State& state) {
  FlatMesh a = sphere(kCenters[0], state.range(0)), b = sphere(kCenters[1], state.range(0));
  WorkingMesh ma, mb;
  qxmesh_to_geomesh(a.record(), ma);
  qxmesh_to_geomesh(b.record(), mb);
  for (auto _ : state) {
    state.PauseTiming();
    WorkingMesh operandA = ma, operandB = mb, result;
    state.ResumeTiming();
    qx::geometry::computeBoolean(qx::geometry::BooleanOperation::Union, {operandA, "a", true}, {operandB, "b", true},
                                 result);
    state.PauseTiming();
    state.counters["result_triangles"] = result.number_of_faces();
    {
      // Releasing the exact meshes is not part of the operation's time.
      WorkingMesh released[] = {std::move(operandA), std::move(operandB), std::move(result)};
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EngineUnionOfTwoSpheres)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The operand checks that run before every operation, on one sphere.
void BM_OperandChecks(benchmark::State& state) {
  WorkingMesh ma = workingSphere(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qx::geometry::operandDefect(ma));
}
BENCHMARK(BM_OperandChecks)->Arg(800000)->Unit(benchmark::kMillisecond);

// The test for crossing shells that runs on every input operand, on one sphere (one shell).
void BM_CrossingShellsTest(benchmark::State& state) {
  WorkingMesh ma = workingSphere(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qx::geometry::hasCrossingShells(ma));
}
BENCHMARK(BM_CrossingShellsTest)->Arg(800000)->Unit(benchmark::kMillisecond);

// A full self-intersection test of one sphere, on all cores where TBB is there: what refusing every
// self-intersecting operand would cost (the engine checks only where an operand's shells cross).
void BM_FullSelfIntersectionTest(benchmark::State& state) {
  WorkingMesh ma = workingSphere(state.range(0));
  const std::vector<qx::geometry::FastKernel::Point_3> points = *qx::geometry::doublePoints(ma);
  namespace PMP = CGAL::Polygon_mesh_processing;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PMP::does_self_intersect<CGAL::Parallel_if_available_tag>(
        ma, PMP::parameters::vertex_point_map(CGAL::make_property_map(points)).geom_traits(qx::geometry::FastKernel())));
  }
}
BENCHMARK(BM_FullSelfIntersectionTest)->Arg(800000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The checks of a union's result before it is handed back, on two spheres' union.
void BM_ResultChecks(benchmark::State& state) {
  const WorkingMesh result = unionOfTwoSpheres(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qx::geometry::resultDefect(result));
}
BENCHMARK(BM_ResultChecks)->Arg(800000)->Unit(benchmark::kMillisecond);

// The canonical numbering of two spheres' union, on its record.
void BM_CanonicalOrder(benchmark::State& state) {
  const WorkingMesh result = unionOfTwoSpheres(state.range(0));
  Mesh3Data out{};
  qxmesh_from_geomesh(result, out);
  const std::vector<double> points(out.points, out.points + 3 * std::size_t(out.pointN));
  const std::vector<uint32_t> triangles(out.triangles, out.triangles + 3 * std::size_t(out.triangleN));
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(points.begin(), points.end(), out.points);
    std::copy(triangles.begin(), triangles.end(), out.triangles);
    state.ResumeTiming();
    qx::geometry::putInCanonicalOrder(out.points, out.pointN, out.triangles, out.triangleN);
  }
  releaseArrays(out);
}
BENCHMARK(BM_CanonicalOrder)->Arg(800000)->Unit(benchmark::kMillisecond);

// Both operands of a two-sphere union, record to working mesh.
void BM_RecordsToWorkingMeshes(benchmark::State& state) {
  FlatMesh a = sphere(kCenters[0], state.range(0)), b = sphere(kCenters[1], state.range(0));
  const Mesh3Data ra = a.record(), rb = b.record();
  for (auto _ : state) {
    WorkingMesh ma, mb;
    qxmesh_to_geomesh(ra, ma);
    qxmesh_to_geomesh(rb, mb);
    benchmark::DoNotOptimize(ma.number_of_faces() + mb.number_of_faces());
  }
}
BENCHMARK(BM_RecordsToWorkingMeshes)->Arg(20000)->Arg(200000)->Arg(800000)->Unit(benchmark::kMillisecond);

// The exact union result of two spheres back to a record (rounding the constructed points).
void BM_UnionResultToRecord(benchmark::State& state) {
  const WorkingMesh result = unionOfTwoSpheres(state.range(0));
  for (auto _ : state) {
    Mesh3Data out{};
    qxmesh_from_geomesh(result, out);
    state.PauseTiming();
    releaseArrays(out);
    state.ResumeTiming();
  }
  state.counters["result_triangles"] = result.number_of_faces();
}
BENCHMARK(BM_UnionResultToRecord)->Arg(20000)->Arg(200000)->Arg(800000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
