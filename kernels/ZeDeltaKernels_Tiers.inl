// Delta coding, once per kernel tier.
#include "kernels/ZeDeltaKernels.h"
#include "kernels/ZeKernelLanes.inl"

#include <type_traits>

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T> ZE_LANE_INLINE T Wrap(std::make_unsigned_t<T> x) noexcept
{
    return static_cast<T>(x);
}

template <class T> void Encode(T* values, int32_t count, int32_t distance) noexcept
{
    using U = std::make_unsigned_t<T>;
    if (distance < 0)
        return;
    if (distance == 0)
    {
        for (int32_t i = 0; i < count; ++i)
            values[i] = 0;
        return;
    }
    // Backwards, so each subtrahend is read before it becomes a difference.
    for (int32_t i = count - 1; i >= distance; --i)
        values[i] = Wrap<T>(static_cast<U>(static_cast<U>(values[i]) - static_cast<U>(values[i - distance])));
}

template <class T, class O, class Store> T Decode(O* out, const T* in, int32_t count, T s, Store store) noexcept
{
    using U = std::make_unsigned_t<T>;
    for (int32_t i = 0; i < count; ++i)
    {
        s = Wrap<T>(static_cast<U>(static_cast<U>(s) + static_cast<U>(in[i])));
        out[i] = store(s);
    }
    return s;
}
} // namespace

void encodeDeltaInt16(int16_t* values, int32_t count, int32_t distance) noexcept
{
    Encode(values, count, distance);
}
void encodeDeltaInt32(int32_t* values, int32_t count, int32_t distance) noexcept
{
    Encode(values, count, distance);
}
int16_t decodeDeltaInt16(int16_t* out, const int16_t* in, int32_t count, int16_t start) noexcept
{
    return Decode(out, in, count, start, [](int16_t s) { return s; });
}
int32_t decodeDeltaInt32(int32_t* out, const int32_t* in, int32_t count, int32_t start) noexcept
{
    return Decode(out, in, count, start, [](int32_t s) { return s; });
}
int16_t decodeDeltaInt16ToFloat(float* out, const int16_t* in, int32_t count, int16_t start, float scale) noexcept
{
    return Decode(out, in, count, start, [scale](int16_t s) { return static_cast<float>(s) * scale; });
}
int32_t decodeDeltaInt32ToFloat(float* out, const int32_t* in, int32_t count, int32_t start, float scale) noexcept
{
    return Decode(out, in, count, start, [scale](int32_t s) { return static_cast<float>(s) * scale; });
}
} // namespace ze::tier::ZE_TIER
