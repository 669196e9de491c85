#pragma once

// Grid steps of the gradient vector flow. Grids are column-major: element (i, j) of an m x n grid
// lies at i + m*j. A padded grid has sizes M = m + 2, N = n + 2 and a border ring that mirrors the
// cell two steps inward. Visible for diagnostics; the host calls only gvf.

#include "qx_export.h"

// New padded copy of the m x n grid A with its mirrored ring; release it with delete[].
QX_EXPORT double* boundMirrorExpand(const double* A, int m, int n);

// New (M - 2) x (N - 2) copy of the interior of the padded grid B; release it with delete[].
QX_EXPORT double* boundMirrorShrink(const double* B, int M, int N);

// Refreshes the ring of the padded grid B from the cells two steps inward; the interior is untouched.
QX_EXPORT void boundMirrorEnsure(double* B, int M, int N);

// Copies a*b doubles.
QX_EXPORT void copyMatrix(const double* source, double* destination, int a, int b);

// G1: differences of P along j, G2: along i; halved central differences inside, one-sided ones
// on the first and last row and column.
QX_EXPORT void gradient(const double* P, double* G1, double* G2, int M, int N);

// Five-point Laplacian (not divided by 4) of the cells inside the ring; ring cells get 0.
QX_EXPORT void del2(const double* source, double* destination, int M, int N);
