// Ramp fills, once per kernel tier. Each element depends on the one before: no vector form.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeRampKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
ZE_LANE_INLINE int64_t WrapAdd(int64_t a, int64_t b) noexcept
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

template <class T> double Ramp(T* out, int32_t count, double v, double step) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        out[k] = static_cast<T>(v);
        v = v + step;
    }
    return v;
}

template <class T> double RampLimited(T* out, int32_t count, double v, double step, double limit) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        out[k] = static_cast<T>(v);
        v = FMin(v + step, limit);
    }
    return v;
}

template <class T>
double RampUntil(T* out, int32_t count, double v, double step, double limit, int32_t* written) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        out[k] = static_cast<T>(v);
        v = v + step;
        if (v > limit)
        {
            *written = k;
            return v;
        }
    }
    *written = count;
    return v;
}

template <class T> double RampBounded(T* out, int32_t count, double v, double step, double lower, double upper) noexcept
{
    if (count <= 0)
        return v;
    if (step >= 0)
    {
        for (int32_t k = 0; k < count; ++k)
        {
            out[k] = static_cast<T>(v);
            v = FMin(v + step, upper);
        }
    }
    else
    {
        for (int32_t k = 0; k < count; ++k)
        {
            out[k] = static_cast<T>(v);
            v = FMax(v + step, lower);
        }
    }
    return v;
}

template <class T>
double RampBoundedUntil(T* out, int32_t count, double v, double step, double lower, double upper,
                        int32_t* written) noexcept
{
    const bool rising = step >= 0;
    for (int32_t k = 0; k < count; ++k)
    {
        out[k] = static_cast<T>(v);
        v = v + step;
        if (rising ? v > upper : (v < lower) | (v != v))
        {
            *written = k;
            return v;
        }
    }
    *written = count;
    return v;
}

template <class T> int64_t IntegerRampLimited(T* out, int32_t count, int64_t v, int64_t step, int64_t limit) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        out[k] = static_cast<T>(v);
        const int64_t next = WrapAdd(v, step);
        v = next < limit ? next : limit;
    }
    return v;
}

template <class T>
int64_t IntegerRampUntil(T* out, int32_t count, int64_t v, int64_t step, int64_t limit, int32_t* written) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        out[k] = static_cast<T>(v);
        v = WrapAdd(v, step);
        if (v > limit)
        {
            *written = k;
            return v;
        }
    }
    *written = count;
    return v;
}

template <class T>
int64_t IntegerRampBounded(T* out, int32_t count, int64_t v, int64_t step, int64_t lower, int64_t upper) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        out[k] = static_cast<T>(v);
        const int64_t next = WrapAdd(v, step);
        if (step >= 0)
            v = next < upper ? next : upper;
        else
            v = next > lower ? next : lower;
    }
    return v;
}

template <class T>
int64_t IntegerRampBoundedUntil(T* out, int32_t count, int64_t v, int64_t step, int64_t lower, int64_t upper,
                                int32_t* written) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        out[k] = static_cast<T>(v);
        v = WrapAdd(v, step);
        if (step >= 0 ? v > upper : v < lower)
        {
            *written = k;
            return v;
        }
    }
    *written = count;
    return v;
}
} // namespace

double fillRampFloat(float* out, int32_t count, double value, double step) noexcept
{
    return Ramp(out, count, value, step);
}
double fillRampDouble(double* out, int32_t count, double value, double step) noexcept
{
    return Ramp(out, count, value, step);
}
double fillRampLimitedFloat(float* out, int32_t count, double value, double step, double limit) noexcept
{
    return RampLimited(out, count, value, step, limit);
}
double fillRampLimitedDouble(double* out, int32_t count, double value, double step, double limit) noexcept
{
    return RampLimited(out, count, value, step, limit);
}
double fillRampUntilFloat(float* out, int32_t count, double value, double step, double limit, int32_t* written) noexcept
{
    return RampUntil(out, count, value, step, limit, written);
}
double fillRampUntilDouble(double* out, int32_t count, double value, double step, double limit,
                           int32_t* written) noexcept
{
    return RampUntil(out, count, value, step, limit, written);
}
double fillRampBoundedFloat(float* out, int32_t count, double value, double step, double lower, double upper) noexcept
{
    return RampBounded(out, count, value, step, lower, upper);
}
double fillRampBoundedDouble(double* out, int32_t count, double value, double step, double lower, double upper) noexcept
{
    return RampBounded(out, count, value, step, lower, upper);
}
double fillRampBoundedUntilFloat(float* out, int32_t count, double value, double step, double lower, double upper,
                                 int32_t* written) noexcept
{
    return RampBoundedUntil(out, count, value, step, lower, upper, written);
}
double fillRampBoundedUntilDouble(double* out, int32_t count, double value, double step, double lower, double upper,
                                  int32_t* written) noexcept
{
    return RampBoundedUntil(out, count, value, step, lower, upper, written);
}
int64_t fillIntegerRampLimitedFloat(float* out, int32_t count, int64_t value, int64_t step, int64_t limit) noexcept
{
    return IntegerRampLimited(out, count, value, step, limit);
}
int64_t fillIntegerRampLimitedDouble(double* out, int32_t count, int64_t value, int64_t step, int64_t limit) noexcept
{
    return IntegerRampLimited(out, count, value, step, limit);
}
int64_t fillIntegerRampUntilFloat(float* out, int32_t count, int64_t value, int64_t step, int64_t limit,
                                  int32_t* written) noexcept
{
    return IntegerRampUntil(out, count, value, step, limit, written);
}
int64_t fillIntegerRampUntilDouble(double* out, int32_t count, int64_t value, int64_t step, int64_t limit,
                                   int32_t* written) noexcept
{
    return IntegerRampUntil(out, count, value, step, limit, written);
}
int64_t fillIntegerRampBoundedFloat(float* out, int32_t count, int64_t value, int64_t step, int64_t lower,
                                    int64_t upper) noexcept
{
    return IntegerRampBounded(out, count, value, step, lower, upper);
}
int64_t fillIntegerRampBoundedDouble(double* out, int32_t count, int64_t value, int64_t step, int64_t lower,
                                     int64_t upper) noexcept
{
    return IntegerRampBounded(out, count, value, step, lower, upper);
}
int64_t fillIntegerRampBoundedUntilFloat(float* out, int32_t count, int64_t value, int64_t step, int64_t lower,
                                         int64_t upper, int32_t* written) noexcept
{
    return IntegerRampBoundedUntil(out, count, value, step, lower, upper, written);
}
int64_t fillIntegerRampBoundedUntilDouble(double* out, int32_t count, int64_t value, int64_t step, int64_t lower,
                                          int64_t upper, int32_t* written) noexcept
{
    return IntegerRampBoundedUntil(out, count, value, step, lower, upper, written);
}
} // namespace ze::tier::ZE_TIER
