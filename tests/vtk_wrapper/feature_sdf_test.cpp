// Shape-diameter function: the ray statistic on its own, then whole meshes with known diameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

#include "library_loader.h"
#include "quorvix_vtk_wrapper_shape_diameter.h"
#include "test_meshes.h"

namespace {

using SdfFn = void(const float*, int, const int*, int, const int*, int, double, int, float*);

// Binds the export by name once per test. Members initialise in declaration order, so `lib` has to
// stay above `sdf`, whose initialiser uses it.
struct Sdf {
  qx::test::LoadedLibrary lib{QX_LIB_QUORVIX_VTK_WRAPPER};
  SdfFn* sdf = lib.bind<SdfFn>("GetPointsSDF");

  std::vector<float> At(const qx::test::FlatMesh& mesh, const std::vector<int>& ids, double coneAngle,
                        int numRays) const {
    // The export gets no buffer size, so there must be one slot per id. The filler 12345 is
    // neither NaN nor within any range the tests accept, so a slot left unwritten fails the
    // caller's checks.
    std::vector<float> out(ids.size(), 12345.0f);
    sdf(mesh.points.data(), mesh.numPoints(), mesh.triangles.data(), mesh.numTriangles(), ids.data(),
        static_cast<int>(ids.size()), coneAngle, numRays, out.data());
    return out;
  }
};

// Ids 0, step, 2 * step, ... below `count`. `step` must be positive, since zero would never
// advance the loop.
std::vector<int> EveryNth(int count, int step) {
  std::vector<int> ids;
  for (int i = 0; i < count; i += step) ids.push_back(i);
  return ids;
}

}  // namespace

TEST(ShapeDiameterStatistic, LowerHalfMedian) {
  struct Case {
    std::vector<double> values;
    double expected;
  };
  // The values are listed out of order so that a median taken without sorting shows. For N = 8 the
  // sorted lower half is 1, 2, 3, 4, whose median is (2 + 3) / 2 = 2.5.
  const Case cases[] = {
      {{5, 3}, 3},                           // N = 2, 3: the smallest
      {{6, 4, 5}, 4},
      {{4, 1, 3, 2}, 1.5},                   // N = 4, 5: mean of the two smallest
      {{9, 2, 7, 1, 5}, 1.5},
      {{6, 5, 4, 3, 2, 1}, 2},               // N = 6, 7: the second smallest
      {{7, 1, 6, 2, 5, 3, 4}, 2},
      {{8, 1, 7, 2, 6, 3, 5, 4}, 2.5},       // N = 8: mean of the second and third smallest
  };
  for (const Case& c : cases) {
    std::vector<double> values = c.values;
    EXPECT_EQ(GetVectorMedian(values), c.expected) << "N = " << c.values.size();
  }
}

TEST(ShapeDiameterStatistic, BandAroundTheMedian) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> distances, weights;
    double expected;
  };
  // The band is the lower-half median plus or minus one standard deviation about the mean, and the
  // result is the weighted mean of the distances inside it. For 3, 4, 20 the median is 3 and sigma
  // 7.8, so 3 and 4 stay and give 15 / 4 = 3.75. For 2, 10, 10, 10 the median is 6 and sigma about
  // 3.5, so nothing lies within 2.5 to 9.5 and 6 itself is returned.
  const Case cases[] = {
      {{}, {}, nan},
      {{0}, {3}, 0},                           // one ray: its distance, no range test
      {{150}, {3}, 150},
      {{0, 0}, {2, 5}, -2.0},                  // outside (0, 100)
      {{150, 150}, {2, 5}, -2.0},
      {{7, 7, 7}, {2, 9, 4}, 7},
      {{4, 5, 6}, {1, 50, 99}, 4},             // band holds 4 alone, whatever the weights
      {{6, 4, 5}, {99, 1, 50}, 4},
      {{2, 10, 10, 10}, {5, 1, 1, 1}, 6},      // empty band: falls back to the median
      {{3, 4, 20}, {1, 3, 1}, (3 * 1 + 4 * 3) / 4.0},  // sigma about 7.8: 20 falls out
      {{2, 3, 3.5, 4}, {1, 2, 4, 8}, (2 * 1 + 3 * 2) / 3.0},  // Q = 2.5, sigma about 0.74
  };
  for (const Case& c : cases) {
    const double value = ShapeDiameterFromRays(c.distances, c.weights);
    // NaN compares unequal even to itself, so it needs its own branch.
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(value));
    else
      EXPECT_DOUBLE_EQ(value, c.expected) << c.distances.size() << " rays";
  }
}

