// Stereo pan and width kernels, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeStereoKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
/// The applied matrix, always in single precision (the Double kernels round their coefficients).
struct PanMatrix
{
    float m11, m12, m21, m22;
};

enum class Form : uint8_t
{
    Fused,
    Unfused,
};

/// Pan coefficients from gain and pan in T, rounded to float.
template <class T> ZE_LANE_INLINE PanMatrix PanCoefficients(T g, T p, Form form) noexcept
{
    if (p >= T(0))
    {
        const T a11 = form == Form::Fused ? Fma(-g, p, g) : (T(1) - p) * g;
        return {static_cast<float>(a11), 0.0f, static_cast<float>(g * p), static_cast<float>(g)};
    }
    const T a22 = form == Form::Fused ? Fma(g, p, g) : (p + T(1)) * g;
    return {static_cast<float>(g), static_cast<float>(-(g * p)), 0.0f, static_cast<float>(a22)};
}

/// Every coefficient times 1 + |p|·(k - 1), in float from |p| and k rounded to float.
template <class T> ZE_LANE_INLINE PanMatrix ApplyLaw(PanMatrix a, T p, T k, Form form) noexcept
{
    const float ap = static_cast<float>(Abs(p)), kf = static_cast<float>(k);
    if (form == Form::Fused)
    {
        const float f = Fma(ap, kf, -ap);
        return {Fma(a.m11, f, a.m11), Fma(a.m12, f, a.m12), Fma(a.m21, f, a.m21), Fma(a.m22, f, a.m22)};
    }
    const float f = ap * (kf - 1.0f) + 1.0f;
    return {f * a.m11, f * a.m12, f * a.m21, f * a.m22};
}

/// The pan matrix times the constant-power width matrix [[c, s], [s, c]]: t in T rounded to float, c
/// and s in T from the rounded t and rounded, the product in float.
template <class T> ZE_LANE_INLINE PanMatrix ApplyWidth(PanMatrix a, T w) noexcept
{
    const float t = static_cast<float>(T(0.5) / Sqrt(Fma(w * w, T(0.5), T(0.5))));
    const T tt = static_cast<T>(t);
    const float c = static_cast<float>(Fma(tt, w, tt)), s = static_cast<float>(Fma(-tt, w, tt));
    return {Fma(s, a.m12, c * a.m11), Fma(s, a.m11, c * a.m12), Fma(s, a.m22, c * a.m21), Fma(s, a.m21, c * a.m22)};
}

template <class T>
ZE_LANE_INLINE void PanElement(T* out1, T* out2, const T* in1, const T* in2, int32_t i, const PanMatrix& m, Form form,
                               uint8_t accumulate, const T* envelope) noexcept
{
    T x1 = in1[i], x2 = in2[i];
    if (envelope)
    {
        const T e = envelope[i];
        x1 = e * x1;
        x2 = e * x2;
    }
    const T m11 = m.m11, m12 = m.m12, m21 = m.m21, m22 = m.m22;
    T y1, y2;
    if (form == Form::Fused)
    {
        y1 = Fma(m12, x2, m11 * x1);
        y2 = Fma(m22, x2, m21 * x1);
    }
    else
    {
        y1 = m11 * x1 + m12 * x2;
        y2 = m21 * x1 + m22 * x2;
    }
    if (accumulate)
    {
        y1 = y1 + out1[i];
        y2 = y2 + out2[i];
    }
    out1[i] = y1;
    out2[i] = y2;
}

template <class T>
ZE_LANE_INLINE void PanConstant(T* out1, T* out2, const T* in1, const T* in2, int32_t count, const PanMatrix& m,
                                uint8_t accumulate, const T* envelope) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        PanElement(out1, out2, in1, in2, i, m, Form::Fused, accumulate, envelope);
}

template <class T, bool Law>
ZE_LANE_INLINE void PanRamp(T* out1, T* out2, const T* in1, const T* in2, int32_t count, T gain, T gainStep, T pan,
                            T panStep, T edge, T edgeStep, uint8_t accumulate, const T* envelope) noexcept
{
    const int32_t fused = count / 4 * 4;
    for (int32_t i = 0; i < count; ++i)
    {
        const Form form = i < fused ? Form::Fused : Form::Unfused;
        PanMatrix m = PanCoefficients(gain, pan, form);
        if (Law)
            m = ApplyLaw(m, pan, edge, form);
        PanElement(out1, out2, in1, in2, i, m, form, accumulate, envelope);
        gain = gain + gainStep;
        pan = pan + panStep;
        if (Law)
            edge = edge + edgeStep;
    }
}

template <class T> ZE_LANE_INLINE void CopyUnlessSame(T* out, const T* in, int32_t count) noexcept
{
    if (out != in)
        __builtin_memmove(out, in, sizeof(T) * static_cast<size_t>(count));
}

