/*
 * Flattens a triangle mesh into the plane by minimising its conformal energy while two vertices
 * stay pinned. The mesh is first checked, then cotangent weights and the boundary's signed area
 * are assembled into one real matrix over stacked unknowns, the n first coordinates followed by
 * the n second ones. Pinned entries move to the right-hand side, and the remaining system is
 * folded into a complex Hermitian one of half the size, factorised and solved. Each stage hands
 * its result to the next and keeps no shared state, but the stages rely on the stacked order and
 * on sorted rows within matrix columns.
 */
#include "lscm_solver.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <numeric>

namespace conformal {
namespace {

// Half-edge `slot` = 3f + c runs from corner c of face f to corner c + 1 and faces corner c + 2.
struct HalfEdge {
  int from;
  int to;
  int slot;
  // Two faces that share an edge may run along it in opposite directions; the lower and higher
  // vertex give both half-edges the same key.
  int low() const { return std::min(from, to); }
  int high() const { return std::max(from, to); }
};

// The empty case is split off because maxCoeff needs at least one coefficient.
int vertexCountOf(const FaceIndicesRef& faces) { return faces.size() == 0 ? 0 : faces.maxCoeff() + 1; }

// A face that names one vertex twice has no area and no angles to weigh.
bool hasRepeatedCorner(const FaceIndicesRef& faces) {
  for (Eigen::Index f = 0; f < faces.rows(); ++f)
    if (faces(f, 0) == faces(f, 1) || faces(f, 1) == faces(f, 2) || faces(f, 2) == faces(f, 0)) return true;
  return false;
}

// Calls visit(first, last) once per undirected edge with the half-edges that share it. Buckets by
// the lower vertex keep this linear in the face count; each bucket holds about half a vertex's
// valence, so sorting inside it is cheap.
template <typename Visit>
void forEachUndirectedEdge(const FaceIndicesRef& faces, int vertexCount, Visit&& visit) {
  // Counts are stored one place to the right, so the running sum turns them into start offsets:
  // bucket sizes 2, 0, 1 are stored as 0, 2, 0, 1 and become 0, 2, 2, 3.
  std::vector<int> bucketStart(static_cast<std::size_t>(vertexCount) + 1, 0);
  for (Eigen::Index f = 0; f < faces.rows(); ++f)
    for (int c = 0; c < 3; ++c) ++bucketStart[std::min(faces(f, c), faces(f, (c + 1) % 3)) + 1];
  std::partial_sum(bucketStart.begin(), bucketStart.end(), bucketStart.begin());

  std::vector<HalfEdge> halfEdges(static_cast<std::size_t>(faces.rows()) * 3);
  // A moving copy of the starts; bucketStart itself must stay intact to delimit the buckets below.
  std::vector<int> fill(bucketStart.begin(), bucketStart.end() - 1);
  for (Eigen::Index f = 0; f < faces.rows(); ++f)
    for (int c = 0; c < 3; ++c) {
      const HalfEdge edge{faces(f, c), faces(f, (c + 1) % 3), static_cast<int>(3 * f + c)};
      halfEdges[fill[edge.low()]++] = edge;
    }

  for (int v = 0; v < vertexCount; ++v) {
    HalfEdge* first = halfEdges.data() + bucketStart[v];
    HalfEdge* last = halfEdges.data() + bucketStart[v + 1];
    // Sorting puts equal edges side by side and makes the visits ascend by (low, high), which
    // cotangentLaplacian depends on. The order inside a group is unspecified.
    std::sort(first, last, [](const HalfEdge& a, const HalfEdge& b) { return a.high() < b.high(); });
    while (first != last) {
      HalfEdge* groupEnd = first + 1;
      while (groupEnd != last && groupEnd->high() == first->high()) ++groupEnd;
      visit(first, groupEnd);
      first = groupEnd;
    }
  }
}

class DisjointSets {
 public:
  explicit DisjointSets(int count) : parent_(static_cast<std::size_t>(count)) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  // Points each visited element at its grandparent on the way up, which shortens later searches:
  // in the chain 0, 1, 2, 3, find(0) links 0 to 2 and returns 3.
  int find(int x) {
    while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
    return x;
  }
  void unite(int a, int b) { parent_[find(a)] = find(b); }

