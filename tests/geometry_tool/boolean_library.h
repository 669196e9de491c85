#pragma once

// The mesh boolean library as the host sees it: loaded by file name, entry points bound by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flat_mesh.h"
#include "library_loader.h"
#include "mesh3_data.h"
#include "mesh_measures.h"
#include "sample_meshes.h"

namespace qx::test {

using BinaryOperation = void(const Mesh3Data*, const Mesh3Data*, Mesh3Data*, bool);
using TernaryOperation = void(const Mesh3Data*, const Mesh3Data*, const Mesh3Data*, Mesh3Data*, bool);

// Output record whose arrays, once the library has filled them, the test owns and releases.
struct OwnedResult {
  Mesh3Data record{0, 0, nullptr, nullptr};
  OwnedResult() = default;
  OwnedResult(const OwnedResult&) = delete;
  OwnedResult& operator=(const OwnedResult&) = delete;
  ~OwnedResult() { release(); }
  void release() {
    delete[] record.points;
    delete[] record.triangles;
    record = Mesh3Data{0, 0, nullptr, nullptr};
  }
};

inline double enclosedVolume(const Mesh3Data& record) {
  return enclosedVolume(record.points, record.triangles, record.triangleN);
}
inline bool isClosedAndOriented(const Mesh3Data& record) {
  return isClosedAndOriented(record.triangles, record.triangleN);
}

// Runs `body` and returns what it wrote to standard output.
template <typename Body>
std::string capturedStdout(Body&& body) {
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}

}  // namespace qx::test

namespace qx::test {

enum class Call { Union, UnionOfThree, Difference };

// Calls the entry point for `call` with one record per operand.
inline void runCall(const LoadedLibrary& library, Call call, std::vector<geometry::FlatMesh>& operands,
                    Mesh3Data& out, bool verbose) {
  std::vector<Mesh3Data> records;
  for (geometry::FlatMesh& operand : operands) records.push_back(operand.record());
  switch (call) {
    case Call::Union:
      library.bind<BinaryOperation>("geogram_combine_mesh")(&records[0], &records[1], &out, verbose);
      break;
    case Call::UnionOfThree:
      library.bind<TernaryOperation>("geogram_combine_mesh_v2")(&records[0], &records[1], &records[2], &out, verbose);
      break;
    case Call::Difference:
      library.bind<BinaryOperation>("geogram_subtract_mesh")(&records[0], &records[1], &out, verbose);
      break;
  }
}

inline const LoadedLibrary& booleanLibrary() {
  static const LoadedLibrary library(QX_LIB_QUORVIX_GEOMETRY_TOOL);
  return library;
}

inline geometry::FlatMesh unitCube(double x = 0, double y = 0, double z = 0) { return geometry::cube({x, y, z}, 1.0); }

// gtest parameter names from a case's `name` field.
struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace qx::test
