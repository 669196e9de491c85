// The driver on manifests: the union in manifest order, what it reports and how it exits.
#include <vector>

#include "cli_fixture.h"

namespace qx::test {
namespace {

struct UnionCase {
  const char* name;
  // A name ends up under the test folder, as the expected "{dir}/a.off" shows, but an empty entry
  // stays an empty line and is reported with no path after the colon.
  std::vector<std::string> manifest;
  bool finalNewline;
  // Volume the saved union must enclose. When a row leaves a file out, this is the volume of the
  // remaining meshes alone, so a wrongly included mesh shows up here as well as on standard error.
  double volume;
  std::vector<std::string> errorLines;  // expected on standard error, in order, "{dir}" for the folder
};

std::vector<UnionCase> unionCases() {
  return {
      {"TwoMeshes", {"a.off", "b_ascii.stl"}, true, 1.875, {}},
      {"ThreeMeshesInMixedFormats", {"a.off", "b_binary.stl", "c.ply"}, true, 2.69921875, {}},
      {"ThreeMeshesAnotherOrder", {"c.obj", "a.off", "b_ascii.stl"}, true, 2.69921875, {}},
      {"LastLineWithoutNewline", {"a.off", "b_ascii.stl"}, false, 1.875, {}},
      {"CrlfLineEndsStayInThePaths", {"a.off\r", "b_ascii.stl\r"}, true, 0.0,
       {"ERROR: failed to load mesh file: {dir}/a.off\r", "ERROR: failed to load mesh file: {dir}/b_ascii.stl\r"}},
      {"EmptyMiddleLineIsAnEmptyMesh", {"a.off", "", "b_ascii.stl"}, true, 1.875,
       {"ERROR: failed to load mesh file: "}},
      {"UnreadableAmongGood", {"a.off", "missing.obj", "b_binary.stl", "a.txt", "c.ply"}, true, 2.69921875,
       {"ERROR: failed to load mesh file: {dir}/missing.obj", "ERROR: failed to load mesh file: {dir}/a.txt"}},
      {"OpenMeshLeftOut", {"a.off", "open.off", "b_ascii.stl"}, true, 1.875,
       {"ERROR: left out of the union: '{dir}/open.off' (manifest line 2) is not closed"}},
      {"InfiniteCoordinateLeftOut", {"a.off", "infinite.stl", "b_ascii.stl"}, true, 1.875,
       {"ERROR: left out of the union: '{dir}/infinite.stl' (manifest line 2) has coordinates that are not finite "
        "numbers"}},
      {"SelfIntersectingMeshLeftOut", {"quarter.off", "self.obj"}, true, 1.0,
       {"ERROR: left out of the union: '{dir}/self.obj' (manifest line 2) intersects itself"}},
      {"SelfIntersectingFirstMeshLeftOut", {"self.obj", "quarter.off"}, true, 1.0,
       {"ERROR: left out of the union: '{dir}/self.obj' (manifest line 1) intersects itself"}},
      {"SelfIntersectingMeshFarFromTheOtherLeftOut", {"far.off", "self.obj"}, true, 1.0,
       {"ERROR: left out of the union: '{dir}/self.obj' (manifest line 2) intersects itself"}},
      {"SelfIntersectingFirstMeshFarFromTheOtherLeftOut", {"self.obj", "far.off"}, true, 1.0,
       {"ERROR: left out of the union: '{dir}/self.obj' (manifest line 1) intersects itself"}},
      {"DegenerateMeshLeftOut", {"a.off", "degenerate.off", "b_ascii.stl"}, true, 1.875,
       {"ERROR: left out of the union: '{dir}/degenerate.off' (manifest line 2) has an edge of zero length"}},
      {"UnusedVertexIgnored", {"a.off", "b_ascii.stl", "extra_point.obj"}, true, 2.69921875, {}},
      {"SelfIntersectingMeshAfterAnUnreadableOne", {"missing.obj", "self.obj", "quarter.off"}, true, 1.0,
       {"ERROR: failed to load mesh file: {dir}/missing.obj",
        "ERROR: left out of the union: '{dir}/self.obj' (manifest line 2) intersects itself"}},
  };
}

// Ends each line with a newline instead of putting one between lines, so an empty list gives ""
// and a row without errors demands a silent standard error.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class GeometryCliUnion : public GeometryCliFixture, public testing::WithParamInterface<UnionCase> {};

TEST_P(GeometryCliUnion, SavesTheClosedUnionAndReportsWhatWasLeftOut) {
  const UnionCase& c = GetParam();
  const std::string manifest = writeManifest(c.manifest, c.finalNewline);
  const ProgramRun run = runCli({"--combine_meshes", manifest, path("out.off")});

  // Skipped meshes do not change the status: it is 0 even for the row in which no file loads.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "COMBINING MESHES\nmanifest_file = " + manifest + "\n");
  std::vector<std::string> expectedErrors;
  // The table holds the "{dir}" placeholder, so the real folder has to be put in before the exact
  // comparison.
  for (const std::string& line : c.errorLines) expectedErrors.push_back(withFolder(line));
  EXPECT_EQ(run.err, joinedLines(expectedErrors));
  FlatMesh result;
  // Fatal on failure, because the checks below would otherwise measure an empty or half-read mesh.
  ASSERT_TRUE(readOff(path("out.off"), result));
  // Volume means something only for a closed, consistently oriented surface, so this is checked
  // along with it.
  EXPECT_TRUE(isClosedAndOriented(result.triangles.data(), result.triangleCount()));
  EXPECT_NEAR(enclosedVolume(result.points.data(), result.triangles.data(), result.triangleCount()),
              c.volume, 1e-12);
}

// The names become parts of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(GeometryCli, GeometryCliUnion, testing::ValuesIn(unionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A vertex that no face uses changes nothing: the saved union is the same file byte for byte.
TEST_F(GeometryCliFixture, UnusedVertexGivesTheSameFileAsWithout) {
  // writeManifest writes the same manifest.txt on each call, so this run has to finish before the
  // next manifest is written. The two outputs need different names to survive until the
  // comparison.
  const ProgramRun withExtra =
      runCli({"--combine_meshes", writeManifest({"a.off", "b_ascii.stl", "extra_point.obj"}), path("extra.off")});
  const ProgramRun plain = runCli({"--combine_meshes", writeManifest({"a.off", "b_ascii.stl", "c.obj"}), path("plain.off")});
  // Both statuses must be checked before the files are compared: fileText gives "" for a file that
  // cannot be opened, so two failed runs would compare as equal.
  ASSERT_EQ(withExtra.status, 0) << withExtra.err;
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(fileText(path("extra.off")), fileText(path("plain.off")));
}

// No path to start from, a union that cannot be made sound, or a failed save: status 1 and no file.
struct FailureCase {
  const char* name;
  std::vector<std::string> manifest;  // empty: no manifest file at all
  // Path below the test folder. Its extension or its missing parent folder is what makes the last
  // two rows fail, after a union of good meshes.
  const char* output;
  std::vector<std::string> errorLines;
};

std::vector<FailureCase> failureCases() {
  return {
      {"MissingManifest", {}, "out.off",
       {"ERROR: failed to open file: {dir}/manifest.txt",
        "ERROR: no mesh file to combine, no output written: {dir}/manifest.txt"}},
      {"EmptyManifest", {"<empty>"}, "out.off",
       {"ERROR: no mesh file to combine, no output written: {dir}/manifest.txt"}},
      {"MeshesTouchingAlongAnEdge", {"a.off", "edge.obj"}, "out.off",
       {"ERROR: union failed at '{dir}/edge.obj' (manifest line 2): the result would not be a manifold surface (the "
        "operands touch along an edge)"}},
      {"UnionSoFarTouchingItself", {"a.off", "corner.off", "b_ascii.stl"}, "out.off",
       {"ERROR: union failed at '{dir}/b_ascii.stl' (manifest line 3): the union so far intersects itself"}},
      {"NoWriterForTheExtension", {"a.off", "b_ascii.stl"}, "out.xyz",
       {"ERROR: failed to save mesh file: {dir}/out.xyz"}},
      {"OutputFolderMissing", {"a.off"}, "no/such/folder/out.off",
       {"ERROR: failed to save mesh file: {dir}/no/such/folder/out.off"}},
  };
}

class GeometryCliFailure : public GeometryCliFixture, public testing::WithParamInterface<FailureCase> {};

TEST_P(GeometryCliFailure, ExitsWithStatusOneAndWritesNothing) {
  const FailureCase& c = GetParam();
  // Three set-ups: the marker writes a file of zero bytes, a non-empty list writes a normal
  // manifest, and an empty list writes nothing, so that opening the manifest fails.
  if (c.manifest.size() == 1 && c.manifest[0] == "<empty>") {
    writeText(path("manifest.txt"), "");
  } else if (!c.manifest.empty()) {
    writeManifest(c.manifest);
  }
  // The path is spelled out here because the row without a manifest has no writeManifest result to
  // use.
  const ProgramRun run = runCli({"--combine_meshes", path("manifest.txt"), path(c.output)});

  EXPECT_EQ(run.status, 1);
  // The heading is expected even when the manifest cannot be opened, so it has to be printed
  // before the failure is known.
  EXPECT_EQ(run.out, "COMBINING MESHES\nmanifest_file = " + path("manifest.txt") + "\n");
  std::vector<std::string> expectedErrors;
  for (const std::string& line : c.errorLines) expectedErrors.push_back(withFolder(line));
  EXPECT_EQ(run.err, joinedLines(expectedErrors));
  EXPECT_FALSE(std::filesystem::exists(path(c.output)));
}

INSTANTIATE_TEST_SUITE_P(GeometryCli, GeometryCliFailure, testing::ValuesIn(failureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::test
