/*
 * Checks how a program to start is found, using real files in temporary folders. The permission
 * test settles what counts as executable; the search path and shell target tests then expect that
 * same rule to pass over plain documents and folders. A lookup that finds nothing gives
 * std::nullopt. The last test compares the reported program folder with what the system says.
 */
#include "program_lookup.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runner_test_support.h"

namespace qx::runner {
namespace {

using qx::test::TempFolder;
using qx::test::writeFile;

TEST(ProgramLookupTest, ExecutePermissionFollowsTheUsersRole) {
  // The files belong to the user running the test: the owner's bit decides, except for the
  // superuser, for whom any execute bit will do.
  const bool superuser = geteuid() == 0;
  TempFolder folder;
  struct Case {
    const char* name;
    mode_t mode;
    bool forOwner;
    bool forSuperuser;
  };
  // The class the user falls into decides alone: 0654 lets the group execute, but the owner has
  // only read and write and is refused. The superuser needs one execute bit somewhere, so 0654 and
  // 0645 pass and 0644 does not.
  const Case cases[] = {
      {"all", 0755, true, true},
      {"owner-only", 0700, true, true},
      {"owner-execute-only", 0100, true, true},
      {"none", 0644, false, false},
      {"group-only", 0654, false, true},
      {"others-only", 0645, false, true},
  };
  for (const Case& c : cases) {
    const std::string path = folder / c.name;
    writeFile(path, "#!/bin/sh\n", c.mode);
    EXPECT_EQ(isExecutableForCurrentUser(path), superuser ? c.forSuperuser : c.forOwner) << c.name;
  }

  // Folders usually carry execute bits as well, so the bits alone cannot decide. A link is judged
  // by its target, and one without a target is refused.
  std::filesystem::create_directory(folder / "folder");
  std::filesystem::create_symlink(folder / "all", folder / "link-to-all");
  std::filesystem::create_symlink(folder / "missing", folder / "dangling");
  EXPECT_FALSE(isExecutableForCurrentUser(folder / "folder"));
  EXPECT_TRUE(isExecutableForCurrentUser(folder / "link-to-all"));
  EXPECT_FALSE(isExecutableForCurrentUser(folder / "dangling"));
}

TEST(ProgramLookupTest, SearchPathTakesTheFirstExecutableMatch) {
  TempFolder first, second, third;
  writeFile(first / "tool", "not executable", 0644);
  std::filesystem::create_directory(second / "tool");  // a folder of that name does not count
  writeFile(third / "tool", "#!/bin/sh\n", 0755);
  writeFile(first / "other", "#!/bin/sh\n", 0755);

  // Empty entries at the start, in the middle and at the end, and the slash closing the third
  // folder, must not disturb the search.
  const std::string search = ":" + first.path().string() + "::" + second.path().string() + ":" +
                             third.path().string() + "/:";
  // The first folder has a tool without execute permission and the second a folder of that name,
  // so the search must go on to the third.
  EXPECT_EQ(findInSearchPath("tool", search), third / "tool");
  EXPECT_EQ(findInSearchPath("other", search), first / "other");
  EXPECT_EQ(findInSearchPath("missing", search), std::nullopt);
  EXPECT_EQ(findInSearchPath("tool", ""), std::nullopt);
}

TEST(ProgramLookupTest, ShellTargetsNameProgramFilesOnly) {
  TempFolder folder;
  const std::string program = folder / "my program";
  writeFile(program, "#!/bin/sh\n", 0755);
  writeFile(folder / "document.txt", "text", 0644);
  std::filesystem::create_directory(folder / "Bundle.app");
  // Only the space is encoded, so the temporary folder's own path must hold nothing that needs
  // encoding.
  const std::string encoded = folder.path().string() + "/my%20program";

  struct Case {
    std::string target;
    std::optional<std::string> expected;
  };
  // Targets may be plain paths or file URLs, with the scheme in either case and the query and
  // fragment cut off. Text cut at the decoded %00 would name the real program, yet must be
  // refused. The same goes for another scheme in front of an existing path.
  const Case cases[] = {
      {program, program},
      {"file://" + encoded, program},
      {"FILE://" + encoded + "?query#fragment", program},
      {"file:" + encoded, program},
      {"file://localhost" + encoded, std::nullopt},  // only an empty host is local
      {"file://" + encoded + "%00.txt", std::nullopt},  // no file of that name can exist
      {"file://" + folder.path().string() + "/missing", std::nullopt},
      {folder / "document.txt", std::nullopt},
      {folder / "Bundle.app", std::nullopt},
      {"file://" + folder.path().string() + "/Bundle.app", std::nullopt},
      {"https://example.invalid/" + program, std::nullopt},
      {"mailto:someone@example.invalid", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(findShellProgram(c.target), c.expected) << c.target;
}

TEST(ProgramLookupTest, ExecutableFolderIsTheRunningProgramsFolder) {
  // Resolving the link gives the folder of the program file itself, even when it was started
  // through a symbolic link.
  EXPECT_EQ(executableFolder(), std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

}  // namespace
}  // namespace qx::runner
