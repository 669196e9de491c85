// The driver's stages on 8 overlapping closed spheres of about 100k triangles each, written in
// four formats: loading, the exact union chain, saving; and the whole program on that manifest.
// Besides, one large file (about 1M triangles) a format: its reading, and the file check alone.
// Run by hand: build-dir/bench/geometry_cli/geometry_cli_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boolean_engine.h"
#include "geogram_util.h"
#include "mesh_files.h"
#include "qx_mesh_file_check.h"
#include "sample_meshes.h"

namespace {

using qx::geometry::FlatMesh;
using qx::geometry::WorkingMesh;

// Times the loading, uniting and saving of a ring of spheres, the command-line program on the same
// files, and the reading and checking of single large files. sphereFiles writes the meshes and a
// manifest on its first call and returns the same paths afterwards; loadAll turns them into
// working meshes, and uniteAll consumes those. largeFile makes one file per format on demand in
// the same scratch folder. The stage benchmarks do their preparation outside the timed part, so
// each figure can be compared with the whole program's.
constexpr int kSpheres = 8;

// Sphere files in a scratch folder, made once per run.
const std::vector<std::string>& sphereFiles() {
  static const std::vector<std::string> files = [] {
    const std::string folder = (std::filesystem::temp_directory_path() / "geometry-cli-bench").string();
    std::filesystem::create_directories(folder);
    const char* extensions[] = {"off", "stl", "ply", "obj"};
    std::vector<std::string> paths;
    // The stream is closed when the lambda returns, so the manifest is complete on disk before a
    // caller can pass it to the program.
    std::ofstream manifest(folder + "/manifest.txt");
    for (int i = 0; i < kSpheres; ++i) {
      // Centres sit 45 degrees apart on a ring of radius 0.6 and rise by 0.05 each. Even opposite
      // ones are only about 1.22 apart, less than the 2.0 at which unit spheres would part, so
      // every pair overlaps.
      const double angle = 2 * std::acos(-1.0) * i / kSpheres;
      FlatMesh sphere = qx::geometry::uvSphere({0.6 * std::cos(angle), 0.6 * std::sin(angle), 0.05 * i}, 1.0, 158, 316);
      // i % 4 uses each format twice: spheres 0 and 4 are OFF, 1 and 5 STL, and so on.
      paths.push_back(folder + "/sphere" + std::to_string(i) + "." + extensions[i % 4]);
      qx::geometry::writeMeshFile(paths.back(), sphere.record());
      manifest << paths.back() << '\n';
    }
    return paths;
  }();
  return files;
}

std::vector<WorkingMesh> loadAll() {
  std::vector<WorkingMesh> meshes(kSpheres);
  for (int i = 0; i < kSpheres; ++i) {
    FlatMesh flat;
    qx::geometry::readMeshFile(sphereFiles()[i], flat);
    qxmesh_to_geomesh(flat.record(), meshes[i]);
  }
  return meshes;
}

// Moves each mesh out of the vector as the chain asks for it, so the vector is spent afterwards
// and another union needs a fresh loadAll.
WorkingMesh uniteAll(std::vector<WorkingMesh>& meshes) {
  return qx::geometry::runBooleanChain(
             qx::geometry::BooleanOperation::Union, meshes.size(),
             [&meshes](std::size_t i) { return qx::geometry::ChainInput{std::move(meshes[i]), "sphere " + std::to_string(i)}; },
             qx::geometry::RefusedInput::EndTheChain, [](const qx::geometry::ChainRefusal&) {})
      .result;
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(loadAll());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Union(benchmark::State& state) {
  for (auto _ : state) {
    // The union consumes its inputs, so they must be loaded again each pass; the pause keeps that
    // out of the measured time.
    state.PauseTiming();
    std::vector<WorkingMesh> meshes = loadAll();
    state.ResumeTiming();
    WorkingMesh result = uniteAll(meshes);
    state.counters["result_triangles"] = result.number_of_faces();
  }
}
BENCHMARK(BM_Union)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Save(benchmark::State& state) {
  // Loading and uniting happen once here; the loop times the conversion to a record and the
  // writing of the file.
  std::vector<WorkingMesh> meshes = loadAll();
  const WorkingMesh result = uniteAll(meshes);
  const std::string output = std::filesystem::path(sphereFiles()[0]).parent_path().string() + "/result.off";
  for (auto _ : state) {
    Mesh3Data record{0, 0, nullptr, nullptr};
    qxmesh_from_geomesh(result, record);
    // The conversion leaves its two arrays to the caller. These owners free them at the end of
    // each pass, after writeMeshFile has read them through the record.
    const std::unique_ptr<double[]> points(record.points);
    const std::unique_ptr<uint32_t[]> triangles(record.triangles);
    qx::geometry::writeMeshFile(output, record);
  }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3);

// Measures the shell, the program's start and all its stages together. The work is done in a child
// process, so the wall time tells its cost, not this process's CPU time.
void BM_WholeProgram(benchmark::State& state) {
  // Calling sphereFiles also makes sure that the spheres and the manifest exist before the command
  // runs.
  const std::string folder = std::filesystem::path(sphereFiles()[0]).parent_path().string();
  // The single quotes keep a path with spaces as one shell argument.
  const std::string command = std::string("'") + QX_GEOMETRY_CLI + "' --combine_meshes '" + folder +
                              "/manifest.txt' '" + folder + "/program.off' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("geometry-cli failed");
  }
}
BENCHMARK(BM_WholeProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

// A sphere of 1,000,000 triangles in the format of `extension`, made once per run.
const std::string& largeFile(const std::string& extension) {
  static std::map<std::string, std::string> files;
  // A new extension gets an empty string here, which marks the file as not yet written. References
  // into a std::map survive later insertions, so the returned path stays valid when other formats
  // are added.
  std::string& path = files[extension];
  if (path.empty()) {
    path = (std::filesystem::temp_directory_path() / ("geometry-cli-bench/large." + extension)).string();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    qx::geometry::writeMeshFile(path, qx::geometry::uvSphere({0, 0, 0}, 1.0, 500, 1000).record());
  }
  return path;
}

// The benchmark arguments index this array, so its order decides which format each argument stands
// for; BM_CheckLargeFile relies on OFF and PLY being first.
const char* const kLargeFormats[] = {"off", "ply", "stl"};

void BM_ReadLargeFile(benchmark::State& state) {
  const std::string& path = largeFile(kLargeFormats[state.range(0)]);
  state.SetLabel(kLargeFormats[state.range(0)]);
  for (auto _ : state) {
    FlatMesh flat;
    if (!qx::geometry::readMeshFile(path, flat)) state.SkipWithError("not read");
    state.counters["triangles"] = flat.triangleCount();
  }
  state.counters["MB"] = std::filesystem::file_size(path) / 1e6;
}
BENCHMARK(BM_ReadLargeFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check on bytes already in memory; for PLY both readers' forms of it.
void BM_CheckLargeFile(benchmark::State& state) {
  // Arguments 0, 1 and 2 mean OFF, PLY and PLY again: the last differs in the reader it checks
  // for, not in the file. Without the mapping, 2 would pick the STL file.
  const char* format = kLargeFormats[state.range(0) < 2 ? state.range(0) : 1];
  std::string bytes;
  if (!qx::meshfile::readFileBytes(largeFile(format), bytes)) {
    state.SkipWithError("cannot read the large file");
    return;
  }
  using qx::meshfile::PlyReader;
  const char* labels[] = {"off", "ply (CGAL)", "ply (VTK)"};
  state.SetLabel(labels[state.range(0)]);
  for (auto _ : state) {
    // The argument is tested again on each pass, a cost that vanishes beside a scan of a large
    // file. A refusal counts as an error, because the file was written by this program and is
    // expected to pass.
    const bool safe = state.range(0) == 0   ? qx::meshfile::isSafeOffFile(bytes)
                      : state.range(0) == 1 ? qx::meshfile::isSafePlyFile(bytes, PlyReader::Cgal)
                                            : qx::meshfile::isSafePlyFile(bytes, PlyReader::Vtk);
    if (!safe) state.SkipWithError("refused");
  }
  state.counters["MB"] = bytes.size() / 1e6;
}
BENCHMARK(BM_CheckLargeFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
