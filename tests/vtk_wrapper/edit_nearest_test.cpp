// Nearest point of a point set to a query position.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "library_loader.h"

namespace {

using NearestId = void(const float*, int, const float*, int*);
using NearestPos = void(const float*, int, const float*, float*);

class NearestPoint : public ::testing::Test {
 protected:
  qx::test::LoadedLibrary lib_{QX_LIB_QUORVIX_VTK_WRAPPER};
  NearestId* id_ = lib_.bind<NearestId>("GetNearestPointID");
  NearestPos* pos_ = lib_.bind<NearestPos>("GetNearestPointPos");
};

TEST_F(NearestPoint, ReportsIndexAndExactCoordinates) {
  struct Case {
    std::vector<float> points;
    std::array<float, 3> query;
    int expectedId;
  };
  const std::vector<float> three = {0, 0, 0, 10, 0, 0, 0, 5, 0};
  const Case cases[] = {
      {three, {4, 1, 0}, 0},
      {three, {8, 0, 0}, 1},
      {three, {0, 5, 0}, 2},             // coincides with a point
      {{0.1f, 0.2f, 0.3f}, {-50, 9, 1e6f}, 0},  // a single point wins whatever the query
  };
  for (const Case& c : cases) {
    int id = -7;
    id_(c.points.data(), static_cast<int>(c.points.size() / 3), c.query.data(), &id);
    EXPECT_EQ(id, c.expectedId);
    std::array<float, 3> position = {-7, -7, -7};
    pos_(c.points.data(), static_cast<int>(c.points.size() / 3), c.query.data(), position.data());
    EXPECT_EQ(std::vector<float>(position.begin(), position.end()),
              std::vector<float>(c.points.begin() + 3 * c.expectedId, c.points.begin() + 3 * c.expectedId + 3));
  }
}

TEST_F(NearestPoint, NoPointsGiveMinusOneAndLeaveThePositionAlone) {
  const float query[3] = {1, 2, 3};
  int id = 5;
  testing::internal::CaptureStderr();  // where VTK shows its messages
  id_(nullptr, 0, query, &id);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(id, -1);
  // The tree refuses the empty set itself; this program never switches VTK's messages off.
  EXPECT_NE(messages.find("vtkKdTree::FindClosestPoint: must build locator first"), std::string::npos);
  std::array<float, 3> position = {-7, -7, -7};
  pos_(nullptr, 0, query, position.data());
  EXPECT_EQ(position, (std::array<float, 3>{-7, -7, -7}));
}

}  // namespace
