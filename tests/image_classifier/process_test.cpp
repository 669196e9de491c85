// Loads libimage_classifier the way the host does and scores images with the models that
// make_models.py writes. Expected scores are computed here, without the runtime.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "library_loader.h"
#include "score_checks.h"

namespace {

using namespace qx::test::classifier;

using FuncAddFunction = int32_t(int32_t, int32_t);

class ImageClassifierTest : public ::testing::Test {
 protected:
  qx::test::LoadedLibrary library{QX_LIB_IMAGE_CLASSIFIER};
  ProcessFunction* process = library.bind<ProcessFunction>("process");
};

TEST_F(ImageClassifierTest, ScoresAreTheFirstFivePerImageOfTheOutput) {
  struct Case {
    const char* model;
    int imageCount;
  };
  // long_scores carries a second copy of the scores after the first N x 5.
  for (const Case& c : {Case{"scores", 1}, Case{"scores", 3}, Case{"scores", 8}, Case{"long_scores", 3}}) {
    SCOPED_TRACE(std::string(c.model) + " x" + std::to_string(c.imageCount));
    const std::vector<float> images = makeImages(c.imageCount, 17u + c.imageCount);
    std::vector<float> scores = untouchedBuffer(c.imageCount);
    process(modelPath(c.model).c_str(), c.imageCount, images.data(), scores.data(), 0);
    expectScores(scores, expectedScores(images));
  }
}

TEST_F(ImageClassifierTest, VerbosePrintsThePathBeforeLoading) {
  struct Case {
    const char* model;
    int verbose;
  };
  for (const Case& c : {Case{"scores", 1}, Case{"scores", 0}, Case{"scores", -1}, Case{"missing", 1},
                        Case{"missing", 0}}) {
    SCOPED_TRACE(std::string(c.model) + " verbose " + std::to_string(c.verbose));
    const std::string path = modelPath(c.model);
    const std::vector<float> images = makeImages(1, 5);
    std::vector<float> scores = untouchedBuffer(1);
    testing::internal::CaptureStdout();
    process(path.c_str(), 1, images.data(), scores.data(), c.verbose);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, c.verbose > 0 ? "path = " + path + "\n" : "");
  }
}

TEST_F(ImageClassifierTest, FailureLeavesScoresUntouchedAndReportsOneLine) {
  struct Case {
    const char* model;
    int imageCount;
    const char* reported;  // part of the failure line
  };
  const Case cases[] = {
      {"missing", 2, "(error code 3)"},  // the runtime's NO_SUCHFILE
      {"wrong_output_name", 2, "(error code "},
      {"short_scores", 2, "holds 8 floats, the batch needs 10"},
      {"integer_scores", 2, "not a float tensor"},
      // Element counts past 32 bits: negative, fails before any copy ...
      {"scores", 8192, "does not fit the 32-bit element count"},
      {"scores", -1, "does not fit the 32-bit element count"},
      // ... or wrapped to a small count, which the runtime finds short of the shape.
      {"scores", 16384, "(error code "},
      {"scores", 16385, "(error code "},
  };
  // Only as many images as a wrapped count reads; the larger batches never get copied.
  const std::vector<float> images = makeImages(2, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " x" + std::to_string(c.imageCount));
    std::vector<float> scores = untouchedBuffer(c.imageCount);
    testing::internal::CaptureStderr();
    process(modelPath(c.model).c_str(), c.imageCount, images.data(), scores.data(), 0);
    const std::vector<std::string> lines = failureLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.reported), std::string::npos) << lines[0];
    expectUntouched(scores);
  }
}

TEST_F(ImageClassifierTest, EmptyBatchWritesNothing) {
  std::vector<float> scores = untouchedBuffer(0);
  const float noImage = 0.0f;
  process(modelPath("scores").c_str(), 0, &noImage, scores.data(), 0);
  expectUntouched(scores);
}

