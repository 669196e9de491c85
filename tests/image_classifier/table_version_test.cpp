// The library runs on ONNX Runtime's API table of version 8, whatever newer version the runtime
// offers. This program stands in for the runtime's entry point OrtGetApiBase: the library, loaded
// after the program started, binds that symbol here and is handed a copy of the table whose every
// entry after version 8 is empty, so that a call to a newer function ends the test.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <onnxruntime_c_api.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "library_loader.h"
#include "score_checks.h"

namespace {

using namespace qx::test::classifier;

// The last entry of version 8; the table only ever grows at its end.
constexpr std::size_t kVersionEightEnd =
    offsetof(OrtApi, CreateSessionFromArrayWithPrepackedWeightsContainer) + sizeof(void*);

std::atomic<int> versionEightRequests{0};

const OrtApiBase& runtimeBase() {
  static const OrtApiBase* base = [] {
    void* runtime = dlopen(QX_ONNXRUNTIME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!runtime) std::abort();
    const auto entry = reinterpret_cast<const OrtApiBase* (*)()>(dlsym(runtime, "OrtGetApiBase"));
    if (!entry) std::abort();
    return entry();
  }();
  return *base;
}

const OrtApi* versionEightTable() {
  static const OrtApi table = [] {
    OrtApi copy = *runtimeBase().GetApi(8);
    std::memset(reinterpret_cast<char*>(&copy) + kVersionEightEnd, 0, sizeof(OrtApi) - kVersionEightEnd);
    return copy;
  }();
  return &table;
}

const OrtApi* ORT_API_CALL getApi(uint32_t version) NO_EXCEPTION {
  if (version != 8) return runtimeBase().GetApi(version);
  ++versionEightRequests;
  return versionEightTable();
}

const char* ORT_API_CALL versionString() NO_EXCEPTION { return runtimeBase().GetVersionString(); }

const OrtApiBase kVersionEightBase{getApi, versionString};

}  // namespace

extern "C" const OrtApiBase* ORT_API_CALL OrtGetApiBase(void) NO_EXCEPTION { return &kVersionEightBase; }

namespace {

TEST(ImageClassifierApiTable, EveryPathOfProcessRunsOnVersionEightAlone) {
  const qx::test::LoadedLibrary library(QX_LIB_IMAGE_CLASSIFIER);
  ASSERT_GE(versionEightRequests.load(), 1) << "the library did not take its table from this program";
  auto* process = library.bind<ProcessFunction>("process");

  const std::vector<float> images = makeImages(2, 41);
  std::vector<float> scores = untouchedBuffer(2);
  process(modelPath("scores").c_str(), 2, images.data(), scores.data(), 0);
  expectScores(scores, expectedScores(images));

  // Each failure goes through the status and release paths of the wrappers.
  for (const char* model : {"missing", "wrong_output_name", "short_scores", "integer_scores"}) {
    SCOPED_TRACE(model);
    std::vector<float> untouched = untouchedBuffer(2);
    testing::internal::CaptureStderr();
    process(modelPath(model).c_str(), 2, images.data(), untouched.data(), 0);
    EXPECT_EQ(failureLines(testing::internal::GetCapturedStderr()).size(), 1u);
    expectUntouched(untouched);
  }
}

}  // namespace
