#include "quorvix_vtk_wrapper.h"
