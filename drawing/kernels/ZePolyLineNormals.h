// MakePolyLineNormals: the offset vectors along which a thick poly-line's outline passes each of its points.
#pragma once

#include "core/ZeForward.h"

struct ZePointD;

/// For each point i of the poly-line, normals[i] becomes the unit normal there (the first and last
/// points take their segment's normal, inner points the unit bisector of the two segments'
/// normals, or the incoming normal where the line turns straight back), scaled by s unless s lies
/// within 1e-10 of 1. A segment running towards +x has the normal (0, 1). The output's count is
/// raised to the point count and never lowered; items beyond it are left alone. Fewer than two
/// points change nothing. Throws std::bad_alloc when the output cannot grow.
void MakePolyLineNormals(ZeAlignedArray<ZePointD, 0>& normals, const ZeArray<ZePointD>& points, double s);
