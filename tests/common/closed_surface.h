#pragma once

// Whether triangles given as index triples form closed, consistently oriented surfaces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qx::test {

// Every edge shared by exactly two triangles that traverse it in opposite directions.
inline bool isClosedAndOriented(const uint32_t* triangles, uint32_t triangleCount) {
  std::vector<std::pair<uint32_t, uint32_t>> directed;
  directed.reserve(3 * std::size_t(triangleCount));
  for (std::size_t t = 0; t < triangleCount; ++t) {
    for (int k = 0; k < 3; ++k) directed.emplace_back(triangles[3 * t + k], triangles[3 * t + (k + 1) % 3]);
  }
  std::sort(directed.begin(), directed.end());
  if (std::adjacent_find(directed.begin(), directed.end()) != directed.end()) return false;
  for (const auto& [from, to] : directed) {
    if (!std::binary_search(directed.begin(), directed.end(), std::make_pair(to, from))) return false;
  }
  return true;
}

}  // namespace qx::test
