// Cardinal spline resampling of a polyline by segment length.
#include <gtest/gtest.h>

#include <vector>

#include "library_loader.h"

namespace {

using SplineFit = bool(const float*, int, float*, int*, double, double, double);

// Lies outside the coordinates used in these tests, so an entry still holding it was not written.
constexpr float kMarker = -99.0f;
constexpr int kCountMarker = -7;

struct Fit {
  bool result;
  int numPoints;
  std::vector<float> points;  // the whole buffer, markers included
};

class CardinalSpline : public ::testing::Test {
 protected:
  Fit fit(const std::vector<float>& polyline, double rangeMin, double rangeMax, double segmentLength) {
    // Room for 16 points. The call is not told this limit, so a new case must stay below it; the
    // largest expected count here is 6.
    Fit out{false, kCountMarker, std::vector<float>(3 * 16, kMarker)};
    out.result = fit_(polyline.data(), static_cast<int>(polyline.size() / 3), out.points.data(), &out.numPoints,
                      rangeMin, rangeMax, segmentLength);
    return out;
  }
  qx::test::LoadedLibrary lib_{QX_LIB_QUORVIX_VTK_WRAPPER};
  SplineFit* fit_ = lib_.bind<SplineFit>("CardinalSplineFit");
};

const std::vector<float> kSegment = {0, 0, 0, 10, 0, 0};

// A length of 10 over segments of 2.5 gives 4 divisions, hence 5 points.
TEST_F(CardinalSpline, ZeroEndDerivativesBunchPointsTowardTheEnds) {
  const Fit out = fit(kSegment, 0, 1, 2.5);
  ASSERT_TRUE(out.result);
  ASSERT_EQ(out.numPoints, 5);
  // Zero end slopes make the segment the cubic 10 (3t^2 - 2t^3), sampled at t = 0, 1/4, ..., 1.
  const auto x = [](float t) { return 10 * (3 * t * t - 2 * t * t * t); };
  const float expectedX[] = {x(0), x(0.25f), x(0.5f), x(0.75f), x(1)};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(out.points[3 * k], expectedX[k], 1e-5) << k;
    EXPECT_EQ(out.points[3 * k + 1], 0.0f);
    EXPECT_EQ(out.points[3 * k + 2], 0.0f);
  }
  // Index 15 is the first float after 5 points of 3 coordinates, so a sixth point would overwrite
  // this marker.
  EXPECT_EQ(out.points[15], kMarker);
}

TEST_F(CardinalSpline, PointCountFollowsLengthOverSegment) {
  struct Case {
    std::vector<float> polyline;
    double segmentLength;
    int expectedPoints;
  };
  // The division count is the whole part of length over segment, but at least one: 10 / 3 gives 3
  // divisions and 4 points, while 10 / 20 still gives both ends.
  const Case cases[] = {
      {kSegment, 20, 2},                   // longer than the line: first and last point
      {kSegment, 3, 4},                    // 3 divisions
      {{0, 0, 0, 3, 0, 0, 3, 7, 0}, 2, 6}, // length 10 over two pieces: 5 divisions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segmentLength);
    const Fit out = fit(c.polyline, 0, 1, c.segmentLength);
    ASSERT_TRUE(out.result);
    ASSERT_EQ(out.numPoints, c.expectedPoints);
    const std::size_t last = 3 * static_cast<std::size_t>(out.numPoints - 1);
    // The first point must match exactly, whereas the last is allowed rounding error from
    // evaluating the spline.
    EXPECT_EQ(std::vector<float>(out.points.begin(), out.points.begin() + 3),
              std::vector<float>(c.polyline.begin(), c.polyline.begin() + 3));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out.points[last + k], c.polyline[c.polyline.size() - 3 + k], 1e-5);
  }
}

TEST_F(CardinalSpline, RangeIsCheckedButDoesNotShapeTheResult) {
  // A minimum above the maximum is refused before anything is written, so even the point count
  // keeps its marker.
  const Fit rejected = fit(kSegment, 2, 1, 2.5);
  EXPECT_FALSE(rejected.result);
  EXPECT_EQ(rejected.numPoints, kCountMarker);
  EXPECT_EQ(rejected.points, std::vector<float>(3 * 16, kMarker));

  const Fit reference = fit(kSegment, 0, 1, 2.5);
  // Equal bounds are accepted, and a much wider range gives exactly the same points as 0 to 1.
  for (auto [rangeMin, rangeMax] : {std::pair{1.0, 1.0}, std::pair{-5.0, 30.0}}) {
    const Fit out = fit(kSegment, rangeMin, rangeMax, 2.5);
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.numPoints, reference.numPoints);
    EXPECT_EQ(out.points, reference.points);
  }
}

TEST_F(CardinalSpline, DegenerateInputsGiveNoPoints) {
  struct Case {
    const char* name;
    std::vector<float> polyline;
    bool expectedResult;
  };
  // The return value does not tell whether points came out: a single point fails, yet an empty
  // list and a line of zero length succeed, also with no points.
  const Case cases[] = {
      {"one point", {1, 2, 3}, false},
      {"no points", {}, true},
      {"copies of one point", {1, 2, 3, 1, 2, 3, 1, 2, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fit out = fit(c.polyline, 0, 1, 2.5);
    EXPECT_EQ(out.result, c.expectedResult);
    // The count starts at -7, so reading 0 shows that the call set it, unlike for a refused range.
    EXPECT_EQ(out.numPoints, 0);
    EXPECT_EQ(out.points, std::vector<float>(3 * 16, kMarker));
  }
}

}  // namespace
