#pragma once

// Development aids of the analysis library: called by no export and bound by no host, but visible
// under their C++ names so that a developer can reach them. Only VisualizeCurve opens a window.

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "qx_export.h"

class vtkActor;
class vtkSplineFilter;

// Intersects the segment (-1, 0, 0) to (2, 0, 0) with an OBB tree over a cube of edge 2 centred
// at the origin, once for the nearest hit and once for all hits, and prints the results on
// standard output.
QX_EXPORT void IntersectWithRay();

// The mesh's oriented bounding box into the five arrays (as ConstructOBB computes it), and
// `actor` set up to show it: the OBB tree's root box, flat, half transparent, edges on, `color`.
QX_EXPORT void VisualizeOBB(const vtkSmartPointer<vtkPolyData>& mesh, const vtkSmartPointer<vtkActor>& actor,
                            const double color[3], double corner[3], double maxAxis[3], double midAxis[3],
                            double minAxis[3], double size[3]);

// Shows the input points, the filter's resampled polyline and its points in a 1200 x 1200 window
// and returns when the window is closed.
QX_EXPORT void VisualizeCurve(const vtkSmartPointer<vtkPolyData>& polyData,
                              const vtkSmartPointer<vtkSplineFilter>& splineFilter);
