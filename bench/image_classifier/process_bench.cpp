// process against the same work done straight through the runtime's C API (session creation, one
// run over the caller's images, the scores copied out), so the ratio is the library's own
// overhead: the private copy of the batch and the wrapping around the runtime.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "library_loader.h"
#include "ort_api.h"
#include "ort_environment.h"

namespace {

using ProcessFunction = void(const char*, int32_t, const float*, float*, int32_t);

// Times the library's process export and, in the same loop, the same inference made directly
// through ONNX Runtime. Both sides get the same model, images and score buffer, and runDirectly
// builds its environment and session anew on each call, so session creation counts in the direct
// time. Each iteration runs both paths once, in alternating order. Only the time of process is
// reported as the iteration time; the direct time is summed separately and appears in the
// counters.
constexpr int kFloatsPerImage = 4 * 256 * 256;
constexpr int kScores = 5;

void runDirectly(const char* modelPath, int32_t imageCount, float* images, float* scores) {
  // Must come before any Ort object is made, since the C++ wrappers call through the runtime's API
  // table.
  qx::ort::requireApi();
  const qx::ort::CallEnvironment environment(ORT_LOGGING_LEVEL_WARNING, "image_classifier_bench");
  Ort::SessionOptions options;
  options.SetGraphOptimizationLevel(ORT_ENABLE_EXTENDED);
  Ort::Session session(environment.env(), modelPath, options);
  const Ort::MemoryInfo memoryInfo = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  const std::array<int64_t, 4> shape{imageCount, 4, 256, 256};
  // The tensor wraps the caller's memory without copying it, so images must stay alive until Run
  // has returned. The size is in bytes: 8 images take 8 * 262,144 * 4 = 8,388,608.
  const Ort::Value input = Ort::Value::CreateTensor(
      memoryInfo, static_cast<void*>(images), static_cast<size_t>(imageCount) * kFloatsPerImage * sizeof(float),
      shape.data(), shape.size(), ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT);
  const char* inputNames[] = {"images"};
  const char* outputNames[] = {"scores"};
  // An empty value makes the runtime allocate the output itself. The memory then belongs to this
  // object, so the scores are copied out before it is destroyed on return.
  Ort::Value output{nullptr};
  session.Run(Ort::RunOptions{nullptr}, inputNames, &input, 1, outputNames, &output, 1);
  const float* outputData = output.GetTensorMutableData<float>();
  std::copy(outputData, outputData + imageCount * kScores, scores);
}

double secondsOf(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double timeDirect(int32_t imageCount, std::vector<float>& images, std::vector<float>& scores) {
  const auto start = std::chrono::steady_clock::now();
  runDirectly(QX_IMAGE_CLASSIFIER_MODELS "/scores.onnx", imageCount, images.data(), scores.data());
  const double elapsed = secondsOf(start);
  benchmark::DoNotOptimize(scores.data());
  return elapsed;
}

// Timed: process. Counters: the direct path's time and process's time as a multiple of it.
void BM_ProcessAgainstDirectRuntime(benchmark::State& state) {
  const qx::test::LoadedLibrary library(QX_LIB_IMAGE_CLASSIFIER);
  auto process = library.bind<ProcessFunction>("process");
  const auto imageCount = static_cast<int32_t>(state.range(0));
  std::vector<float> images(static_cast<size_t>(imageCount) * kFloatsPerImage);
  // A repeating ramp from 0 to 250/251. Since 256 is not a multiple of 251, each row of 256 starts
  // 5 steps further along than the one before.
  for (size_t i = 0; i < images.size(); ++i) images[i] = static_cast<float>(i % 251) / 251.0f;
  std::vector<float> scores(static_cast<size_t>(imageCount) * kScores);

  double processSeconds = 0.0;
  double directSeconds = 0.0;
  bool directFirst = false;  // alternates, so neither side always finds the other's leftovers
  for (auto _ : state) {
    if (directFirst) directSeconds += timeDirect(imageCount, images, scores);
    const auto start = std::chrono::steady_clock::now();
    process(QX_IMAGE_CLASSIFIER_MODELS "/scores.onnx", imageCount, images.data(), scores.data(), 0);
    const double elapsed = secondsOf(start);
    benchmark::DoNotOptimize(scores.data());
    // UseManualTime takes this value as the iteration's time, so the direct run in the same loop
    // body does not count towards it.
    state.SetIterationTime(elapsed);
    processSeconds += elapsed;
    if (!directFirst) directSeconds += timeDirect(imageCount, images, scores);
    directFirst = !directFirst;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["direct_ms"] = directSeconds / iterations * 1e3;
  // Both sums cover the same number of runs, so their quotient compares averages: 1.1 means
  // process took 10% longer.
  state.counters["process_over_direct"] = processSeconds / directSeconds;
  // Counts the input images alone: 64 images are 67,108,864 bytes an iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * imageCount * kFloatsPerImage *
                          static_cast<int64_t>(sizeof(float)));
}

BENCHMARK(BM_ProcessAgainstDirectRuntime)->Arg(1)->Arg(8)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
