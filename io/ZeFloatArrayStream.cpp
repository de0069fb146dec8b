// Counted float arrays in streams.
#include "io/ZeFloatArrayStream.h"

#include "core/streams/ZeStream.h"

#include <algorithm>

namespace
{
// Floats read (and grown into the array) per step.
constexpr int32_t kFloatPiece = 16384;
} // namespace

// Only a count of 0 or more clears the array, and from then on its old content is gone even if the
// stream ends early.
void ReadFloatArray(ZeStream& stream, ZeAlignedArray<float>& array)
{
    int32_t count = 0;
    stream.ReadExactly(&count, sizeof(count));
    if (count < 0)
        ZeStream::ThrowReadError();
    array.Truncate(0, false);
    while (array.Count() < count)
    {
        const int32_t start = array.Count();
        // A count of 40000 is read as 16384, 16384 and 7232 floats.
        const int32_t n = std::min(kFloatPiece, count - start);
        array.AddCopies(n, 0.0f);
        // Items() is asked for after the growth, which may move the storage.
        stream.ReadExactly(array.Items() + start, static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(float)));
    }
    array.ShrinkToFit();
}

void WriteFloatArray(ZeStream& stream, const float* values, int32_t count)
{
    stream.Write(&count, sizeof(count));
    if (count > 0)
        stream.Write(values, static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(float)));
}
