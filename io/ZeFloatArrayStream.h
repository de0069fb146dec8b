// Counted float arrays in streams: an int32 count, then that many float32 values (little-endian).
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>

class ZeStream;

/// Reads a count and the floats into array (count set to it, capacity fitted). A negative count or
/// a stream that ends early raises ZeException "Could not read the required data from stream."
/// (code 256). The array grows only as the floats arrive, so a damaged count cannot make it
/// allocate more than the stream holds.
void ReadFloatArray(ZeStream& stream, ZeAlignedArray<float>& array);
/// Writes count, then the floats.
void WriteFloatArray(ZeStream& stream, const float* values, int32_t count);
