#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Triangle mesh as the host lays it out: plain fields, natural alignment, no packing.
// Arrays of an output record are allocated with new[] and belong to the caller afterwards.
struct Mesh3Data {
  uint32_t pointN;      // number of vertices
  uint32_t triangleN;   // number of triangles
  double* points;       // 3 * pointN coordinates, x y z per vertex
  uint32_t* triangles;  // 3 * triangleN vertex indices from 0, corner order gives orientation

  // Prints the record to standard output; every line ends with a newline and a flush.
  void print_diagnostics(const std::string& label) const;
};

static_assert(sizeof(void*) == 8, "the host's record layout is that of a 64-bit platform");
static_assert(offsetof(Mesh3Data, pointN) == 0, "Mesh3Data layout");
static_assert(offsetof(Mesh3Data, triangleN) == 4, "Mesh3Data layout");
static_assert(offsetof(Mesh3Data, points) == 8, "Mesh3Data layout");
static_assert(offsetof(Mesh3Data, triangles) == 16, "Mesh3Data layout");
static_assert(sizeof(Mesh3Data) == 24 && alignof(Mesh3Data) == 8, "Mesh3Data layout");
static_assert(sizeof(bool) == 1, "the host passes verbose as one byte");
