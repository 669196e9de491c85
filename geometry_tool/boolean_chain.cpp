// The one chain of boolean operations behind the library's entry points, the driver's manifest
// union and the benchmarks; callers differ only in how they report.
#include <utility>

#include "boolean_engine.h"

namespace qx::geometry {

ChainOutcome runBooleanChain(BooleanOperation operation, std::size_t inputCount,
                             const std::function<ChainInput(std::size_t)>& input, RefusedInput onRefusal,
                             const std::function<void(const ChainRefusal&)>& report) {
  const bool leaveOut = onRefusal == RefusedInput::LeaveItOut;
  ChainOutcome outcome;
  WorkingMesh& accumulated = outcome.result;
  std::string accumulatedName;
  bool started = false;
  bool accumulatedFromInput = true;  // no step has built anything yet
  std::size_t accumulatedInput = 0;  // the input it is, while accumulatedFromInput

  for (std::size_t i = 0; i < inputCount; ++i) {
    ChainInput next = input(i);
    if (leaveOut) {
      std::string defect = operandDefect(next.mesh);
      if (!defect.empty()) {
        report(ChainRefusal{i, Refusal{next.name, std::move(defect)}, true});
        continue;
      }
    }
    // The first input starts the chain; leaving inputs out, so does any that follows an empty union.
    if (!started || (leaveOut && operation == BooleanOperation::Union && accumulated.number_of_faces() == 0)) {
      accumulated = std::move(next.mesh);
      accumulatedName = std::move(next.name);
      accumulatedInput = i;
      started = true;
      continue;
    }

    // A step with an empty operand hands an input mesh on unchanged.
    const bool accumulatedEmpty = accumulated.number_of_faces() == 0;
    const bool passesInputOn = accumulatedEmpty || next.mesh.number_of_faces() == 0;
    WorkingMesh stepResult;
    // Left-out inputs were checked on entry, so the step does not check them again.
    const BooleanOutcome step =
        computeBoolean(operation, {accumulated, accumulatedName, accumulatedFromInput, leaveOut && accumulatedFromInput},
                       {next.mesh, next.name, true, leaveOut}, stepResult);
    if (!step.succeeded) {
      const bool inputAtFault = step.refusal.operand == next.name;
      const bool earlierInputAtFault = step.refusal.operand == accumulatedName && accumulatedFromInput;
      if (leaveOut && inputAtFault) {
        report(ChainRefusal{i, step.refusal, true});
        continue;
      }
      if (leaveOut && earlierInputAtFault) {
        // Neither mesh was changed by the attempt: this input takes the earlier one's place.
        report(ChainRefusal{accumulatedInput, step.refusal, true});
        accumulated = std::move(next.mesh);
        accumulatedName = std::move(next.name);
        accumulatedInput = i;
        continue;
      }
      report(ChainRefusal{earlierInputAtFault ? accumulatedInput : i, step.refusal, false});
      return ChainOutcome{};
    }
    accumulated = std::move(stepResult);
    accumulatedName = "(" + accumulatedName + (operation == BooleanOperation::Union ? " + " : " - ") + next.name + ")";
    if (accumulatedEmpty && operation == BooleanOperation::Union) accumulatedInput = i;
    accumulatedFromInput = accumulatedFromInput && passesInputOn;
  }
  outcome.succeeded = true;
  outcome.builtByAnOperation = !accumulatedFromInput;
  return outcome;
}

}  // namespace qx::geometry
