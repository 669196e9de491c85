// The output record: conversions that keep the mesh as it was, fresh arrays on every call, and
// calls from several threads at once.
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "boolean_library.h"

namespace qx::test {
namespace {

using geometry::FlatMesh;

// Closed tetrahedron whose coordinates no short decimal form holds and whose corner order is
// rotated: a round trip must give back the same bits and the same triples in the same order.
FlatMesh awkwardTetrahedron() {
  return FlatMesh{{0.1, 1.0 / 3, -1e-300, 7.25e12, 0.1, -1e-300, 0.1, 2.0 / 3 * 1e6, 5e-324, 0.1, 1.0 / 3, 1e6 / 7},
                  {2, 1, 0, 0, 1, 3, 3, 2, 0, 2, 3, 1}};
}

struct RoundTripCase {
  const char* name;
  Call call;
  std::vector<FlatMesh> operands;  // the tetrahedron among empty operands
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, NeutralOperationGivesTheSameMeshBitForBit) {
  RoundTripCase c = GetParam();
  const FlatMesh expected = awkwardTetrahedron();
  OwnedResult out;
  runCall(booleanLibrary(), c.call, c.operands, out.record, false);

  ASSERT_EQ(out.record.pointN, expected.pointCount());
  ASSERT_EQ(out.record.triangleN, expected.triangleCount());
  EXPECT_EQ(std::memcmp(out.record.points, expected.points.data(), expected.points.size() * sizeof(double)), 0);
  EXPECT_EQ(std::vector<uint32_t>(out.record.triangles, out.record.triangles + 3 * out.record.triangleN),
            expected.triangles);
}

INSTANTIATE_TEST_SUITE_P(
    GeometryTool, RoundTrip,
    testing::Values(RoundTripCase{"UnionWithEmpty", Call::Union, {awkwardTetrahedron(), {}}},
                    RoundTripCase{"EmptyUnionWith", Call::Union, {{}, awkwardTetrahedron()}},
                    RoundTripCase{"UnionOfThreeWithTwoEmpty", Call::UnionOfThree, {{}, awkwardTetrahedron(), {}}},
                    RoundTripCase{"SubtractEmpty", Call::Difference, {awkwardTetrahedron(), {}}}),
    CaseName());

TEST(GeometryToolRecord, EveryCallWritesNewArraysAndLeavesTheOldOnesAlone) {
  std::vector<FlatMesh> operands = {unitCube(), unitCube(.5, .5, .5)};
  double oldPoints[3] = {1, 2, 3};
  uint32_t oldTriangles[3] = {4, 5, 6};
  Mesh3Data out{1, 1, oldPoints, oldTriangles};

  runCall(booleanLibrary(), Call::Union, operands, out, false);
  OwnedResult first;
  first.record = out;
  runCall(booleanLibrary(), Call::Union, operands, out, false);
  OwnedResult second;
  second.record = out;

  EXPECT_NE(first.record.points, oldPoints);
  EXPECT_NE(first.record.triangles, oldTriangles);
  EXPECT_NE(second.record.points, first.record.points);
  EXPECT_NE(second.record.triangles, first.record.triangles);
  EXPECT_EQ(second.record.pointN, first.record.pointN);
  EXPECT_EQ(second.record.triangleN, first.record.triangleN);
  EXPECT_NEAR(enclosedVolume(first.record), 1.875, 1e-12);  // untouched by the second call
  EXPECT_EQ(oldPoints[2], 3);
  EXPECT_EQ(oldTriangles[2], 6u);
}

TEST(GeometryToolRecord, ConcurrentCallsGiveIndependentResults) {
  constexpr int kThreads = 6;
  std::vector<double> volumes(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&volumes, i] {
      std::vector<FlatMesh> operands = {unitCube(i, 0, 0), unitCube(i + .5, .5, .5), unitCube(i + .25, -.625, .375)};
      OwnedResult out;
      runCall(booleanLibrary(), Call::UnionOfThree, operands, out.record, false);
      volumes[i] = enclosedVolume(out.record);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_NEAR(volumes[i], 2.69921875, 1e-12) << "thread " << i;
}

// The order in which corefinement builds a result depends on the heap and the thread; the result's
// arrays must not.
TEST(GeometryToolRecord, SameOperandsGiveTheSameArraysOnAnyThreadAfterAnyHeapUse) {
  const FlatMesh a = geometry::uvSphere({0, 0, 0}, 1, 24, 48), b = geometry::uvSphere({0.7, 0.1, 0}, 1, 24, 48);
  const auto unite = [&a, &b](std::vector<uint8_t>& bytes) {
    std::vector<FlatMesh> operands = {a, b};
    OwnedResult out;
    runCall(booleanLibrary(), Call::Union, operands, out.record, false);
    const auto* points = reinterpret_cast<const uint8_t*>(out.record.points);
    const auto* triangles = reinterpret_cast<const uint8_t*>(out.record.triangles);
    bytes.assign(points, points + 3 * sizeof(double) * out.record.pointN);
    bytes.insert(bytes.end(), triangles, triangles + 3 * sizeof(uint32_t) * out.record.triangleN);
  };
  std::vector<uint8_t> first;
  unite(first);
  ASSERT_FALSE(first.empty());

  for (int round = 1; round <= 8; ++round) {
    std::vector<uint8_t> again;
    std::thread([&unite, &again, round] {
      // Blocks of assorted sizes, every other one freed, leave the heap in another state.
      std::vector<std::unique_ptr<char[]>> churn;
      for (int k = 0; k < 2000 * round; ++k) churn.emplace_back(new char[16 + k % 400]);
      for (std::size_t k = 0; k < churn.size(); k += 2) churn[k].reset();
      unite(again);
    }).join();
    EXPECT_TRUE(again == first) << "round " << round;
  }
}

}  // namespace
}  // namespace qx::test
