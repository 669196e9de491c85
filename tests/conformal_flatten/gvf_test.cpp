// The gradient vector flow export and its visible grid steps, bound by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GVF.h"
#include "conformal_flatten.h"
#include "library_loader.h"

namespace {

// Fills output arrays before a call, so a cell the library never writes stands out, and one it
// must leave alone can be checked.
constexpr double kUntouched = -777.0;

const qx::test::LoadedLibrary& library() {
  // Loaded on first use and shared by the tests; if loading throws, the static stays uninitialised
  // and the next test tries again.
  static const qx::test::LoadedLibrary loaded(QX_LIB_CONFORMAL_FLATTEN);
  return loaded;
}

// f comes back normalised in place; u is the component along j, the second index, and v the one
// along i.
struct Flow {
  std::vector<double> f, u, v;
};

Flow runGvf(std::vector<double> f, int m, int n, double timeStep, double mu, int iterations) {
  static decltype(gvf)* const function = library().bind<decltype(gvf)>("gvf");
  // Taken before f is moved from, as the vector may be empty afterwards.
  const std::size_t cells = f.size();
  Flow flow{std::move(f), std::vector<double>(cells, kUntouched), std::vector<double>(cells, kUntouched)};
  function(flow.f.data(), m, n, timeStep, mu, iterations, flow.u.data(), flow.v.data());
  return flow;
}

// Grid element (i, j) of an m x n grid, with the border mirrored about the first and last row and
// column: index -1 reads 1 and index m reads m - 2.
double mirrored(const std::vector<double>& g, int m, int n, int i, int j) {
  // Needs at least two rows and columns: with m = 1, index -1 would read 1, outside the grid.
  i = i < 0 ? -i : (i >= m ? 2 * (m - 1) - i : i);
  j = j < 0 ? -j : (j >= n ? 2 * (n - 1) - j : j);
  return g[i + m * j];
}

// Explicit iterations written on the unpadded grid, started from the flow's own zero-iteration
// result (the gradient of the normalised field).
std::vector<double> iterateOnGrid(const std::vector<double>& start, const std::vector<double>& s, int m, int n,
                                  double timeStep, double mu, int iterations) {
  std::vector<double> x = start;
  for (int it = 0; it < iterations; ++it) {
    // A separate array keeps every neighbour read at its value from the previous iteration;
    // updating in place would mix old and new.
    std::vector<double> next(x.size());
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < m; ++i) {
        const double laplacian = mirrored(x, m, n, i + 1, j) + mirrored(x, m, n, i - 1, j) +
                                 mirrored(x, m, n, i, j + 1) + mirrored(x, m, n, i, j - 1) - 4 * x[i + m * j];
        const int k = i + m * j;
        // mu weighs the smoothing and s the pull back to the start, which is zero in the first
        // iteration because x still equals start.
        next[k] = x[k] + timeStep * (mu * laplacian - s[k] * (x[k] - start[k]));
      }
    x = next;
  }
  return x;
}

}  // namespace

TEST(GvfFlow, TwoByThreeRampAlongJ) {
  struct Case {
    int iterations;
    std::vector<double> uAlongJ;
  };
  // In one iteration an end cell sees 0.5 on both sides through the mirror: 0 + 0.5 * 0.2 * 1 =
  // 0.1. The middle has 0 + 0 + 0.5 + 0.5 - 4 * 0.5 = -1, giving 0.5 - 0.1 = 0.4. A negative count
  // is expected to act like zero.
  const Case cases[] = {{0, {0, 0.5, 0}}, {-3, {0, 0.5, 0}}, {1, {0.1, 0.4, 0.1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iterations);
    const Flow flow = runGvf({0, 0, 1, 1, 2, 2}, 2, 3, 0.5, 0.2, c.iterations);
    const std::vector<double> normalised = {0, 0, 0.5, 0.5, 1, 1};
    EXPECT_EQ(flow.f, normalised);
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(flow.u[k], c.uAlongJ[k / 2], 1e-15) << k;
      EXPECT_EQ(flow.v[k], 0) << k;
    }
  }
}

TEST(GvfFlow, ConstantFieldOrTooSmallGridChangesNothing) {
  struct Case {
    const char* name;
    std::vector<double> f;
    int m, n;
    std::string message;
  };
  const Case cases[] = {
      {"constant 3 x 4", std::vector<double>(12, 3.5), 3, 4, "Input f is constant.\n"},
      {"single row", {0, 1, 2, 3}, 1, 4, ""},
      {"single column", {0, 1, 2, 3}, 4, 1, ""},
  };
  static decltype(gvf)* const function = library().bind<decltype(gvf)>("gvf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> f = c.f, u(f.size(), kUntouched), v(f.size(), kUntouched);
    testing::internal::CaptureStderr();
    function(f.data(), c.m, c.n, 0.5, 0.2, 5, u.data(), v.data());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    // In these cases even the normalisation of f must not happen.
    EXPECT_EQ(f, c.f);
    EXPECT_EQ(u, std::vector<double>(f.size(), kUntouched));
    EXPECT_EQ(v, std::vector<double>(f.size(), kUntouched));
  }
}

