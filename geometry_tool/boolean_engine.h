#pragma once

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

#include <cstddef>
#include <functional>
#include <string>

namespace qx::geometry {

// Exact constructions, so that a chain of operations rounds to doubles only once, at the end.
using ExactKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using WorkingMesh = CGAL::Surface_mesh<ExactKernel::Point_3>;

enum class BooleanOperation { Union, Difference };

// An operand of a boolean operation. The operation refines the mesh in place.
// `fromInput` marks a mesh built straight from doubles; only such a mesh may be checked for
// self-intersection after a failure (on constructed exact points that check is far too slow).
struct Operand {
  WorkingMesh& mesh;
  std::string name;
  bool fromInput;
  bool checked = false;  // an input that already passed operandDefect
};

// Why an operation was refused: the operand at fault (empty when no single one is) and the reason.
struct Refusal {
  std::string operand;
  std::string reason;
};

struct BooleanOutcome {
  bool succeeded = false;
  Refusal refusal;  // meaningful only when the operation did not succeed
};

// Returns why the engine cannot take `mesh` as an operand, or an empty string when it can.
// Vertices that no face uses are dropped first. An empty mesh is always acceptable: it is the
// neutral element.
std::string operandDefect(WorkingMesh& mesh);


// Why a result of corefinement cannot be handed back (it must be closed, manifold and bound a
// volume from the inside), or an empty string when it can.
std::string resultDefect(const WorkingMesh& mesh);

// result = a op b, all triangles, no merging of coplanar facets. Empty operands are neutral
// (A + 0 = A, A - 0 = A, 0 - B = 0). Refuses operands that have coordinates that are not finite,
// are not closed, are degenerate, do not bound a volume, face inwards or intersect themselves
// (near the other operand; input meshes also where two of their shells cross), and results that
// resultDefect finds wanting; on a refusal `result` is left as it was. Does not throw for
// geometric reasons.
BooleanOutcome computeBoolean(BooleanOperation operation, Operand a, Operand b, WorkingMesh& result);

// Line printed when a verbose caller reports a refusal.
std::string describeRefusal(const Refusal& refusal);

// One input of a chain of operations: its mesh, which the chain takes over, and its name.
struct ChainInput {
  WorkingMesh mesh;
  std::string name;
};

// What a chain does with an input it cannot take: end there, or go on without it. An input is left
// out only when the refusal is its own; a step that fails for another reason ends the chain.
enum class RefusedInput { EndTheChain, LeaveItOut };

// A refusal within a chain and the input it belongs to: the input refused (also an earlier one,
// handed on unchanged so far) or, when the union so far or no single operand is at fault, the
// input whose step failed.
struct ChainRefusal {
  std::size_t input;
  Refusal refusal;  // operand: an input's name, "(a op b)" for the result so far, or empty
  bool leftOut;     // the chain went on without the input
};

struct ChainOutcome {
  bool succeeded = false;
  WorkingMesh result;               // meaningful only when succeeded
  bool builtByAnOperation = false;  // false when the result is an input handed on unchanged
};

// ((i0 op i1) op i2) op ..., exact between the steps. `input(i)` is asked for input i when the
// chain reaches it; every refusal goes to `report` as it happens. With RefusedInput::LeaveItOut
// an input is checked before it enters, and an empty union so far is replaced by the next input.
ChainOutcome runBooleanChain(BooleanOperation operation, std::size_t inputCount,
                             const std::function<ChainInput(std::size_t)>& input, RefusedInput onRefusal,
                             const std::function<void(const ChainRefusal&)>& report);

}  // namespace qx::geometry
