// Sample data for the sample run (scripts/main):
//   geometry-sample-meshes write <folder>   writes three overlapping closed meshes, one per format,
//                                           and prints their paths, one a line
//   geometry-sample-meshes describe <file>  prints a mesh file's vertex and triangle counts and volume
#include <cstring>
#include <iostream>
#include <string>

#include "mesh_files.h"
#include "mesh_measures.h"
#include "sample_meshes.h"

namespace {

using qx::geometry::FlatMesh;

int writeSamples(const std::string& folder) {
  struct Sample {
    const char* file;
    FlatMesh mesh;
  };
  Sample samples[] = {
      {"sphere_a.off", qx::geometry::uvSphere({0, 0, 0}, 1.0, 64, 128)},
      {"sphere_b.stl", qx::geometry::uvSphere({0.8, 0.3, 0.1}, 0.9, 64, 128)},
      {"cube_c.obj", qx::geometry::cube({-0.4, -0.4, 0.5}, 0.9)},
  };
  for (Sample& sample : samples) {
    const std::string path = folder + "/" + sample.file;
    if (!qx::geometry::writeMeshFile(path, sample.mesh.record())) {
      std::cerr << "ERROR: failed to save mesh file: " << path << std::endl;
      return 1;
    }
    std::cout << path << std::endl;
  }
  return 0;
}

int describe(const std::string& path) {
  FlatMesh mesh;
  if (!qx::geometry::readMeshFile(path, mesh)) {
    std::cerr << "ERROR: failed to load mesh file: " << path << std::endl;
    return 1;
  }
  std::cout << "vertices: " << mesh.pointCount() << "\ntriangles: " << mesh.triangleCount() << "\nvolume: "
            << qx::test::enclosedVolume(mesh.points.data(), mesh.triangles.data(), mesh.triangleCount())
            << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "write") == 0) return writeSamples(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "describe") == 0) return describe(argv[2]);
  std::cerr << "usage: " << argv[0] << " write <folder> | describe <mesh file>" << std::endl;
  return 2;
}
