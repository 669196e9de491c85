// Spawn latency of runProcess and its output throughput against a plain read loop over the same
// program's output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "library_loader.h"

// Times how long runProcess takes to start a trivial program, and how fast it returns the output
// of a child that writes a large, known number of bytes. The same child is also started with
// posix_spawn and read through a bare pipe, with the same byte count, so the two throughputs
// compare directly. The environment declared here is passed on to that second child.
extern char** environ;

namespace {

using RunProcessFunction = char16_t*(const char16_t*, const char16_t*);

// 256 MiB, or 268,435,456 bytes.
constexpr std::size_t kLargeOutput = 256u << 20;

// The statics load and bind once, on the first call. The library object lives until exit, so the
// pointer stays usable.
RunProcessFunction* runProcess() {
  static const qx::test::LoadedLibrary library(QX_LIB_PROCESS_RUNNER);
  static RunProcessFunction* const bound = library.bind<RunProcessFunction>("runProcess");
  return bound;
}

// Widens byte by byte, which is right for ASCII alone.
std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

void BM_RunProcessTrivialProgram(benchmark::State& state) {
  for (auto _ : state) {
    char16_t* text = runProcess()(u"/bin/true", nullptr);
    benchmark::DoNotOptimize(text);
    // The returned text belongs to the caller and is released with free.
    std::free(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunProcessTrivialProgram)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RunProcessLargeOutput(benchmark::State& state) {
  const std::u16string writer = u16(QX_BENCH_WRITER);
  const std::u16string arguments = u16(std::to_string(kLargeOutput));
  for (auto _ : state) {
    char16_t* text = runProcess()(writer.c_str(), arguments.c_str());
    if (!text || text[0] != u'x') state.SkipWithError("no output");
    std::free(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeOutput));
}
BENCHMARK(BM_RunProcessLargeOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same child read with nothing but read() into a fixed buffer: the floor for the runner.
void BM_PlainReadLoopLargeOutput(benchmark::State& state) {
  const std::string size = std::to_string(kLargeOutput);
  char* argv[] = {const_cast<char*>(QX_BENCH_WRITER), const_cast<char*>(size.c_str()), nullptr};
  std::string buffer(64 * 1024, '\0');
  for (auto _ : state) {
    int ends[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copy that dup2 puts on
    // standard output does not carry the flag and survives.
    if (pipe2(ends, O_CLOEXEC) != 0) return state.SkipWithError("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid;
    const int error = posix_spawn(&pid, QX_BENCH_WRITER, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end before reading: while it is open, read would never report
    // end of file and the loop would hang.
    close(ends[1]);
    if (error) return state.SkipWithError("spawn");
    std::size_t total = 0;
    for (ssize_t count; (count = read(ends[0], buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(count);
    close(ends[0]);
    // Reaps the child, so that finished processes do not pile up over the iterations.
    waitpid(pid, nullptr, 0);
    if (total != kLargeOutput) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeOutput));
}
BENCHMARK(BM_PlainReadLoopLargeOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