 private:
  std::vector<int> parent_;
};

// Columns of the 2n x 2n block-diagonal matrix diag(L, L), written straight into compressed form.
SparseMatrix blockDiagonalTwice(const SparseMatrix& block) {
  const Eigen::Index n = block.cols();
  SparseMatrix doubled(2 * n, 2 * n);
  doubled.reserve(2 * block.nonZeros());
  for (int copy = 0; copy < 2; ++copy)
    for (Eigen::Index c = 0; c < n; ++c) {
      // Column c appears at c and again at n + c with its rows shifted alike. Columns must be
      // started in order and rows appended in ascending order, which the sorted source provides.
      doubled.startVec(copy * n + c);
      for (SparseMatrix::InnerIterator it(block, c); it; ++it) doubled.insertBack(copy * n + it.row(), copy * n + c) = it.value();
    }
  doubled.finalize();
  return doubled;
}

}  // namespace

// An edge with a single half-edge lies on the boundary and keeps the direction of its face. For
// faces (0, 1, 2) and (0, 2, 3), edge 0-2 has two half-edges and is skipped, while the other four
// edges are returned.
std::vector<DirectedEdge> boundaryEdges(const FaceIndicesRef& faces) {
  std::vector<DirectedEdge> boundary;
  forEachUndirectedEdge(faces, vertexCountOf(faces), [&](const HalfEdge* first, const HalfEdge* last) {
    if (last - first == 1) boundary.push_back({first->from, first->to});
  });
  return boundary;
}

bool facesFormOnePiece(const FaceIndicesRef& faces, int vertexCount) {
  // Rejecting an empty mesh here also ensures that vertex 0 exists for find(0) below.
  if (faces.rows() == 0 || vertexCountOf(faces) != vertexCount) return false;
  // Pieces joined at single vertices count as one: pinned well, they can still be held in place.
  DisjointSets pieces(vertexCount);
  for (Eigen::Index f = 0; f < faces.rows(); ++f) {
    pieces.unite(faces(f, 0), faces(f, 1));
    pieces.unite(faces(f, 0), faces(f, 2));
  }
  // A vertex in no face stays a piece of its own.
  const int root = pieces.find(0);
  for (int v = 1; v < vertexCount; ++v)
    if (pieces.find(v) != root) return false;
  return true;
}

SparseMatrix cotangentLaplacian(const VertexPositionsRef& vertices, const FaceIndicesRef& faces,
                                int vertexCount) {
  // Half the cotangent of the angle that faces each half-edge.
  std::vector<double> halfCot(static_cast<std::size_t>(faces.rows()) * 3);
  for (Eigen::Index f = 0; f < faces.rows(); ++f) {
    const Eigen::Vector3d p[3] = {vertices.row(faces(f, 0)), vertices.row(faces(f, 1)), vertices.row(faces(f, 2))};
    // The cross product's length is the same from any corner, so one value serves all three
    // cotangents, each being dot product over cross product.
    const double doubleArea = (p[1] - p[0]).cross(p[2] - p[0]).norm();
    for (int c = 0; c < 3; ++c) {
      const int i = c, j = (c + 1) % 3, k = (c + 2) % 3;
      // For corners (0,0), (1,0), (0,1), the half-edge from the first to the second faces 45
      // degrees and gets 0.5; the next one faces the right angle and gets 0.
      halfCot[3 * f + c] = 0.5 * (p[i] - p[k]).dot(p[j] - p[k]) / doubleArea;
    }
  }

  struct WeightedEdge {
    int low;
    int high;
    double weight;
  };
  std::vector<WeightedEdge> edges;
  edges.reserve(halfCot.size());
  forEachUndirectedEdge(faces, vertexCount, [&](const HalfEdge* first, const HalfEdge* last) {
    double weight = 0;
    // An inner edge sums the terms of its faces and a boundary edge has one. Obtuse angles
    // contribute negative terms.
    for (const HalfEdge* e = first; e != last; ++e) weight += halfCot[e->slot];
    edges.push_back({first->low(), first->high(), weight});
  });

  const std::size_t n = static_cast<std::size_t>(vertexCount);
  std::vector<double> diagonal(n, 0.0);
  // Starts at 1 to leave room for the diagonal entry.
  std::vector<int> columnSize(n, 1);
  for (const WeightedEdge& e : edges) {
    // Subtracting each weight at both ends makes every row sum to zero, so constant positions cost
    // nothing.
    diagonal[e.low] -= e.weight;
    diagonal[e.high] -= e.weight;
    ++columnSize[e.low];
    ++columnSize[e.high];
  }

  // Written straight into compressed columns. The edges come ordered by (low, high), so column v
  // receives its rows below v from earlier edges, then its diagonal, then its rows above v.
  SparseMatrix laplacian(vertexCount, vertexCount);
  laplacian.resizeNonZeros(static_cast<Eigen::Index>(n + 2 * edges.size()));
  int* const outer = laplacian.outerIndexPtr();
  outer[0] = 0;
  for (std::size_t c = 0; c < n; ++c) outer[c + 1] = outer[c] + columnSize[c];
  std::vector<int> nextSlot(outer, outer + n);
  auto put = [&](int row, int column, double value) {
    const int k = nextSlot[column]++;
    laplacian.innerIndexPtr()[k] = row;
    laplacian.valuePtr()[k] = value;
  };
  std::size_t e = 0;
  // The diagonal must go in before v's own edges to keep rows ascending. For one triangle, column
  // 1 gets row 0 while v is 0, then row 1, then row 2.
  for (int v = 0; v < vertexCount; ++v) {
    put(v, v, diagonal[v]);
    for (; e < edges.size() && edges[e].low == v; ++e) {
      put(edges[e].high, v, edges[e].weight);
      put(v, edges[e].high, edges[e].weight);
    }
  }
  return laplacian;
}

// As a quadratic form this gives the signed area inside the boundary, the sum of (u_from * v_to -
// u_to * v_from) / 2, split over symmetric entries. Duplicate positions are added up by
// setFromTriplets.
SparseMatrix vectorAreaMatrix(const std::vector<DirectedEdge>& boundary, int vertexCount) {
  const int n = vertexCount;
  std::vector<Eigen::Triplet<double>> entries;
  entries.reserve(boundary.size() * 4);
  for (const DirectedEdge& e : boundary) {
    entries.emplace_back(e.from + n, e.to, -0.25);
    entries.emplace_back(e.to, e.from + n, -0.25);
    entries.emplace_back(e.from, e.to + n, 0.25);
    entries.emplace_back(e.to + n, e.from, 0.25);
  }
  SparseMatrix area(2 * n, 2 * n);
  area.setFromTriplets(entries.begin(), entries.end());
  return area;
}

// The Laplacian is negated because its diagonal holds minus the weight sums. The form equals the
// squared gradients minus twice the area, which is 0 for a conformal map: the right triangle with
// unit legs, mapped to itself, gives 1 - 2 * 0.5.
SparseMatrix conformalEnergyMatrix(const SparseMatrix& laplacian, const SparseMatrix& vectorArea) {
  SparseMatrix energy = -blockDiagonalTwice(laplacian) - 2.0 * vectorArea;
  return energy;
}

FreeSystem eliminateFixedEntries(const SparseMatrix& energy, const FixedEntries& fixed) {
  constexpr int kFixed = -1;
  const Eigen::Index size = energy.cols();
  std::vector<int> fullToFree(static_cast<std::size_t>(size), 0);
  for (int index : fixed.index) fullToFree[index] = kFixed;

  FreeSystem system;
  system.freeToFull.reserve(static_cast<std::size_t>(size));
  // Numbers the free entries in ascending order. With 3 vertices and pins 0 and 1, entries 0, 1,
  // 3, 4 are fixed, so freeToFull is {2, 5}.
  for (Eigen::Index k = 0; k < size; ++k)
    if (fullToFree[k] != kFixed) {
      fullToFree[k] = static_cast<int>(system.freeToFull.size());
      system.freeToFull.push_back(static_cast<int>(k));
    }
  const Eigen::Index freeCount = static_cast<Eigen::Index>(system.freeToFull.size());

  // Free rows of free columns keep their order, so Q_ff can be written column by column.
  system.freeBlock.resize(freeCount, freeCount);
  system.freeBlock.reserve(energy.nonZeros());
  for (Eigen::Index fc = 0; fc < freeCount; ++fc) {
    system.freeBlock.startVec(fc);
    for (SparseMatrix::InnerIterator it(energy, system.freeToFull[fc]); it; ++it)
      if (fullToFree[it.row()] != kFixed) system.freeBlock.insertBack(fullToFree[it.row()], fc) = it.value();
  }
  system.freeBlock.finalize();

  // Known values times their columns move to the other side of the equations, hence the minus
  // sign.
  system.rightHandSide = Eigen::VectorXd::Zero(freeCount);
  for (std::size_t k = 0; k < fixed.index.size(); ++k)
    for (SparseMatrix::InnerIterator it(energy, fixed.index[k]); it; ++it)
      if (fullToFree[it.row()] != kFixed) system.rightHandSide[fullToFree[it.row()]] -= it.value() * fixed.value[k];
  return system;
}

// Needs both coordinates of a pin fixed together, so that entries k and half + k belong to the
// same vertex. With z = u + iv, the real system [[A, -B], [B, A]] becomes (A + iB)z; it has this
// shape because both diagonal blocks are the same Laplacian and the area part is antisymmetric
// between coordinates.
HermitianFreeSystem pairCoordinates(const FreeSystem& system) {
  const Eigen::Index half = system.freeBlock.cols() / 2;
  const SparseMatrix& q = system.freeBlock;
  HermitianFreeSystem paired;
  paired.hermitianBlock.resize(half, half);
  paired.hermitianBlock.reserve(q.nonZeros() / 2);
  // Column c of H merges the rows of Q_uu (real parts) and of Q_vu (imaginary parts), both sorted.
  for (Eigen::Index c = 0; c < half; ++c) {
    paired.hermitianBlock.startVec(c);
    const int* rows = q.innerIndexPtr() + q.outerIndexPtr()[c];
    const double* values = q.valuePtr() + q.outerIndexPtr()[c];
    const Eigen::Index count = q.outerIndexPtr()[c + 1] - q.outerIndexPtr()[c];
    // Rows are sorted, so those of the first coordinate end where the first row not below half
    // begins.
    const Eigen::Index split = std::lower_bound(rows, rows + count, static_cast<int>(half)) - rows;
    Eigen::Index re = 0, im = split;
    while (re < split || im < count) {
      // Takes the smaller next row; equal rows merge into one complex entry. With half 4 and rows
      // 0, 2, 5, 6, the output rows are 0, 1, 2, and row 2 has both parts.
      const Eigen::Index row = re < split && (im == count || rows[re] <= rows[im] - half) ? rows[re] : rows[im] - half;
      std::complex<double> value = 0;
      if (re < split && rows[re] == row) value.real(values[re++]);
      if (im < count && rows[im] - half == row) value.imag(values[im++]);
      paired.hermitianBlock.insertBack(row, c) = value;
    }
  }
  paired.hermitianBlock.finalize();
  paired.rightHandSide.resize(half);
  for (Eigen::Index k = 0; k < half; ++k)
    paired.rightHandSide[k] = {system.rightHandSide[k], system.rightHandSide[half + k]};
  return paired;
}

SolveStatus factoriseHermitianBlock(const ComplexSparseMatrix& hermitianBlock, HermitianCholesky& cholesky) {
  cholesky.compute(hermitianBlock);
  if (cholesky.info() == Eigen::NumericalIssue) return SolveStatus::NumericalIssue;
  if (cholesky.info() != Eigen::Success) return SolveStatus::OtherFailure;
  // A pivot that is not positive is where an LL^H factorisation would have stopped.
  return (cholesky.vectorD().real().array() > 0).all() ? SolveStatus::Solved : SolveStatus::NumericalIssue;
}

// Both pins must name different vertices from 0 to n - 1, as their numbers are used directly as
// indices. When the status is not Solved, stacked is left unfilled.
ConformalSolution solveConformalMap(const VertexPositionsRef& vertices, const FaceIndicesRef& faces,
                                    Pin pin0, Pin pin1) {
  const int n = vertexCountOf(faces);
  ConformalSolution solution;
  if (hasRepeatedCorner(faces) || !facesFormOnePiece(faces, n)) {
    solution.status = SolveStatus::NumericalIssue;
    return solution;
  }
  const SparseMatrix energy =
      conformalEnergyMatrix(cotangentLaplacian(vertices, faces, n), vectorAreaMatrix(boundaryEdges(faces), n));
  // Index and value lists run in parallel: first coordinates sit at v, second ones at n + v.
  const FixedEntries fixed{{pin0.vertex, pin1.vertex, n + pin0.vertex, n + pin1.vertex},
                           {pin0.first, pin1.first, pin0.second, pin1.second}};
  const FreeSystem system = eliminateFixedEntries(energy, fixed);

  const HermitianFreeSystem paired = pairCoordinates(system);
  HermitianCholesky cholesky;
  solution.status = factoriseHermitianBlock(paired.hermitianBlock, cholesky);
  if (solution.status != SolveStatus::Solved) return solution;
  const Eigen::VectorXcd freeValues = cholesky.solve(paired.rightHandSide);
  // Positive pivots do not rule out overflow during the solve, so the values are checked too.
  if (!freeValues.allFinite()) {
    solution.status = SolveStatus::NumericalIssue;
    return solution;
  }

  const Eigen::Index half = freeValues.size();
  solution.stacked.resize(2 * static_cast<Eigen::Index>(n));
  // Pinned entries are copied rather than solved for, so they come back exactly as given.
  for (std::size_t k = 0; k < fixed.index.size(); ++k) solution.stacked[fixed.index[k]] = fixed.value[k];
  for (Eigen::Index k = 0; k < half; ++k) {
    // Undoes the pairing: with freeToFull {2, 5} and half 1, the real part goes to entry 2 and the
    // imaginary part to entry 5, both of vertex 2.
    solution.stacked[system.freeToFull[k]] = freeValues[k].real();
    solution.stacked[system.freeToFull[half + k]] = freeValues[k].imag();
  }
  return solution;
}

}  // namespace conformal