template <class T>
ZE_LANE_INLINE void Widen(T* out1, T* out2, const T* in1, const T* in2, int32_t count, T w,
                          uint8_t constantPower) noexcept
{
    if (count <= 0)
        return;
    if (static_cast<double>(Abs(w - T(1))) < 1e-10)
    {
        CopyUnlessSame(out1, in1, count);
        CopyUnlessSame(out2, in2, count);
        return;
    }
    const T t = constantPower ? T(0.5) / Sqrt(Fma(w * w, T(0.5), T(0.5))) : T(0.5);
    const T d = Fma(t, w, t), x = Fma(-t, w, t);
    const int32_t grouped =
        count >= 64 / static_cast<int32_t>(sizeof(T)) ? count / (64 / sizeof(T)) * (64 / sizeof(T)) : 0;
    int32_t i = 0;
    for (; i < grouped; ++i)
    {
        const T a = in1[i], b = in2[i];
        out1[i] = Fma(x, b, d * a);
        out2[i] = Fma(d, b, x * a);
    }
    for (; i < count; ++i)
    {
        const T a = in1[i], b = in2[i];
        out1[i] = Fma(x, b, d * a);
        out2[i] = Fma(x, a, d * b);
    }
}

template <class T>
ZE_LANE_INLINE void WidenRamp(T* out1, T* out2, const T* in1, const T* in2, int32_t count, double w, double step,
                              uint8_t constantPower) noexcept
{
    const int32_t fused = count / 4 * 4;
    for (int32_t i = 0; i < count; ++i)
    {
        const T a = in1[i], b = in2[i];
        if (constantPower)
        {
            const double t = static_cast<double>(static_cast<T>(0.5 / Sqrt((w * w + 1.0) * 0.5)));
            const T d = static_cast<T>((w + 1.0) * t), x = static_cast<T>((1.0 - w) * t);
            out1[i] = d * a + x * b;
            out2[i] = x * a + d * b;
        }
        else if (i < fused)
        {
            const T d = static_cast<T>(Fma(w, 0.5, 0.5)), x = static_cast<T>(Fma(-w, 0.5, 0.5));
            out1[i] = Fma(b, x, d * a);
            out2[i] = Fma(b, d, x * a);
        }
        else
        {
            const T d = static_cast<T>((w + 1.0) * 0.5), x = static_cast<T>((1.0 - w) * 0.5);
            out1[i] = d * a + x * b;
            out2[i] = x * a + d * b;
        }
        w = w + step;
    }
}
} // namespace

#define ZE_STEREO_KERNELS(Suffix, T)                                                                                   \
    void panStereo##Suffix(T* out1, T* out2, const T* in1, const T* in2, int32_t count, T gain, T pan,                 \
                           uint8_t accumulate, const T* envelope) noexcept                                             \
    {                                                                                                                  \
        PanConstant(out1, out2, in1, in2, count, PanCoefficients(gain, pan, Form::Fused), accumulate, envelope);       \
    }                                                                                                                  \
    void panStereoRamp##Suffix(T* out1, T* out2, const T* in1, const T* in2, int32_t count, T gain, T gainStep, T pan, \
                               T panStep, uint8_t accumulate, const T* envelope) noexcept                              \
    {                                                                                                                  \
        PanRamp<T, false>(out1, out2, in1, in2, count, gain, gainStep, pan, panStep, T(1), T(0), accumulate,           \
                          envelope);                                                                                   \
    }                                                                                                                  \
    void panStereoLaw##Suffix(T* out1, T* out2, const T* in1, const T* in2, int32_t count, T gain, T pan, T edgeGain,  \
                              uint8_t accumulate, const T* envelope) noexcept                                          \
    {                                                                                                                  \
        const PanMatrix m = ApplyLaw(PanCoefficients(gain, pan, Form::Fused), pan, edgeGain, Form::Fused);             \
        PanConstant(out1, out2, in1, in2, count, m, accumulate, envelope);                                             \
    }                                                                                                                  \
    void panStereoLawRamp##Suffix(T* out1, T* out2, const T* in1, const T* in2, int32_t count, T gain, T gainStep,     \
                                  T pan, T panStep, T edgeGain, T edgeGainStep, uint8_t accumulate,                    \
                                  const T* envelope) noexcept                                                          \
    {                                                                                                                  \
        PanRamp<T, true>(out1, out2, in1, in2, count, gain, gainStep, pan, panStep, edgeGain, edgeGainStep,            \
                         accumulate, envelope);                                                                        \
    }                                                                                                                  \
    void panStereoWidth##Suffix(T* out1, T* out2, const T* in1, const T* in2, int32_t count, T gain, T pan, T width,   \
                                uint8_t accumulate, const T* envelope) noexcept                                        \
    {                                                                                                                  \
        const PanMatrix m = ApplyWidth(PanCoefficients(gain, pan, Form::Fused), width);                                \
        PanConstant(out1, out2, in1, in2, count, m, accumulate, envelope);                                             \
    }                                                                                                                  \
    void widenStereo##Suffix(T* out1, T* out2, const T* in1, const T* in2, int32_t count, T width,                     \
                             uint8_t constantPower) noexcept                                                           \
    {                                                                                                                  \
        Widen(out1, out2, in1, in2, count, width, constantPower);                                                      \
    }                                                                                                                  \
    void widenStereoRamp##Suffix(T* out1, T* out2, const T* in1, const T* in2, int32_t count, double width,            \
                                 double widthStep, uint8_t constantPower) noexcept                                     \
    {                                                                                                                  \
        WidenRamp(out1, out2, in1, in2, count, width, widthStep, constantPower);                                       \
    }

ZE_STEREO_KERNELS(Float, float)
ZE_STEREO_KERNELS(Double, double)
#undef ZE_STEREO_KERNELS
} // namespace ze::tier::ZE_TIER
