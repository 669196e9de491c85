#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runner_test_support.h"

namespace qx::test {
namespace {

const std::string kFakeOpener = QX_TEST_FAKE_OPENER;

// Gives a started child time to act; generous, since the whole suite may share the machine.
bool waitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::vector<std::string> linesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(readFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A process that ended and was not reaped stays in the table as a zombie.
bool isGoneOrAlive(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  if (!stat) return true;
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = content.rfind(')');
  return close == std::string::npos || content.compare(close + 2, 1, "Z") != 0;
}

bool isReaped(const std::string& pid) { return !std::filesystem::exists("/proc/" + pid); }

class RunProcessShellTest : public ::testing::Test {
 protected:
  RunProcessShellTest() : openerLog_("QX_FAKE_OPENER_LOG", folder_ / "opener.log") {
    // A program that records its process id and argument count, then ends.
    program_ = folder_ / "program";
    writeFile(program_, "#!/bin/sh\nprintf '%s\\n' \"$$\" \"$#\" > '" + record() + ".part' && mv '" + record() +
                            ".part' '" + record() + "'\n",
              0755);
  }

  std::string record() const { return folder_ / "program.record"; }
  std::string openerRecord() const { return folder_ / "opener.log"; }

  // Opens `target` and returns the record of whichever process started: the program's or the
  // opener's, first line the process id.
  std::vector<std::string> open(const std::string& target, std::string& started) {
    std::filesystem::remove(record());
    std::filesystem::remove(openerRecord());
    runProcessShell_(u16(target).c_str());
    const bool appeared =
        waitFor([&] { return std::filesystem::exists(record()) || std::filesystem::exists(openerRecord()); });
    if (!appeared) {
      started = "nothing";
      return {};
    }
    started = std::filesystem::exists(record()) ? "program" : "opener";
    return linesOf(started == "program" ? record() : openerRecord());
  }

  TempFolder folder_;
  ScopedEnv openerLog_;
  std::string program_;
  LoadedLibrary library_{QX_LIB_PROCESS_RUNNER_TEST_OPENER};
  RunProcessShellFunction* runProcessShell_ = library_.bind<RunProcessShellFunction>("runProcessShell");
};

TEST_F(RunProcessShellTest, RunsProgramsDirectlyAndOpensEverythingElse) {
  TempFolder searchFolder;
  writeFile(searchFolder / "qx-runner-shell-probe", readFile(program_), 0755);
  ScopedEnv path("PATH", searchFolder.path().string() + ":" + std::getenv("PATH"));
  writeFile(folder_ / "document.txt", "a document\n", 0644);
  writeFile(folder_ / "marked-executable.txt", "text behind an execute bit\n", 0755);
  std::filesystem::create_directory(folder_ / "Some.app");

  struct Case {
    std::string target;
    bool runsDirectly;
  };
  const Case cases[] = {
      {program_, true},
      {"file://" + program_, true},
      {"qx-runner-shell-probe", true},  // found on PATH
      {"https://example.invalid/page?q=1&r=2", false},
      {folder_ / "document.txt", false},
      {folder_ / "Some.app", false},
      {folder_ / "marked-executable.txt", false},
      {"file://elsewhere" + program_, false},  // a file URI with a host is not local
      {"qx-runner-no-such-target", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string started;
    const std::vector<std::string> lines = open(c.target, started);
    ASSERT_EQ(started, c.runsDirectly ? "program" : "opener");
    ASSERT_GE(lines.size(), 2u);
    if (c.runsDirectly) {
      EXPECT_EQ(lines[1], "0");  // no arguments
    } else {
      EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
                (std::vector<std::string>{kFakeOpener, c.target}));
    }
    // Whichever child it was, it is reaped once it has ended, by the runner and not by us.
    EXPECT_TRUE(waitFor([&] { return isReaped(lines[0]); })) << "pid " << lines[0]
                                                              << (isGoneOrAlive(lines[0]) ? " still running" : " left as a zombie");
  }
}

TEST_F(RunProcessShellTest, ReportsWhatCannotBeOpened) {
  LoadedLibrary withoutOpener(QX_LIB_PROCESS_RUNNER_MISSING_OPENER);
  auto* openWithoutOpener = withoutOpener.bind<RunProcessShellFunction>("runProcessShell");
  struct Case {
    RunProcessShellFunction* open;
    const char16_t* target;
    std::string expectedLine;
  };
  const Case cases[] = {
      {runProcessShell_, nullptr, "\"\": nothing named"},
      {runProcessShell_, u"", "\"\": nothing named"},
      {openWithoutOpener, u"https://example.invalid/",
       "\"https://example.invalid/\": the opener qx-runner-no-such-opener was not found"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    c.open(c.target);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "process_runner: cannot open " + c.expectedLine + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(openerRecord()));
}

TEST(RunProcessShellLibraryTest, StaysLoadedAfterTheHostClosesIt) {
  // A watcher thread may still be waiting in the library's code for an opened child.
  void* handle = dlopen(QX_LIB_PROCESS_RUNNER_MISSING_OPENER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  dlclose(handle);
  void* resident = dlopen(QX_LIB_PROCESS_RUNNER_MISSING_OPENER, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(resident, nullptr);
  if (resident) dlclose(resident);
}

}  // namespace
}  // namespace qx::test
