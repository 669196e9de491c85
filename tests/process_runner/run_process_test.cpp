#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runner_test_support.h"

namespace qx::test {
namespace {

const std::string kChild = QX_TEST_CHILD;

class RunProcessTest : public ::testing::Test {
 protected:
  Text run(const char16_t* fileName, const char16_t* arguments) const { return Text(runProcess_(fileName, arguments)); }
  std::u16string runChild(const std::string& arguments) const {
    return textOf(run(u16(kChild).c_str(), u16(arguments).c_str()));
  }

  LoadedLibrary library_{QX_LIB_PROCESS_RUNNER};
  RunProcessFunction* runProcess_ = library_.bind<RunProcessFunction>("runProcess");
};

TEST_F(RunProcessTest, DecodesOutputByByteOrderMark) {
  struct Case {
    const char* hexBytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {"", u""},
      {"68656c6c6f", u"hello"},
      {"c3a9e282acf09f9880", u"\u00e9\u20ac\U0001F600"},
      {"efbbbf41c3a9", u"A\u00e9"},                  // UTF-8 mark dropped
      {"fffe41003dd800de", u"A\U0001F600"},          // UTF-16 LE with a surrogate pair
      {"feff004100e9", u"A\u00e9"},                  // UTF-16 BE
      {"fffe00004100000000f60100", u"A\U0001F600"},  // UTF-32 LE
      {"0000feff000000410001f600", u"A\U0001F600"},  // UTF-32 BE
      {"efbbbf", u""},
      // Invalid input: each maximal invalid sequence is one U+FFFD.
      {"418042", u"A\uFFFDB"},
      {"e28241", u"\uFFFDA"},         // truncated three-byte sequence
      {"c0af", u"\uFFFD\uFFFD"},      // overlong
      {"eda080", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"f4908080", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"41f09f98", u"A\uFFFD"},       // cut off at the end
      {"fffe00d84100", u"\uFFFDA"},   // UTF-16 lone surrogate
      {"fffe410042", u"A\uFFFD"},     // UTF-16 odd byte at the end
      {"fffe00000000110041", u"\uFFFD\uFFFD"},  // UTF-32 above U+10FFFF, then a partial unit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runChild(std::string("hex \"") + c.hexBytes + "\""), c.expected) << c.hexBytes;
  }
}

TEST_F(RunProcessTest, KeepsZeroUnitsAndTerminatesTheBlock) {
  Text text = run(u16(kChild).c_str(), u"hex 61006200");
  ASSERT_NE(text, nullptr);
  ASSERT_GE(malloc_usable_size(text.get()), 5 * sizeof(char16_t));
  EXPECT_EQ(std::u16string(text.get(), 5), std::u16string(u"a\0b\0\0", 5));
  EXPECT_EQ(textOf(text), u"a");  // a C-string reader stops at the first zero
}

TEST_F(RunProcessTest, ReturnsOutputLargerThanThePipeInFull) {
  // Megabytes of text whose multi-byte sequences straddle the reads, in three encodings.
  struct Case {
    const char* repeat;
    std::u16string pattern;
  };
  const Case cases[] = {
      {"61c3a9e282acf09f9880", u"a\u00e9\u20ac\U0001F600"},
      {"6100e900ac203dd800de fffe", u"a\u00e9\u20ac\U0001F600"},
      {"00000061000000e9000020ac0001f600 0000feff", u"a\u00e9\u20ac\U0001F600"},
  };
  const std::size_t repeats = 1000003;
  for (const Case& c : cases) {
    const std::u16string text = runChild("repeat " + std::to_string(repeats) + " " + c.repeat);
    ASSERT_EQ(text.size(), repeats * c.pattern.size()) << c.repeat;
    for (std::size_t i = 0; i < text.size(); i += c.pattern.size()) {
      if (text.compare(i, c.pattern.size(), c.pattern) != 0) FAIL() << c.repeat << ": wrong text at unit " << i;
    }
  }
}

TEST_F(RunProcessTest, WaitsForTheChildAfterItClosesItsOutput) {
  TempFolder folder;
  const std::string marker = folder / "ended";
  EXPECT_EQ(runChild("close-then-mark " + marker), u"before close");
  // The child creates the marker only after closing its output and pausing.
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(RunProcessTest, ReadsUntilABackgroundProcessClosesTheOutput) {
  EXPECT_EQ(runChild("grandchild \"written late\""), u"written late");
}

TEST_F(RunProcessTest, SplitsArgumentsWithoutAShell) {
  const std::u16string name = u16(kChild);
  struct Case {
    std::u16string arguments;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {u"a b  c", {u"a", u"b", u"c"}},
      {u" \t lead and trail \t", {u"lead", u"and", u"trail"}},
      {u"\"quoted stretch\" x", {u"quoted stretch", u"x"}},
      {u"a\"b c\"d", {u"ab cd"}},
      {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
      {u"\"\" x \"\"", {u"", u"x", u""}},
      {u"\\\\\\\"a", {u"\\\"a"}},         // odd run before a quote: literal quote
      {u"\\\\\"a b\"", {u"\\a b"}},       // even run before a quote: the quote groups
      {u"a\\\\b \\c", {u"a\\\\b", u"\\c"}},  // no quote after: unchanged
      {u"\"open stretch  to the end", {u"open stretch  to the end"}},
      {u"a;b $(touch x) 'c' |d >e", {u"a;b", u"$(touch", u"x)", u"'c'", u"|d", u">e"}},
      {u"\u00e9 \"\u00fc \U0001F600\"", {u"\u00e9", u"\u00fc \U0001F600"}},
  };
  for (const Case& c : cases) {
    std::u16string expected = name + u"\nargs\n";
    for (const std::u16string& argument : c.expected) expected += argument + u"\n";
    EXPECT_EQ(textOf(run(name.c_str(), (u"args " + c.arguments).c_str())), expected);
  }
  // No arguments at all: the vector holds the program name alone.
  for (const char16_t* none : {static_cast<const char16_t*>(nullptr), u"", u"  \t  "}) {
    EXPECT_EQ(textOf(run(name.c_str(), none)), name + u"\n");
  }
}

TEST_F(RunProcessTest, ChildGetsTheEnvironmentAndNoOtherDescriptors) {
  ScopedEnv probe("QX_RUNNER_PROBE", "copied value");
  EXPECT_EQ(runChild("env QX_RUNNER_PROBE"), u"copied value");

  // A descriptor the host opened without close-on-exec must not reach the child; it keeps only
  // the standard ones the host has open.
  const int hostFile = open("/dev/null", O_RDONLY);
  ASSERT_GT(hostFile, 2);
  const std::u16string listed = runChild("fds");
  close(hostFile);
  std::set<int> seen;
  std::istringstream in(std::string(listed.begin(), listed.end()));
  for (int fd; in >> fd;) seen.insert(fd);
  EXPECT_EQ(seen.count(1), 1u);
  for (int fd : seen) EXPECT_LE(fd, 2) << "the child holds descriptor " << fd;
}

TEST_F(RunProcessTest, FindsTheProgramBesideTheExecutableBeforePath) {
  TempFolder folder;
  const std::string name = std::filesystem::path(kChild).filename().string();
  // The test program and the child sit in the same folder; PATH offers an impostor.
  ASSERT_EQ(std::filesystem::canonical(kChild).parent_path(), std::filesystem::canonical("/proc/self/exe").parent_path());
  writeFile(folder / name, "#!/bin/sh\necho impostor\n", 0755);
  ScopedEnv path("PATH", folder.path().string() + ":" + std::getenv("PATH"));
  EXPECT_EQ(textOf(run(u16(name).c_str(), u"args")), u16(name) + u"\nargs\n");
}

TEST_F(RunProcessTest, SearchesPathForExecutableFilesOnly) {
  TempFolder withoutExecute, withExecute;
  writeFile(withoutExecute / "qx-runner-probe", "#!/bin/sh\necho not executable\n", 0644);
  writeFile(withExecute / "qx-runner-probe", "#!/bin/sh\necho ran from PATH\n", 0755);
  std::filesystem::create_directory(withoutExecute / "qx-runner-folder");

  ScopedEnv onlyWithout("PATH", withoutExecute.path().string());
  testing::internal::CaptureStderr();
  EXPECT_EQ(textOf(run(u"qx-runner-probe", nullptr)), u"");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("\"qx-runner-probe\": program not found"), std::string::npos);

  // The entry without permission is passed over, a later one is used; empty entries are skipped.
  ScopedEnv both("PATH", "::" + withoutExecute.path().string() + "::" + withExecute.path().string());
  EXPECT_EQ(textOf(run(u"qx-runner-probe", nullptr)), u"ran from PATH\n");
}

TEST_F(RunProcessTest, ReportsWhatCannotRunAndReturnsEmptyText) {
  TempFolder folder;
  writeFile(folder / "not-a-program", "plain text, no interpreter line\n", 0755);
  writeFile(folder / "no-execute-bits", "#!/bin/sh\necho ran\n", 0644);
  struct Case {
    const char16_t* fileName;
    std::string expectedLine;
  };
  const std::string notAProgram = folder / "not-a-program";
  const std::string noExecuteBits = folder / "no-execute-bits";
  const std::string folderPath = folder.path().string();
  const Case cases[] = {
      {nullptr, "\"\": no program named"},
      {u"", "\"\": no program named"},
      {u"qx-runner-no-such-program", "\"qx-runner-no-such-program\": program not found"},
      {u"/qx-runner/no/such/program", "\"/qx-runner/no/such/program\": No such file or directory"},
  };
  const std::pair<std::u16string, std::string> files[] = {
      {u16(folderPath), "\"" + folderPath + "\": is a folder"},
      {u16(notAProgram), "\"" + notAProgram + "\": Exec format error"},
      {u16(noExecuteBits), "\"" + noExecuteBits + "\": Permission denied"},
  };
  auto expectFailure = [&](const char16_t* fileName, const std::string& line) {
    testing::internal::CaptureStderr();
    Text text = run(fileName, u"some arguments");
    const std::string reported = testing::internal::GetCapturedStderr();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text.get()[0], u'\0');
    EXPECT_EQ(reported, "process_runner: cannot run " + line + "\n");
  };
  for (const Case& c : cases) expectFailure(c.fileName, c.expectedLine);
  for (const auto& [fileName, line] : files) expectFailure(fileName.c_str(), line);
}

TEST_F(RunProcessTest, RunningOutOfMemoryStillYieldsAnEmptyText) {
  // In a forked copy of the test whose address space cannot hold the text of 300 MB of output.
  auto runBounded = [this] {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
    const rlimit bounded{limit, limit};
    setrlimit(RLIMIT_AS, &bounded);
    Text text = run(u16(kChild).c_str(), u"repeat 314572800 61");
    std::exit(text && text.get()[0] == u'\0' ? 0 : 1);
  };
  EXPECT_EXIT(runBounded(), ::testing::ExitedWithCode(0), "process_runner: cannot run: out of memory");
}

TEST_F(RunProcessTest, RunsConcurrentlyFromSeveralThreads) {
  constexpr int kThreads = 8;
  constexpr int kRuns = 10;
  std::vector<std::thread> threads;
  std::vector<int> wrong(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRuns; ++r) {
        const std::string tag = "thread-" + std::to_string(t) + "-run-" + std::to_string(r);
        // Every other thread also moves more than a pipe's worth, so the children overlap.
        const std::string arguments = t % 2 ? "repeat 300000 61" : "args " + tag;
        const std::u16string text = runChild(arguments);
        const bool right = t % 2 ? text.size() == 300000 : text == u16(kChild + "\nargs\n" + tag + "\n");
        if (!right) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace qx::test
