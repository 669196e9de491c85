// Nearest-point query on 1M points (tree built per call), Boolean union of two 50k-triangle
// spheres, and PLY write and read of a 1M-triangle mesh with colours, through the exports.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "library_loader.h"
#include "test_meshes.h"

namespace {

using namespace qx::test;

using NearestId = void(const float*, int, const float*, int*);
using Boolean = bool(const float*, int, const int*, int, const float*, int, const int*, int, int, float*, int*, int*,
                     int*);
using ReadPly = void(const char*, int, float*, int*, int*, int*, int*);
using WritePly = void(const char*, int, const float*, int, const int*, int, const int*);

// Times a nearest-point query, a Boolean of two spheres, and the writing and reading of a large
// coloured PLY file, all through exports of one library that is loaded on first use and shared.
// Inputs are generated before the timed loops, and results go into buffers that each pass
// overwrites. The two PLY benchmarks share one mesh, with its colours and file path, which is
// built on first use and removes its file when the program ends.
const qx::test::LoadedLibrary& Library() {
  static const qx::test::LoadedLibrary lib(QX_LIB_QUORVIX_VTK_WRAPPER);
  return lib;
}

void NearestPointIdOneMillionPoints(benchmark::State& state) {
  auto* nearest = Library().bind<NearestId>("GetNearestPointID");
  // A fixed seed, so that repeated runs of the same build search the same points.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
  // Three floats per point, x, y and z together: 12,000,000 bytes for the million points.
  std::vector<float> points(3 * 1000000);
  for (float& c : points) c = coordinate(random);
  const float query[3] = {1.5f, -2.5f, 3.5f};
  int id = -1;
  for (auto _ : state) {
    nearest(points.data(), 1000000, query, &id);
    benchmark::DoNotOptimize(id);
  }
  state.counters["points"] = 1000000;
}
BENCHMARK(NearestPointIdOneMillionPoints)->Unit(benchmark::kMillisecond);

// Resolution 159 gives 49,926 triangles.
void BooleanUnionOfTwoSpheres(benchmark::State& state) {
  auto* boolean = Library().bind<Boolean>("BooleanOperation");
  const FlatMesh a = sphereMesh(10.0, 159);
  const FlatMesh b = sphereMesh(10.0, 159, {5, 3, 1});
  // Sized at four times the two inputs together, 4 * 99,852 = 399,408. The export gets no
  // capacity, so the result has to fit in what is reserved here.
  Output out(4 * static_cast<std::size_t>(a.numTriangles() + b.numTriangles()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(boolean(a.points.data(), a.numPoints(), a.triangles.data(), a.numTriangles(),
                                     b.points.data(), b.numPoints(), b.triangles.data(), b.numTriangles(), 1,
                                     out.points.data(), &out.numPoints, out.triangles.data(), &out.numTriangles));
  }
  state.counters["triangles_in"] = a.numTriangles() + b.numTriangles();
  state.counters["triangles_out"] = out.numTriangles;
}
BENCHMARK(BooleanUnionOfTwoSpheres)->Unit(benchmark::kMillisecond);

// Resolution 708 gives 999,696 triangles.
struct ColouredMesh {
  FlatMesh mesh = sphereMesh(10.0, 708);
  std::vector<int> colours;
  // The process id keeps two runs at the same time from writing to one file.
  std::string path = "/tmp/qx_edit_bench_" + std::to_string(::getpid()) + ".ply";
  ColouredMesh() {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(0, 255);
    // The mesh member is initialised before this body runs, so its size can be used here. There is
    // one value per coordinate, which makes three colour channels per point.
    colours.resize(mesh.points.size());
    for (int& c : colours) c = value(random);
  }
  // The one instance is the static in Coloured, so the file is deleted at program exit, when both
  // benchmarks are done with it.
  ~ColouredMesh() { std::remove(path.c_str()); }
};

const ColouredMesh& Coloured() {
  static const ColouredMesh mesh;
  return mesh;
}

void WritePlyOneMillionTriangles(benchmark::State& state) {
  auto* write = Library().bind<WritePly>("WritePlyMeshData");
  const ColouredMesh& m = Coloured();
  // Each pass writes to the same path, so from the second pass on it replaces an existing file.
  for (auto _ : state)
    write(m.path.data(), static_cast<int>(m.path.size()), m.mesh.points.data(), m.mesh.numPoints(),
          m.mesh.triangles.data(), m.mesh.numTriangles(), m.colours.data());
  state.counters["triangles"] = m.mesh.numTriangles();
}
BENCHMARK(WritePlyOneMillionTriangles)->Unit(benchmark::kMillisecond);

void ReadPlyOneMillionTriangles(benchmark::State& state) {
  auto* write = Library().bind<WritePly>("WritePlyMeshData");
  auto* read = Library().bind<ReadPly>("GetPlyMeshDataFromVTK");
  const ColouredMesh& m = Coloured();
  // Writes the file before the timed loop, so this benchmark also works when a filter runs it
  // without the writing one.
  write(m.path.data(), static_cast<int>(m.path.size()), m.mesh.points.data(), m.mesh.numPoints(),
        m.mesh.triangles.data(), m.mesh.numTriangles(), m.colours.data());
  // The reader is not told how much room there is, so the buffers are sized from the mesh just
  // written.
  Output out(static_cast<std::size_t>(m.mesh.numTriangles()));
  for (auto _ : state)
    read(m.path.data(), static_cast<int>(m.path.size()), out.points.data(), &out.numPoints, out.triangles.data(),
         &out.numTriangles, out.colours.data());
  // Comes from the reader, so it shows what was read back and not what was written.
  state.counters["triangles"] = out.numTriangles;
}
BENCHMARK(ReadPlyOneMillionTriangles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
