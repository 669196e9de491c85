#pragma once

// A scratch folder holding the fixture meshes in several formats, and the driver run on manifests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "mesh_file_fixtures.h"
#include "mesh_measures.h"
#include "program_runner.h"
#include "temp_folder.h"

namespace qx::test {

inline FlatMesh unitCube(double x = 0, double y = 0, double z = 0) { return geometry::cube({x, y, z}, 1.0); }

inline FlatMesh withoutLastTriangle(FlatMesh mesh) {
  mesh.triangles.resize(mesh.triangles.size() - 3);
  return mesh;
}

class GeometryCliFixture : public testing::Test {
 protected:
  void SetUp() override {
    writeText(path("a.off"), offText(unitCube()));
    writeText(path("a.txt"), offText(unitCube()));
    writeText(path("b_ascii.stl"), asciiStlText(unitCube(.5, .5, .5)));
    writeText(path("b_binary.stl"), binaryStlBytes(unitCube(.5, .5, .5)));
    writeText(path("c.ply"), plyText(unitCube(.25, -.625, .375)));
    writeText(path("c.obj"), objText(unitCube(.25, -.625, .375)));
    writeText(path("open.off"), offText(withoutLastTriangle(unitCube(.5, 0, 0))));
    writeText(path("edge.obj"), objText(unitCube(1, 1, 0)));
    writeText(path("corner.off"), offText(unitCube(1, 1, 1)));
    FlatMesh infinite = unitCube(.5, .5, .5);
    infinite.points[21] = std::numeric_limits<double>::infinity();
    writeText(path("infinite.stl"), binaryStlBytes(infinite));
    writeText(path("quarter.off"), offText(unitCube(.25, .25, .25)));
    writeText(path("self.obj"), objText(geometry::concatenated(unitCube(), unitCube(.5, .5, .5))));
    // Meets only the first cube of self.obj, far from where its two cubes cross.
    writeText(path("far.off"), offText(unitCube(-.75, -.75, -.75)));
    FlatMesh extraPoint = unitCube(.25, -.625, .375);
    extraPoint.points.insert(extraPoint.points.end(), {7, 8, 9});
    writeText(path("extra_point.obj"), objText(extraPoint));  // one `v` line that no face uses
    FlatMesh collapsed = unitCube();
    std::copy_n(&collapsed.points[3 * 4], 3, &collapsed.points[3 * 5]);
    writeText(path("degenerate.off"), offText(geometry::concatenated(collapsed, unitCube())));
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Manifest of fixture files (an empty entry stays an empty path), lines joined by "\n".
  std::string writeManifest(const std::vector<std::string>& entries, bool finalNewline = true) const {
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      text += entries[i].empty() ? "" : path(entries[i]);
      if (i + 1 < entries.size() || finalNewline) text += "\n";
    }
    const std::string manifest = path("manifest.txt");
    writeText(manifest, text);
    return manifest;
  }

  ProgramRun runCli(const std::vector<std::string>& arguments) const {
    return runProgram(QX_GEOMETRY_CLI, arguments, QX_EMULATOR);
  }

  // "{dir}" in an expected message stands for the scratch folder.
  std::string withFolder(std::string text) const {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir_);
    return text;
  }

  TempFolder folder_{"geometry-cli-"};
  std::string dir_ = folder_.path().string();
};

}  // namespace qx::test
