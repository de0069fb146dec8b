// A real FFT of a power-of-two size in packed Perm order, with its tables and work buffer.
#pragma once

#include <cstdint>

/// A real FFT of size N = 2^order in Perm order (R0, R(N/2), R1, I1, ..., R(N/2-1), I(N/2-1)): the
/// forward transform is unnormalised; the inverse is divided by N when the divide flag was set at the
/// last SetSize that rebuilt the transform, else not. The inverse scale is not applied here: the FFT
/// processors apply it after an inverse transform when it differs from 1 by at least 1e-10.
/// Owns its tables and its 64-byte aligned work buffer, both made by SetSize, so that a transform
/// never allocates. One thread at a time; throws std::bad_alloc only, from SetSize.
class ZeFFT
{
public:
    ZeFFT() noexcept = default;
    ~ZeFFT();
    ZeFFT(const ZeFFT&) = delete;
    ZeFFT& operator=(const ZeFFT&) = delete;

    /// Nothing when the size is unchanged; otherwise frees the tables and the work buffer and builds
    /// them anew for the transform of 2^floor(log2(size)) points with the current divide flag. Sizes below 1 leave
    /// no transform (transforms then do nothing).
    void SetSize(int32_t size);
    int32_t GetSize() const noexcept { return m_size; }
    int32_t GetOrder() const noexcept { return m_order; }

    /// Whether the inverse divides by N; takes effect when SetSize next rebuilds the transform.
    void SetDivideInverse(bool divide) noexcept { m_divideInverse = divide; }
    bool GetDivideInverse() const noexcept { return m_divideInverse; }
    float GetInverseScale() const noexcept { return m_inverseScale; }
    void SetInverseScale(float scale) noexcept { m_inverseScale = scale; }
    /// Bytes of the work buffer the transform needs.
    int32_t GetWorkBufferSize() const noexcept { return m_workBytes; }

    /// Forward transform of 2^order samples, in place or from src to dst.
    void ForwardInPlace(float* data) { Forward(data, data); }
    void Forward(const float* src, float* dst);
    /// Inverse transform of a Perm spectrum, in place or from src to dst.
    void InverseInPlace(float* data) { Inverse(data, data); }
    void Inverse(const float* src, float* dst);

    /// The work buffer (64-byte aligned), made by SetSize; null without a transform.
    float* WorkBuffer() noexcept;

    /// Turns n response samples into a linear-phase kernel of length (a power of two) with the
    /// same magnitudes: the spectrum of the zero-padded response keeps its DC and Nyquist values
    /// and takes each other bin's magnitude as a real value; after the inverse (and the inverse
    /// scale) the halves are swapped, so the kernel is centred on sample length / 2. The response
    /// may be the kernel buffer. Prepares the transform for length points (may allocate).
    void MakeLinearPhaseKernel(const float* response, int32_t n, float* kernel, int32_t length);

private:
    void Free() noexcept;

    int32_t m_size = 0;
    int32_t m_order = 0;
    bool m_divideInverse = true;
    bool m_builtDividing = true;
    /// What the inverse kernel multiplies by: 1/N when built dividing, else 1.
    float m_kernelScale = 1.0f;
    float m_inverseScale = 1.0f;
    float* m_work = nullptr;
    int32_t m_workBytes = 0;
    float* m_tables = nullptr;
};
