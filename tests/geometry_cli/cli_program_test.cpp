// The driver's command line, a single mesh copied between formats, and its exported symbols.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include "cli_fixture.h"

namespace qx::test {
namespace {

// Runs the driver as a separate program and checks what it leaves behind: its status, its output
// and the files it writes. The parameterized test passes argument lists that differ from the
// accepted form and expects a silent run without an output file. The other tests use the plain
// fixture to copy one mesh into four formats and to list the program's exported functions with
// `nm`.
class GeometryCliCommandLine : public GeometryCliFixture,
                               public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(GeometryCliCommandLine, AnythingButTheExactFormDoesNothing) {
  // A valid manifest is in place, so the arguments alone can be the reason that nothing happens.
  // Its path is not kept because the lists name it through "{dir}", which is filled in below.
  writeManifest({"a.off", "b_ascii.stl"});
  std::vector<std::string> arguments = GetParam();
  for (std::string& argument : arguments) argument = withFolder(argument);
  const ProgramRun run = runCli(arguments);

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(std::filesystem::exists(path("out.off")));
}

// The lists cover too few and too many arguments, and an option with a capital letter, a missing
// last letter, a trailing space or no dashes, so a match by prefix or without regard to case would
// fail.
INSTANTIATE_TEST_SUITE_P(
    GeometryCli, GeometryCliCommandLine,
    testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--combine_meshes"},
                    std::vector<std::string>{"--combine_meshes", "{dir}/manifest.txt"},
                    std::vector<std::string>{"--combine_meshes", "{dir}/manifest.txt", "{dir}/out.off", "extra"},
                    std::vector<std::string>{"--Combine_meshes", "{dir}/manifest.txt", "{dir}/out.off"},
                    std::vector<std::string>{"--combine_meshe", "{dir}/manifest.txt", "{dir}/out.off"},
                    std::vector<std::string>{"--combine_meshes ", "{dir}/manifest.txt", "{dir}/out.off"},
                    std::vector<std::string>{"combine_meshes", "{dir}/manifest.txt", "{dir}/out.off"}));

std::size_t linesStartingWith(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  std::size_t count = 0;
  // Searching backwards from position 0 can match at the start of the line alone, and a match adds
  // 1. The space in "v " keeps lines such as "vn" out of the count.
  for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0;
  return count;
}

// A single mesh runs no Boolean operation: it is read and saved in the output path's format.
TEST_F(GeometryCliFixture, SingleMeshIsSavedInTheOutputsFormat) {
  const std::string manifest = writeManifest({"c.obj"});
  for (const char* output : {"single.off", "single.stl", "single.ply", "single.obj"}) {
    const ProgramRun run = runCli({"--combine_meshes", manifest, path(output)});
    EXPECT_EQ(run.status, 0) << output;
    EXPECT_EQ(run.err, "") << output;
  }

  FlatMesh off;
  ASSERT_TRUE(readOff(path("single.off"), off));
  const FlatMesh expected = unitCube(.25, -.625, .375);
  // The points are compared exactly and in order: the coordinates are short binary fractions, and
  // a plain copy must not renumber anything.
  EXPECT_EQ(off.points, expected.points);
  EXPECT_EQ(off.triangles, expected.triangles);
  EXPECT_EQ(std::filesystem::file_size(path("single.stl")), 84u + 50u * 12u);  // binary STL of 12 triangles
  EXPECT_EQ(fileText(path("single.ply")).rfind("ply\n", 0), 0u);
  const std::string obj = fileText(path("single.obj"));
  EXPECT_EQ(linesStartingWith(obj, "v "), 8u);
  EXPECT_EQ(linesStartingWith(obj, "f "), 12u);
}

// Defined code symbols in the program's dynamic symbol table.
TEST_F(GeometryCliFixture, ExportsTheUnionEntryPointsButNotTheDifference) {
  const ProgramRun run = runProgram(QX_NM, {"-D", "--defined-only", QX_GEOMETRY_CLI});
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> code;
  std::istringstream lines(run.out);
  // A defined symbol is printed as address, type and name, so the words are read in threes.
  for (std::string address, type, name; lines >> address >> type >> name;) {
    if (type == "T") code.insert(name);
  }
  // Comparing whole sets makes an additional exported function fail the test just as a missing one
  // does.
  EXPECT_EQ(code, (std::set<std::string>{"combine_mesh", "geogram_combine_mesh", "geogram_combine_mesh_v2"}));
}

}  // namespace
}  // namespace qx::test
