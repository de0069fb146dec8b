// A double-precision real FFT of a power-of-two size in packed Perm order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

/// A real FFT of size N = 2^order in double precision, in the same packed order as ZeFFT (R0,
/// R(N/2), R1, I1, ..., R(N/2-1), I(N/2-1)): the forward transform is unnormalised; the inverse is
/// divided by N when the divide flag was set at the SetSize that built the transform. Callers
/// multiply by GetInverseScale() after an inverse when it differs from 1 by at least 1e-10.
/// Owns its tables. One thread at a time; throws std::bad_alloc only, from SetSize.
class ZeFFTDouble
{
public:
    /// Nothing when the size is unchanged; otherwise builds the transform of 2^floor(log2(size))
    /// points with the current divide flag. Sizes below 1 leave no transform.
    void SetSize(int32_t size);
    int32_t GetSize() const noexcept { return m_size; }
    int32_t GetOrder() const noexcept { return m_order; }

    void SetDivideInverse(bool divide) noexcept { m_divideInverse = divide; }
    bool GetDivideInverse() const noexcept { return m_divideInverse; }
    double GetInverseScale() const noexcept { return m_inverseScale; }
    void SetInverseScale(double scale) noexcept { m_inverseScale = scale; }

    /// Forward transform of 2^order samples; src may be dst.
    void Forward(const double* src, double* dst) noexcept;
    void ForwardInPlace(double* data) noexcept { Forward(data, data); }
    /// Inverse transform of a packed spectrum; src may be dst.
    void Inverse(const double* src, double* dst) noexcept;
    void InverseInPlace(double* data) noexcept { Inverse(data, data); }

    /// Sets the size to count (a power of two), copies sourceCount values of source into destination
    /// (zero-padded to count; the two may be the same array) and replaces them by the causal
    /// linear-phase response with the same magnitude, centred on count / 2.
    void MakeLinearPhase(const double* source, int32_t sourceCount, double* destination, int32_t count);

private:
    /// Storage on 64-byte boundaries (copies too), so that the kernels' vectors never straddle two
    /// cache lines.
    template <class T> struct LineAllocator
    {
        using value_type = T;
        LineAllocator() = default;
        template <class U> LineAllocator(const LineAllocator<U>&) noexcept {}
        T* allocate(size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(64))); }
        void deallocate(T* values, size_t) noexcept { ::operator delete(values, std::align_val_t(64)); }
        friend bool operator==(const LineAllocator&, const LineAllocator&) noexcept { return true; }
    };
    using Values = std::vector<double, LineAllocator<double>>;

    /// The transforms of m = N / 2 pairs beyond the small kernels, through the work buffer: apart
    /// from Forward and Inverse, so that the small sizes' calls save no registers for them.
    [[gnu::noinline]] void ForwardThroughWork(const double* src, double* dst, int32_t m) noexcept;
    [[gnu::noinline]] void InverseThroughWork(const double* src, double* dst, int32_t m) noexcept;
    void ForwardComplex(const double* pairs, double* re, double* im) const noexcept;
    /// The stage twiddles of the forward complex transform, cos and -sin, as its kernel reads them.
    const double* StageCos() const noexcept;
    const double* StageSin() const noexcept;

    int32_t m_size = 0;
    int32_t m_order = 0;
    bool m_divideInverse = true;
    double m_builtScale = 1.0; // what the inverse multiplies by: 1 / N when built dividing, else 1
    double m_inverseScale = 1.0;
    std::vector<double> m_cos; // cos(2πk/N), k < N/2
    std::vector<double> m_sin; // sin(2πk/N), k < N/2
    std::vector<double> m_mirrorCos; // cos(2π(N/2 - i)/N) at i, 1 <= i < N/2
    std::vector<double> m_mirrorSin; // sin(2π(N/2 - i)/N) at i
    // Per stage of the forward complex transform (from StageCos and StageSin).
    Values m_passCos;
    Values m_passSin;
    // The same for the inverse, each run of four from the stage of h = 4 on in the order 0, 2, 1, 3.
    Values m_inversePassCos;
    Values m_inversePassSin;
    std::vector<int32_t> m_reverse;     // bit reversal of the half-size complex transform
    Values m_work;                      // the complex transform's values and the inverse's pairs (from 64 pairs on)
};
