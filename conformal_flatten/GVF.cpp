// Gradient vector flow by explicit iteration on a grid widened by a mirrored ring.

#include "GVF.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <memory>
#include <vector>

#include "conformal_flatten.h"
#include "qx_boundary_guard.h"

namespace {

// Column-major addressing with sizes that do not overflow on large grids.
struct GridIndex {
  std::size_t rows;
  std::size_t operator()(std::ptrdiff_t i, std::ptrdiff_t j) const {
    return static_cast<std::size_t>(i) + rows * static_cast<std::size_t>(j);
  }
};

// Widens both sizes before multiplying: 50000 x 50000 is 2.5e9 cells, more than a 32-bit int can
// hold.
std::size_t cellCount(int a, int b) { return static_cast<std::size_t>(a) * static_cast<std::size_t>(b); }

using Grid = std::unique_ptr<double[]>;

// The cells start uninitialised, so the code that takes a grid must write each one, ring included,
// before reading it.
Grid newGrid(int a, int b) { return Grid(new double[cellCount(a, b)]); }

}  // namespace

// Reads one step inward from the edges of A, so m and n must be at least 2. The edge value is not
// repeated: a column 5, 7, 9 becomes 7, 5, 7, 9, 7.
double* boundMirrorExpand(const double* A, int m, int n) {
  const int M = m + 2, N = n + 2;
  const GridIndex a{static_cast<std::size_t>(m)}, b{static_cast<std::size_t>(M)};
  Grid B = newGrid(M, N);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) B[b(i + 1, j + 1)] = A[a(i, j)];
  for (int J = 1; J <= n; ++J) {
    B[b(0, J)] = A[a(1, J - 1)];
    B[b(M - 1, J)] = A[a(m - 2, J - 1)];
  }
  for (int I = 1; I <= m; ++I) {
    B[b(I, 0)] = A[a(I - 1, 1)];
    B[b(I, N - 1)] = A[a(I - 1, n - 2)];
  }
  B[b(0, 0)] = A[a(1, 1)];
  B[b(M - 1, 0)] = A[a(m - 2, 1)];
  B[b(0, N - 1)] = A[a(1, n - 2)];
  B[b(M - 1, N - 1)] = A[a(m - 2, n - 2)];
  return B.release();
}

double* boundMirrorShrink(const double* B, int M, int N) {
  const int m = M - 2, n = N - 2;
  const GridIndex b{static_cast<std::size_t>(M)}, c{static_cast<std::size_t>(m)};
  Grid C = newGrid(m, n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) C[c(i, j)] = B[b(i + 1, j + 1)];
  return C.release();
}

// With M and N at least 4 each cell read here lies in the interior, so the order of these writes
// does not matter.
void boundMirrorEnsure(double* B, int M, int N) {
  const GridIndex b{static_cast<std::size_t>(M)};
  B[b(0, 0)] = B[b(2, 2)];
  B[b(M - 1, 0)] = B[b(M - 3, 2)];
  B[b(0, N - 1)] = B[b(2, N - 3)];
  B[b(M - 1, N - 1)] = B[b(M - 3, N - 3)];
  for (int J = 1; J <= N - 2; ++J) {
    B[b(0, J)] = B[b(2, J)];
    B[b(M - 1, J)] = B[b(M - 3, J)];
  }
  for (int I = 1; I <= M - 2; ++I) {
    B[b(I, 0)] = B[b(I, 2)];
    B[b(I, N - 1)] = B[b(I, N - 3)];
  }
}

void copyMatrix(const double* source, double* destination, int a, int b) {
  std::copy(source, source + cellCount(a, b), destination);
}

// P must not overlap G1 or G2, since neighbours are read after earlier cells are written. Across a
// mirrored border the outermost original cells get 0: 7, 5, 7, 9, 7 gives -2, 0, 2, 0, -2.
void gradient(const double* P, double* G1, double* G2, int M, int N) {
  const GridIndex p{static_cast<std::size_t>(M)};
  // Every output cell is independent of the others, so the loops run in memory order.
  for (int J = 0; J < N; ++J)
    for (int I = 0; I < M; ++I) {
      const std::size_t k = p(I, J);
      if (J == 0) G1[k] = P[p(I, 1)] - P[p(I, 0)];
      else if (J == N - 1) G1[k] = P[p(I, N - 1)] - P[p(I, N - 2)];
      else G1[k] = (P[p(I, J + 1)] - P[p(I, J - 1)]) / 2;

      if (I == 0) G2[k] = P[p(1, J)] - P[p(0, J)];
      else if (I == M - 1) G2[k] = P[p(M - 1, J)] - P[p(M - 2, J)];
      else G2[k] = (P[p(I + 1, J)] - P[p(I - 1, J)]) / 2;
    }
}

