#pragma once

// The mean of listed points, in the precision each caller's results rest on.

#include <vtkPoints.h>

#include <vector>

// Component-wise mean of the points whose indices `ids` lists. The sum starts at 0 in `Real`; each
// addition is made in double from the running sum and the point's coordinate and rounded back to
// `Real`, and the sum is divided by the count in `Real`. With `Real` = double this is a plain
// double-precision mean. An empty list gives 0/0, NaN, in every component.
template <typename Real>
void MeanOfListedPoints(vtkPoints* points, const std::vector<int>& ids, Real mean[3]) {
  Real sum[3] = {0, 0, 0};
  double p[3];
  for (const int id : ids) {
    points->GetPoint(id, p);
    for (int k = 0; k < 3; ++k) sum[k] = static_cast<Real>(static_cast<double>(sum[k]) + p[k]);
  }
  const Real count = static_cast<Real>(ids.size());
  for (int k = 0; k < 3; ++k) mean[k] = sum[k] / count;
}