TEST(GvfFlow, NarrowGridFollowsTheUpdateFormulaInEveryCell) {
  const int m = 3, n = 7;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-4, 9);
  std::vector<double> f(m * n);
  for (double& x : f) x = value(random);
  const auto [fmin, fmax] = std::minmax_element(f.begin(), f.end());
  const double low = *fmin, high = *fmax;

  const double timeStep = 0.3, mu = 0.15;
  const Flow start = runGvf(f, m, n, timeStep, mu, 0);
  for (int k = 0; k < m * n; ++k) EXPECT_NEAR(start.f[k], (f[k] - low) / (high - low), 1e-15);
  EXPECT_EQ(*std::min_element(start.f.begin(), start.f.end()), 0);
  EXPECT_EQ(*std::max_element(start.f.begin(), start.f.end()), 1);

  std::vector<double> s(m * n);
  // The squared gradient length of the starting field; it stays fixed during the iterations.
  for (int k = 0; k < m * n; ++k) s[k] = start.u[k] * start.u[k] + start.v[k] * start.v[k];
  // One iteration leaves the pull-back term at zero; four bring it into play.
  for (int iterations : {1, 4}) {
    SCOPED_TRACE(iterations);
    const Flow flow = runGvf(f, m, n, timeStep, mu, iterations);
    const std::vector<double> u = iterateOnGrid(start.u, s, m, n, timeStep, mu, iterations);
    const std::vector<double> v = iterateOnGrid(start.v, s, m, n, timeStep, mu, iterations);
    for (int k = 0; k < m * n; ++k) {
      EXPECT_NEAR(flow.u[k], u[k], 1e-13) << k;
      EXPECT_NEAR(flow.v[k], v[k], 1e-13) << k;
    }
  }
}

TEST(GvfGridSteps, MirrorRingExpandEnsureAndShrink) {
  // These are bound by mangled C++ names, which encode the parameter types, so changing a
  // signature makes bind throw.
  const auto expand = library().bind<decltype(boundMirrorExpand)>("_Z17boundMirrorExpandPKdii");
  const auto ensure = library().bind<decltype(boundMirrorEnsure)>("_Z17boundMirrorEnsurePdii");
  const auto shrink = library().bind<decltype(boundMirrorShrink)>("_Z17boundMirrorShrinkPKdii");
  const int m = 3, n = 4, M = m + 2, N = n + 2;
  std::vector<double> a(m * n);
  // All values differ and none is -1, so a misplaced cell or a leftover scribble shows up.
  for (int k = 0; k < m * n; ++k) a[k] = 10.0 * k + 1;

  // expand takes the inner size, ensure and shrink the padded one. The returned arrays are
  // released with delete[], so the library must allocate them with new[].
  const std::unique_ptr<double[]> padded(expand(a.data(), m, n));
  // The padded corner (0, 0) mirrors (-1, -1) to cell (1, 1) of a, which is k = 4 with value 41.
  for (int J = 0; J < N; ++J)
    for (int I = 0; I < M; ++I) EXPECT_EQ(padded[I + M * J], mirrored(a, m, n, I - 1, J - 1)) << I << "," << J;

  // Scribbled ring cells come back; the interior stays as it was.
  std::vector<double> refreshed(padded.get(), padded.get() + M * N);
  for (int J = 0; J < N; ++J)
    for (int I = 0; I < M; ++I)
      if (I == 0 || J == 0 || I == M - 1 || J == N - 1) refreshed[I + M * J] = -1;
  ensure(refreshed.data(), M, N);
  EXPECT_EQ(refreshed, std::vector<double>(padded.get(), padded.get() + M * N));

  const std::unique_ptr<double[]> interior(shrink(padded.get(), M, N));
  EXPECT_EQ(std::vector<double>(interior.get(), interior.get() + m * n), a);
}

TEST(GvfGridSteps, GradientAndLaplacianOfAQuadratic) {
  const auto gradientStep = library().bind<decltype(gradient)>("_Z8gradientPKdPdS1_ii");
  const auto laplacianStep = library().bind<decltype(del2)>("_Z4del2PKdPdii");
  const auto copyStep = library().bind<decltype(copyMatrix)>("_Z10copyMatrixPKdPdii");
  const int M = 4, N = 5;
  std::vector<double> p(M * N);
  // Second differences are constant: 2 along i and 3 * 2 = 6 along j. Unequal sizes M and N help
  // expose swapped directions.
  for (int J = 0; J < N; ++J)
    for (int I = 0; I < M; ++I) p[I + M * J] = I * I + 3.0 * J * J;

  std::vector<double> along_j(M * N), along_i(M * N), laplacian(M * N, kUntouched), copy(M * N);
  gradientStep(p.data(), along_j.data(), along_i.data(), M, N);
  laplacianStep(p.data(), laplacian.data(), M, N);
  copyStep(p.data(), copy.data(), M, N);
  EXPECT_EQ(copy, p);
  for (int J = 0; J < N; ++J)
    for (int I = 0; I < M; ++I) {
      const int k = I + M * J;
      // Central differences of J^2 are 2J; the ends take the one-sided step.
      const double dj = J == 0 ? 3.0 : (J == N - 1 ? 3.0 * (2 * J - 1) : 3.0 * 2 * J);
      // At the last row the step is I^2 - (I - 1)^2 = 2I - 1, so 9 - 4 = 5 for I = 3.
      const double di = I == 0 ? 1.0 : (I == M - 1 ? 2.0 * I - 1 : 2.0 * I);
      const bool ring = I == 0 || J == 0 || I == M - 1 || J == N - 1;
      EXPECT_EQ(along_j[k], dj) << I << "," << J;
      EXPECT_EQ(along_i[k], di) << I << "," << J;
      // The ring must be written as 0, not skipped, as the array started at kUntouched.
      EXPECT_EQ(laplacian[k], ring ? 0.0 : 2.0 + 6.0) << I << "," << J;
    }
}