// Needs separate arrays, because a cell's old value is still read for its neighbours.
void del2(const double* source, double* destination, int M, int N) {
  const GridIndex p{static_cast<std::size_t>(M)};
  const double* s = source;
  std::fill(destination, destination + M, 0.0);
  for (int J = 1; J < N - 1; ++J) {
    destination[p(0, J)] = 0;
    // Inner cells of a column in one straight loop, which the compiler vectorises.
    for (int I = 1; I < M - 1; ++I) {
      const std::size_t k = p(I, J);
      destination[k] = s[p(I + 1, J)] + s[p(I - 1, J)] + s[p(I, J + 1)] + s[p(I, J - 1)] - 4 * s[k];
    }
    destination[p(M - 1, J)] = 0;
  }
  std::fill(destination + p(0, N - 1), destination + p(0, N - 1) + M, 0.0);
}

extern "C" void gvf(double* f, int m, int n, double timeStep, double mu, int iterations, double* uOut,
                    double* vOut) {
  qx::guardedCall([&] {
    // The mirrored ring needs two rows and two columns; anything smaller would read outside f.
    if (m < 2 || n < 2 || !f || !uOut || !vOut) return;
    const std::size_t cells = cellCount(m, n);
    double fmax = f[0], fmin = f[0];
    for (std::size_t k = 1; k < cells; ++k) {
      if (f[k] > fmax) fmax = f[k];
      if (f[k] < fmin) fmin = f[k];
    }
    // Equal extremes would make the rescaling below divide by zero.
    if (fmax <= fmin) {
      std::cerr << "Input f is constant." << std::endl;
      return;
    }

    // Everything is computed aside and written to the caller's arrays only at the end, so a
    // failed allocation leaves f, uOut and vOut as they were.
    std::vector<double> normalised(cells);
    for (std::size_t k = 0; k < cells; ++k) normalised[k] = (f[k] - fmin) / (fmax - fmin);

    const int M = m + 2, N = n + 2;
    const std::size_t padded = cellCount(M, N);
    const Grid P(boundMirrorExpand(normalised.data(), m, n));
    const Grid Gj = newGrid(M, N), Gi = newGrid(M, N);
    gradient(P.get(), Gj.get(), Gi.get(), M, N);

    const Grid U = newGrid(M, N), V = newGrid(M, N);
    copyMatrix(Gj.get(), U.get(), M, N);
    copyMatrix(Gi.get(), V.get(), M, N);
    const Grid S = newGrid(M, N);
    // Squared gradient length, fixed for the whole run. Where it is large the field is held near
    // the gradient; where it is 0 the field only diffuses.
    for (std::size_t k = 0; k < padded; ++k) S[k] = Gj[k] * Gj[k] + Gi[k] * Gi[k];

    const Grid LU = newGrid(M, N), LV = newGrid(M, N);
    for (int iteration = 0; iteration < iterations; ++iteration) {
      // The ring must be refreshed before del2, which reads it for the outermost interior cells;
      // the last update, or the one-sided differences at the start, left other values there.
      boundMirrorEnsure(U.get(), M, N);
      boundMirrorEnsure(V.get(), M, N);
      del2(U.get(), LU.get(), M, N);
      del2(V.get(), LV.get(), M, N);
      // Updating in place works because both Laplacians are already complete. With timeStep 0.1,
      // mu 0.2, U 0.5, LU 0.5, S 1 and Gj 1, U becomes 0.5 + 0.1 * (0.1 + 0.5) = 0.56. The step is
      // explicit, so a large timeStep * mu makes it diverge; diffusion alone needs at most 1/4.
      for (std::size_t k = 0; k < padded; ++k) {
        U[k] = U[k] + timeStep * (mu * LU[k] - S[k] * (U[k] - Gj[k]));
        V[k] = V[k] + timeStep * (mu * LV[k] - S[k] * (V[k] - Gi[k]));
      }
    }

    // These are the last allocations, so they come before the first write to the caller's arrays.
    // With no iterations the results are the plain differences.
    const Grid uInterior(boundMirrorShrink(U.get(), M, N));
    const Grid vInterior(boundMirrorShrink(V.get(), M, N));
    copyMatrix(normalised.data(), f, m, n);
    copyMatrix(uInterior.get(), uOut, m, n);
    copyMatrix(vInterior.get(), vOut, m, n);
  });
}