TEST_F(ImageClassifierTest, SuccessiveCallsAreIndependent) {
  const std::vector<float> images = makeImages(2, 23);
  const std::vector<double> expected = expectedScores(images);
  for (const char* model : {"scores", "missing", "scores", "scores"}) {
    SCOPED_TRACE(model);
    std::vector<float> scores = untouchedBuffer(2);
    testing::internal::CaptureStderr();
    process(modelPath(model).c_str(), 2, images.data(), scores.data(), 0);
    testing::internal::GetCapturedStderr();
    if (std::string(model) == "missing")
      expectUntouched(scores);
    else
      expectScores(scores, expected);
  }
}

TEST_F(ImageClassifierTest, ConcurrentCallsEachScoreTheirOwnBatch) {
  constexpr int kThreads = 6;
  std::vector<std::vector<float>> images(kThreads), scores(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    images[t] = makeImages(2, 100u + t);
    scores[t] = untouchedBuffer(2);
  }
  const std::string path = modelPath("scores");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { process(path.c_str(), 2, images[t].data(), scores[t].data(), 0); });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    expectScores(scores[t], expectedScores(images[t]));
  }
}

// Two threads calling with short random gaps: the runtime's process-wide environment is torn
// down and created again and again, often just as the other thread starts its call. Three calls
// in four go to a missing model, which keeps them short; each of those must fail with its own
// error (code 3) and nothing else, each call on the real model must score its image.
TEST_F(ImageClassifierTest, EnvironmentsComingAndGoingOnTwoThreadsNeverFailACall) {
  constexpr int kThreads = 2;
  constexpr int kCallsPerThread = 300;
  const std::string scoresModel = modelPath("scores"), missingModel = modelPath("missing");
  std::vector<std::vector<float>> images(kThreads);
  std::vector<std::vector<double>> expected(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    images[t] = makeImages(1, 300u + t);
    expected[t] = expectedScores(images[t]);
  }
  std::vector<int> wrongScores(kThreads, 0), missingCalls(kThreads, 0);
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 generator(t);
      std::uniform_int_distribution<int> gapMicroseconds(0, 1000);
      for (int call = 0; call < kCallsPerThread; ++call) {
        const bool missing = (call + t) % 4 != 0;
        std::vector<float> scores = untouchedBuffer(1);
        process((missing ? missingModel : scoresModel).c_str(), 1, images[t].data(), scores.data(), 0);
        if (missing) {
          ++missingCalls[t];
          if (scores != untouchedBuffer(1)) ++wrongScores[t];
        } else {
          for (int k = 0; k < kScores; ++k)
            if (std::abs(scores[k] - expected[t][k]) > 1e-4) ++wrongScores[t];
        }
        std::this_thread::sleep_for(std::chrono::microseconds(gapMicroseconds(generator)));
      }
    });
  for (std::thread& thread : threads) thread.join();
  const std::vector<std::string> lines = failureLines(testing::internal::GetCapturedStderr());

  int expectedFailures = 0;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(wrongScores[t], 0) << "thread " << t;
    expectedFailures += missingCalls[t];
  }
  EXPECT_EQ(lines.size(), static_cast<size_t>(expectedFailures));
  for (const std::string& line : lines) EXPECT_NE(line.find("(error code 3)"), std::string::npos) << line;
}

TEST(ImageClassifierFuncAdd, DoublesTheSumWithWrapAround) {
  qx::test::LoadedLibrary library(QX_LIB_IMAGE_CLASSIFIER);
  auto funcAdd = library.bind<FuncAddFunction>("funcAdd");
  struct Case {
    int32_t a, b, expected;
  };
  for (const Case& c : {Case{3, 4, 14}, Case{-5, 2, -6}, Case{0, 0, 0}, Case{1073741824, 1073741824, 0},
                        Case{INT32_MAX, 0, -2}, Case{INT32_MIN, -1, -2}}) {
    EXPECT_EQ(funcAdd(c.a, c.b), c.expected) << c.a << " + " << c.b;
  }
}

}  // namespace
