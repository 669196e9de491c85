// Conformal map on disk-topology meshes (whole export, and the factorisation alone) and gradient
// vector flow per cell-iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "conformal_flatten.h"
#include "library_loader.h"
#include "lscm_solver.h"

namespace {

// Times the lscm and gvf exports, bound from one library that is loaded on first use and kept
// until exit, and the Cholesky factorisation called directly through the solver's headers. Both
// mesh benchmarks build their input with wavySquare before the timed loop and pin the first and
// last vertices, which are opposite corners of the square. The factorisation benchmark also
// assembles and reduces its matrix before the loop, so its time can be set against the whole
// export on the same mesh. The gvf benchmark fills a grid of its own.
const qx::test::LoadedLibrary& library() {
  static const qx::test::LoadedLibrary loaded(QX_LIB_CONFORMAL_FLATTEN);
  return loaded;
}

// A k x k square of cells on a wavy surface, two triangles per cell: 2k^2 triangles, one boundary.
struct DiskMesh {
  std::vector<double> vertices;
  std::vector<int> faces;
  int vertexCount = 0;
  int faceCount = 0;
};

DiskMesh wavySquare(int k) {
  DiskMesh mesh;
  const int side = k + 1;
  // Rows run along x, so vertex (i, j) gets index i + side * j; the face loop below depends on
  // this order.
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const double x = double(i) / k, y = double(j) / k;
      mesh.vertices.insert(mesh.vertices.end(), {x, y, 0.2 * std::sin(6 * x) * std::cos(4 * y)});
    }
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i) {
      // With k = 2 (side 3), cell (1, 0) has a = 1, b = 2, c = 4, d = 5 and gives triangles 1-2-5
      // and 1-5-4. Both share the diagonal a-d and wind the same way.
      const int a = i + side * j, b = a + 1, c = a + side, d = c + 1;
      mesh.faces.insert(mesh.faces.end(), {a, b, d, a, d, c});
    }
  mesh.vertexCount = side * side;
  mesh.faceCount = 2 * k * k;
  return mesh;
}

// About 20k and 200k triangles.
constexpr int kSmallSide = 100;
// 2 * 316^2 = 199,712 triangles.
constexpr int kLargeSide = 316;

void lscmExport(benchmark::State& state) {
  const DiskMesh mesh = wavySquare(static_cast<int>(state.range(0)));
  const auto lscmFunction = library().bind<decltype(lscm)>("lscm");
  std::vector<double> uv(2 * static_cast<std::size_t>(mesh.vertexCount));
  const int far = mesh.vertexCount - 1;
  for (auto _ : state) {
    lscmFunction(mesh.vertexCount, mesh.vertices.data(), mesh.faceCount, mesh.faces.data(), 0, 0, 0, far, 1, 1,
                 uv.data());
    benchmark::DoNotOptimize(uv.data());
  }
  state.counters["triangles"] = mesh.faceCount;
}

void lscmFactorisation(benchmark::State& state) {
  const DiskMesh mesh = wavySquare(static_cast<int>(state.range(0)));
  const Eigen::Map<const conformal::VertexPositions> vertices(mesh.vertices.data(), mesh.vertexCount, 3);
  const Eigen::Map<const conformal::FaceIndices> faces(mesh.faces.data(), mesh.faceCount, 3);
  const int n = mesh.vertexCount, far = n - 1;
  const conformal::SparseMatrix energy = conformal::conformalEnergyMatrix(
      conformal::cotangentLaplacian(vertices, faces, n), conformal::vectorAreaMatrix(conformal::boundaryEdges(faces), n));
  // The unknowns are all the u values, then all the v values, so entries n and n + far are the v
  // of the two pinned vertices. Vertex 0 goes to (0, 0) and far to (1, 1), the same pins as in
  // lscmExport.
  const conformal::HermitianFreeSystem system = conformal::pairCoordinates(
      conformal::eliminateFixedEntries(energy, {{0, far, n, n + far}, {0, 1, 0, 1}}));
  for (auto _ : state) {
    // A new object each pass, so that no pass can reuse what an earlier factorisation left in it.
    conformal::HermitianCholesky cholesky;
    benchmark::DoNotOptimize(conformal::factoriseHermitianBlock(system.hermitianBlock, cholesky));
  }
  state.counters["triangles"] = mesh.faceCount;
}

void gvfIterations(benchmark::State& state) {
  constexpr int kIterations = 100;
  const int side = static_cast<int>(state.range(0));
  const std::size_t cells = static_cast<std::size_t>(side) * side;
  std::vector<double> f(cells), u(cells), v(cells);
  for (std::size_t k = 0; k < cells; ++k) f[k] = std::sin(0.01 * double(k % side)) * std::cos(0.02 * double(k / side));
  const auto gvfFunction = library().bind<decltype(gvf)>("gvf");
  for (auto _ : state) {
    gvfFunction(f.data(), side, side, 0.2, 0.2, kIterations, u.data(), v.data());
    benchmark::DoNotOptimize(u.data());
  }
  // The flags scale the count by the iterations, divide by the time and invert, which leaves
  // seconds per cell-iteration. Side 512 does 512 * 512 * 100 = 26,214,400 of them a pass, so a
  // pass of 26.2 ms reads as about 1 ns.
  state.counters["cell_iteration"] = benchmark::Counter(double(cells) * kIterations,
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(lscmExport)->Arg(kSmallSide)->Arg(kLargeSide)->Unit(benchmark::kMillisecond);
BENCHMARK(lscmFactorisation)->Arg(kSmallSide)->Arg(kLargeSide)->Unit(benchmark::kMillisecond);
BENCHMARK(gvfIterations)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
