// Shape and window loops, once per kernel tier. The sine, cosine and power of every lane come from
// the C library, so the blocks only group the arithmetic around them.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeLaneRoutines.h"
#include "kernels/ZeShapeLoops.h"

namespace ze::tier::ZE_TIER
{
namespace
{
ZE_LANE_INLINE float Sin(float x) noexcept
{
    return __builtin_sinf(x);
}
ZE_LANE_INLINE double Sin(double x) noexcept
{
    return __builtin_sin(x);
}
ZE_LANE_INLINE float Pow(float x, float y) noexcept
{
    return __builtin_powf(x, y);
}
ZE_LANE_INLINE double Pow(double x, double y) noexcept
{
    return __builtin_pow(x, y);
}

template <class T> constexpr T kHalfPi = T(1.5707963267948966);

/// Block sizes of the shape loops: 8 then 4 floats, 4 then 2 doubles.
template <class T> constexpr int32_t kBlock = sizeof(T) == 4 ? 8 : 4;

template <class T> void SineShape(const ShapeLoopParams<T>* p, T* out, const T* in, int32_t count) noexcept
{
    const T origin = p->origin, scale = p->scale, offset = p->offset, amplitude = p->amplitude;
    for (int32_t i = 0; i < count; ++i)
        out[i] = Fma(amplitude, Sin(Fma(in[i] - origin, scale, -kHalfPi<T>)), offset);
}

template <class T> void StairShape(const ShapeLoopParams<T>* p, T* out, const T* in, int32_t count) noexcept
{
    const T origin = p->origin, scale = p->scale, offset = p->offset, amplitude = p->amplitude;
    int32_t i = 0;
    if constexpr (sizeof(T) == 4)
        for (; i + 8 <= count; i += 8)
        {
            const Int32x8 n = TruncInt32((Load(in + i) - origin) * scale);
            Store(out + i, Fma(Splat(amplitude), __builtin_convertvector(n, Vec<float>), Splat(offset)));
        }
    for (; i < count; ++i)
        out[i] = Fma(amplitude, static_cast<T>(TruncInt32((in[i] - origin) * scale)), offset);
}

/// One block of n lanes of the power shape: the maximum keeps a NaN.
template <class T, int32_t n> ZE_LANE_INLINE void PowerBlock(const ShapeLoopParams<T>& p, T* out, const T* in) noexcept
{
    T v[n], y[n];
    T u[n], w[n], ea[n], eb[n];
    for (int32_t k = 0; k < n; ++k)
    {
        u[k] = (in[k] + p.origin) * p.scale;
        ea[k] = p.exponentA;
        eb[k] = p.exponentB;
    }
    if constexpr (sizeof(T) == 4 && n == 8)
        powLanes8(v, u, ea);
    else
        for (int32_t k = 0; k < n; ++k)
            v[k] = Pow(u[k], ea[k]);
    for (int32_t k = 0; k < n; ++k)
    {
        const T d = T(1) - v[k];
        w[k] = d < T(0) ? T(0) : d;
    }
    if constexpr (sizeof(T) == 4 && n == 8)
        powLanes8(y, w, eb);
    else
        for (int32_t k = 0; k < n; ++k)
            y[k] = Pow(w[k], eb[k]);
    for (int32_t k = 0; k < n; ++k)
        out[k] = Fma(p.amplitude, T(1) - y[k], p.offset);
}

template <class T> void PowerShape(const ShapeLoopParams<T>* params, T* out, const T* in, int32_t count) noexcept
{
    const ShapeLoopParams<T> p = *params;
    constexpr int32_t kBig = kBlock<T>, kSmall = kBlock<T> / 2;
    int32_t i = 0;
    for (; i + kBig <= count; i += kBig)
        PowerBlock<T, kBig>(p, out + i, in + i);
    if (i + kSmall <= count)
    {
        PowerBlock<T, kSmall>(p, out + i, in + i);
        i += kSmall;
    }
    for (; i < count; ++i)
    {
        const T v = Pow((in[i] + p.origin) * p.scale, p.exponentA);
        const T y = Pow(FMax(T(1) - v, T(0)), p.exponentB);
        out[i] = Fma(-y, p.amplitude, p.amplitude) + p.offset;
    }
}

/// Runs block(k) for the elements of the blocks of 8 and the one block of 4, single(k) for the rest.
template <class Block, class Single> ZE_LANE_INLINE void WindowOrder(int32_t count, Block block, Single single) noexcept
{
    if (count <= 0)
        return;
    const int32_t blocked = count - (count & 3);
    for (int32_t i = 0; i < blocked; ++i)
        block(i);
    for (int32_t i = blocked; i < count; ++i)
        single(i);
}

/// 0.5 - 0.5·cos(a) as one fused step.
ZE_LANE_INLINE float RaisedCosine(float a) noexcept
{
    return Fma(__builtin_cosf(a), -0.5f, 0.5f);
}
ZE_LANE_INLINE float RaisedCosine(double a) noexcept
{
    return static_cast<float>(Fma(__builtin_cos(a), -0.5, 0.5));
}
} // namespace

void sineShapeLoop(const ShapeLoopParams<float>* params, float* output, const float* input, int32_t count) noexcept
{
    SineShape(params, output, input, count);
}
void sineShapeLoopDouble(const ShapeLoopParams<double>* params, double* output, const double* input,
                         int32_t count) noexcept
{
    SineShape(params, output, input, count);
}
void stairShapeLoop(const ShapeLoopParams<float>* params, float* output, const float* input, int32_t count) noexcept
{
    StairShape(params, output, input, count);
}
void stairShapeLoopDouble(const ShapeLoopParams<double>* params, double* output, const double* input,
                          int32_t count) noexcept
{
    StairShape(params, output, input, count);
}
void powerShapeLoop(const ShapeLoopParams<float>* params, float* output, const float* input, int32_t count) noexcept
{
    PowerShape(params, output, input, count);
}
void powerShapeLoopDouble(const ShapeLoopParams<double>* params, double* output, const double* input,
                          int32_t count) noexcept
{
    PowerShape(params, output, input, count);
}

void applyHannWindow(float* data, const float* position, int32_t count) noexcept
{
    WindowOrder(
        count, [&](int32_t i) { data[i] = data[i] * RaisedCosine(6.2831855f * position[i]); },
        [&](int32_t i) { data[i] = data[i] * RaisedCosine(6.283185307179586 * static_cast<double>(position[i])); });
}

void applyTaperWindow(float* data, const float* position, int32_t count) noexcept
{
    WindowOrder(
        count,
        [&](int32_t i)
        {
            const float p = position[i];
            const float folded = p < 0.5f ? p : p - 0.5f;
            const float w = Abs(p - 0.5f) > 0.25f ? RaisedCosine(12.566371f * folded) : 1.0f;
            data[i] = data[i] * w;
        },
        [&](int32_t i)
        {
            const double p = position[i];
            float w;
            if (p >= 0.25)
                w = p > 0.75 ? RaisedCosine(12.566370614359172 * (p - 0.5)) : 1.0f;
            else
                w = RaisedCosine(12.566370614359172 * p);
            data[i] = data[i] * w;
        });
}
} // namespace ze::tier::ZE_TIER
