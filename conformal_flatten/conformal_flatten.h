#pragma once

// Plain-name exports of libconformal_flatten, as the host binds them.

#include "qx_export.h"

extern "C" {

// Least-squares conformal map of a triangle mesh with two pinned vertices. Writes 2 doubles per
// vertex into uvOut, the second plane coordinate first: pin0 comes back as (pin0Y, pin0X).
// A failed solve prints its reason to standard error and leaves uvOut as it was.
QX_EXPORT void lscm(int vertexCount, const double* vertices, int faceCount, const int* faces, int pin0,
                    double pin0X, double pin0Y, int pin1, double pin1X, double pin1Y, double* uvOut);

// Gradient vector flow of the m x n grid f (element (i, j) at i + m*j). Rescales f to [0, 1] in
// place; uOut starts from the differences along j, vOut from those along i. A constant f prints
// "Input f is constant." to standard error and changes nothing; so does, silently, a grid with
// fewer than two rows or columns.
QX_EXPORT void gvf(double* f, int m, int n, double timeStep, double mu, int iterations, double* uOut,
                   double* vOut);
}
