// The conformal map export: checks what would make the solve read or write out of bounds, solves,
// and writes the map with its two coordinates swapped, as the host reads it.

#include <algorithm>
#include <cstddef>
#include <iostream>

#include "conformal_flatten.h"
#include "lscm_solver.h"
#include "qx_boundary_guard.h"

namespace {

using VertexMap = Eigen::Map<const conformal::VertexPositions>;
using FaceMap = Eigen::Map<const conformal::FaceIndices>;

bool indicesInRange(const FaceMap& faces, int vertexCount) {
  return faces.minCoeff() >= 0 && faces.maxCoeff() < vertexCount;
}

const char* failureMessage(conformal::SolveStatus status) {
  return status == conformal::SolveStatus::NumericalIssue ? "Error: Numerical issue." : "Error: Other.";
}

}  // namespace

extern "C" void lscm(int vertexCount, const double* vertices, int faceCount, const int* faces, int pin0,
                     double pin0X, double pin0Y, int pin1, double pin1X, double pin1Y, double* uvOut) {
  qx::guardedCall([&] {
    if (vertexCount < 1 || faceCount < 1 || !vertices || !faces || !uvOut) return;
    const VertexMap vertexMatrix(vertices, vertexCount, 3);
    const FaceMap faceMatrix(faces, faceCount, 3);
    if (!indicesInRange(faceMatrix, vertexCount)) return;
    // Vertices past the largest face index take no part in the map and keep their output pairs.
    const int mappedCount = faceMatrix.maxCoeff() + 1;
    if (pin0 == pin1 || std::min(pin0, pin1) < 0 || std::max(pin0, pin1) >= mappedCount) return;

    const conformal::ConformalSolution solution =
        conformal::solveConformalMap(vertexMatrix, faceMatrix, {pin0, pin0X, pin0Y}, {pin1, pin1X, pin1Y});
    if (solution.status != conformal::SolveStatus::Solved) {
      std::cerr << failureMessage(solution.status) << std::endl;
      return;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(mappedCount); ++i) {
      uvOut[2 * i] = solution.stacked[mappedCount + i];
      uvOut[2 * i + 1] = solution.stacked[i];
    }
  });
}
