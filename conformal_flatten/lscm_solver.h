#pragma once

// Least-squares conformal map with fixed vertices, on Eigen's sparse matrices.
//
// Unknowns are stacked as x = [u; v]: x[0..n-1] holds the first plane coordinate of every vertex,
// x[n..2n-1] the second. The map minimises 1/2 x^T Q x with Q = -L_flat - 2A (Dirichlet energy
// minus signed area), which vanishes exactly on orientation-preserving similarities.

#include <Eigen/Core>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <array>
#include <complex>
#include <vector>

namespace conformal {

using SparseMatrix = Eigen::SparseMatrix<double>;
using ComplexSparseMatrix = Eigen::SparseMatrix<std::complex<double>>;
using VertexPositions = Eigen::Matrix<double, Eigen::Dynamic, 3, Eigen::RowMajor>;
using FaceIndices = Eigen::Matrix<int, Eigen::Dynamic, 3, Eigen::RowMajor>;
using VertexPositionsRef = Eigen::Ref<const VertexPositions>;
using FaceIndicesRef = Eigen::Ref<const FaceIndices>;

struct DirectedEdge {
  int from;
  int to;
};

// Edges used by exactly one face, each directed as in that face.
std::vector<DirectedEdge> boundaryEdges(const FaceIndicesRef& faces);

// True when the faces hang together through shared vertices and cover every vertex below
// vertexCount. Any other mesh leaves a piece with at most one pin, in general free to move, so Q
// has no unique minimum. Whether pieces that meet only at vertices are held is the factorisation's
// call: two shared vertices, or a closed piece on one, can fix them.
bool facesFormOnePiece(const FaceIndicesRef& faces, int vertexCount);

// n x n cotangent Laplacian: off-diagonal 1/2 (cot alpha + cot beta), rows summing to zero.
SparseMatrix cotangentLaplacian(const VertexPositionsRef& vertices, const FaceIndicesRef& faces,
                                int vertexCount);

// 2n x 2n symmetric matrix with [u; v]^T A [u; v] = signed area enclosed by the boundary's image.
SparseMatrix vectorAreaMatrix(const std::vector<DirectedEdge>& boundary, int vertexCount);

// Q = -diag(L, L) - 2A.
SparseMatrix conformalEnergyMatrix(const SparseMatrix& laplacian, const SparseMatrix& vectorArea);

// Entries of x held at given values (pins): indices into the stacked 2n vector.
struct FixedEntries {
  std::array<int, 4> index;
  std::array<double, 4> value;
};

// The system left for the free entries: Q_ff x_f = -Q_fk x_k.
struct FreeSystem {
  SparseMatrix freeBlock;            // Q_ff
  Eigen::VectorXd rightHandSide;     // -Q_fk x_k
  std::vector<int> freeToFull;       // position of each free entry in x
};

FreeSystem eliminateFixedEntries(const SparseMatrix& energy, const FixedEntries& fixed);

// With the same vertices pinned in both blocks, the free block is Q_ff = [[K, -M], [M, K]]
// (K = Q_uu symmetric, M = Q_vu antisymmetric): the real form of the Hermitian matrix H = K + iM
// acting on z = u + iv. The Cholesky factor of Q_ff with each vertex's (u, v) side by side is the
// real form of H's factor, so factorising H is the same factorisation in half the memory and work.
struct HermitianFreeSystem {
  ComplexSparseMatrix hermitianBlock;  // H = Q_uu + i Q_vu over the free vertices
  Eigen::VectorXcd rightHandSide;      // b_u + i b_v
};

HermitianFreeSystem pairCoordinates(const FreeSystem& system);

// Sparse Cholesky factorisation with a fill-reducing ordering, in its square-root-free form LDL^H;
// the matrix is positive definite exactly when every pivot in D is positive.
using HermitianCholesky = Eigen::SimplicialLDLT<ComplexSparseMatrix, Eigen::Lower, Eigen::AMDOrdering<int>>;

enum class SolveStatus { Solved, NumericalIssue, OtherFailure };

// Factorises H into `cholesky`; Solved only when H is positive definite.
SolveStatus factoriseHermitianBlock(const ComplexSparseMatrix& hermitianBlock, HermitianCholesky& cholesky);

struct ConformalSolution {
  SolveStatus status = SolveStatus::OtherFailure;
  Eigen::VectorXd stacked;  // x = [u; v], 2n entries, only when solved
};

struct Pin {
  int vertex;
  double first;   // target of the first block (u)
  double second;  // target of the second block (v)
};

// Whole solve for a mesh whose vertex count n is the largest face index + 1; the pins are two
// different vertices below n. A mesh that is not one piece, a face naming a vertex twice, or a
// solution holding any non-finite value counts as a numerical failure: a zero-area triangle lets
// the factorisation report success while every free vertex comes out NaN, and a loose piece makes
// the free block singular.
ConformalSolution solveConformalMap(const VertexPositionsRef& vertices, const FaceIndicesRef& faces,
                                    Pin pin0, Pin pin1);

}  // namespace conformal
