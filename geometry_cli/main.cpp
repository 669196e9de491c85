// geometry-cli --combine_meshes <manifest> <output mesh>: unites the meshes listed in the manifest,
// in list order, and saves the result in the format of the output path's extension.
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boolean_engine.h"
#include "flat_mesh.h"
#include "geogram_util.h"
#include "manifest_union.h"
#include "mesh_files.h"

using qx::geometry::WorkingMesh;

namespace {

using qx::geometry::printLine;

void reportError(const std::string& text) { std::cerr << "ERROR: " << text << std::endl; }

// A mesh file's triangles; empty (and reported) when it cannot be read.
qx::geometry::FlatMesh readReported(const std::string& path) {
  qx::geometry::FlatMesh flat;
  if (!qx::geometry::readMeshFile(path, flat)) reportError("failed to load mesh file: " + path);
  return flat;
}

bool writeReported(const std::string& path, const Mesh3Data& record) {
  if (qx::geometry::writeMeshFile(path, record)) return true;
  reportError("failed to save mesh file: " + path);
  return false;
}

WorkingMesh loadMesh(const std::string& path) {
  WorkingMesh mesh;
  qxmesh_to_geomesh(readReported(path).record(), mesh);
  return mesh;
}

bool saveMesh(const WorkingMesh& mesh, bool builtByAnOperation, const std::string& path) {
  Mesh3Data record{0, 0, nullptr, nullptr};
  qx::geometry::resultToRecord(mesh, builtByAnOperation, record);
  const std::unique_ptr<double[]> points(record.points);
  const std::unique_ptr<uint32_t[]> triangles(record.triangles);
  return writeReported(path, record);
}

// A single mesh is saved as it was read, without going through the engine.
bool copyMeshFile(const std::string& inputPath, const std::string& outputPath) {
  return writeReported(outputPath, readReported(inputPath).record());
}

std::string inputName(const std::vector<std::string>& paths, std::size_t i) {
  return "'" + paths[i] + "' (manifest line " + std::to_string(i + 1) + ")";
}

// ((m1 + m2) + m3) + ... kept exact between the steps and rounded once, when saved. A mesh that
// cannot be read takes part as an empty mesh; one the engine refuses is reported and left out.
// False when nothing could be united or saved.
bool uniteMeshFiles(const std::vector<std::string>& paths, const std::string& outputPath) {
  if (paths.size() == 1) return copyMeshFile(paths[0], outputPath);
  const qx::geometry::ChainOutcome chain = qx::geometry::runBooleanChain(
      qx::geometry::BooleanOperation::Union, paths.size(),
      [&paths](std::size_t i) { return qx::geometry::ChainInput{loadMesh(paths[i]), inputName(paths, i)}; },
      qx::geometry::RefusedInput::LeaveItOut, [&paths](const qx::geometry::ChainRefusal& refused) {
        const qx::geometry::Refusal& refusal = refused.refusal;
        if (refused.leftOut) {
          reportError("left out of the union: " + inputName(paths, refused.input) + " " + refusal.reason);
        } else {
          // The result would not be manifold, or the union so far touches itself where this mesh meets it.
          const std::string subject = refusal.operand.empty() ? "" : "the union so far ";
          reportError("union failed at " + inputName(paths, refused.input) + ": " + subject + refusal.reason);
        }
      });
  return chain.succeeded && saveMesh(chain.result, chain.builtByAnOperation, outputPath);
}

}  // namespace

// One path per line, each line taken whole: a carriage return stays in the path, an empty line is
// an empty path, a last line without a newline counts.
std::vector<std::string> load_manifest(const std::string& manifestPath) {
  std::ifstream manifest(manifestPath, std::ios::binary);
  if (!manifest) {
    std::cerr << "ERROR: failed to open file: " << manifestPath << std::endl;
    return {};
  }
  std::vector<std::string> paths;
  for (std::string line; std::getline(manifest, line);) paths.push_back(line);
  return paths;
}

// Returns false (the program's status 1) when there is no path to start from or the union or the
// save failed.
bool combine_meshes(const std::string& manifestPath, const std::string& outputPath) {
  const std::vector<std::string> paths = load_manifest(manifestPath);
  if (paths.empty()) {
    reportError("no mesh file to combine, no output written: " + manifestPath);
    return false;
  }
  return uniteMeshFiles(paths, outputPath);
}

// Nothing in the program calls it; its test does.
void test_boolean_operation(const std::string& folder) {
  printLine("test_boolean_operation() STARTED");
  uniteMeshFiles({folder + "/A.stl", folder + "/B.stl"}, folder + "/C.stl");
  printLine("test_boolean_operation() FINISHED");
}

#ifndef QX_GEOMETRY_CLI_WITHOUT_MAIN
int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], "--combine_meshes") != 0) return 0;
  printLine("COMBINING MESHES");
  printLine(std::string("manifest_file = ") + argv[2]);
  try {
    return combine_meshes(argv[2], argv[3]) ? 0 : 1;
  } catch (const std::exception& error) {
    reportError(std::string("combining failed: ") + error.what());
  } catch (...) {
    reportError("combining failed");
  }
  return 1;
}
#endif  // QX_GEOMETRY_CLI_WITHOUT_MAIN