TEST(ShapeDiameter, SphereOfRadiusTenGivesChordsOfTheCone) {
  Sdf s;
  const auto sphere = qx::test::sphereMesh(10.0, 80);
  // The sphere has 80 * 78 + 2 = 6,242 points, so a step of 97 samples 65 of them. A chord tilted
  // by t from the diameter measures 20 cos t: 20 straight through, about 17.55 at t = 0.5. The
  // limits below leave a little room for the flat facets and for rounding.
  const auto values = s.At(sphere, EveryNth(sphere.numPoints(), 97), 0.5, 30);
  for (const float v : values) {
    EXPECT_GT(v, 17.3f);
    EXPECT_LT(v, 20.01f);
  }
}

TEST(ShapeDiameter, NaNWhenNoRayIsAccepted) {
  Sdf s;
  auto sphere = qx::test::sphereMesh(10.0, 24);
  const auto wide = qx::test::sphereMesh(50.0, 24);
  sphere.points.insert(sphere.points.end(), {1, 2, 3});  // used by no triangle: zero normal
  // Read after the insertion, because numPoints() follows the size of the array: the last index is
  // now the added point.
  const int unused = sphere.numPoints() - 1;
  struct Case {
    const char* what;
    const qx::test::FlatMesh& mesh;
    std::vector<int> ids;
    double coneAngle;
    int numRays;
  };
  const Case cases[] = {
      {"chords longer than the rays", wide, {0, 100, 300}, 0.5, 20},
      {"cone below 0.01: every weight above 100", sphere, {0, 100, 300}, 0.009, 20},
      {"no rays", sphere, {0, 100}, 0.5, 0},
      {"negative ray count", sphere, {0, 100}, 0.5, -3},
      {"unused point", sphere, {unused}, 0.5, 20},
  };
  for (const Case& c : cases)
    for (const float v : s.At(c.mesh, c.ids, c.coneAngle, c.numRays)) EXPECT_TRUE(std::isnan(v)) << c.what;
}

TEST(ShapeDiameter, InwardDirectionAlongYCastsEveryRayAlongIt) {
  Sdf s;
  const auto box = qx::test::gridBox({0, 0, 0}, {10, 10, 10}, 2);
  int bottomCentre = -1;
  // Exact comparison works here: with n = 2 the middle grid coordinate is 10 * 1 / 2 = 5, which a
  // float holds exactly.
  for (int i = 0; i < box.numPoints(); ++i)
    if (box.points[3 * i] == 5 && box.points[3 * i + 1] == 0 && box.points[3 * i + 2] == 5) bottomCentre = i;
  // Stops the test before -1 could be passed on as a point id.
  ASSERT_GE(bottomCentre, 0);
  // Exactly 10 means that no ray was tilted: one leaning by 0.3 would meet the top face after 10 /
  // cos 0.3, about 10.47.
  EXPECT_EQ(s.At(box, {bottomCentre}, 0.5, 40), std::vector<float>{10.0f});
}

TEST(ShapeDiameter, ReseedsTheGeneratorOnEveryCall) {
  Sdf s;
  const auto sphere = qx::test::sphereMesh(10.0, 16);
  const int id = 5;
  struct Case {
    int numIds, numRays;
  };
  for (const Case c : {Case{0, 10}, Case{1, 7}}) {
    // Only meaningful when the clock's second does not change during the call.
    bool checked = false;
    // An attempt during which the second changed proves nothing, so it is repeated, up to three
    // times.
    for (int attempt = 0; attempt < 3 && !checked; ++attempt) {
      float out = 12345.0f;
      const std::time_t before = std::time(nullptr);
      s.sdf(sphere.points.data(), sphere.numPoints(), sphere.triangles.data(), sphere.numTriangles(), &id, c.numIds,
            0.5, c.numRays, &out);
      // Has to be the first draw after the call, and taken before the reseeding below, since it
      // shows where the export left the generator.
      const int next = std::rand();
      if (std::time(nullptr) != before) continue;
      checked = true;
      std::srand(static_cast<unsigned>(before));
      // Replays two draws per ray from the same seed. One point with 7 rays uses 14, so `next`
      // must equal the fifteenth; with no points it must equal the first, which shows that the
      // seeding happens even then.
      for (int draw = 0; draw < 2 * c.numIds * c.numRays; ++draw) std::rand();
      EXPECT_EQ(next, std::rand()) << c.numIds << " points";
      if (c.numIds == 0) {
        EXPECT_EQ(out, 12345.0f);
      }
    }
    // GTEST_SKIP returns from the whole test, so a skip in the first case leaves the second one
    // unrun.
    if (!checked) GTEST_SKIP() << "the clock's second changed during each of three calls";
  }
}
