// Shared internals of the signal generator sources: the generators' pool of 8192-point FFTs.
#pragma once

#include "core/text/ZeString.h"
#include "dsp/spectral/ZeFFT.h"

#include <cstdint>

class ZeHashedString;
class ZePooledBuffer;
class ZeXMLElement;
class ZePresetManager;
struct ZeStoreContext;

namespace ze::detail
{

/// Takes one 8192-point real FFT (dividing its inverse by N) from the generators' shared pool for a
/// scope and gives it back afterwards. Any thread; the pool is guarded by one global lock.
class GeneratorFFT
{
public:
    GeneratorFFT();
    ~GeneratorFFT();
    GeneratorFFT(const GeneratorFFT&) = delete;
    GeneratorFFT& operator=(const GeneratorFFT&) = delete;

    ZeFFT& Get() noexcept { return *m_fft; }
    /// Inverse transform in place, multiplied by the inverse scale when it differs from 1.
    void Inverse(float* data);

private:
    ZeFFT* m_fft;
};

/// A scratch block of floats from the framework's buffer pool for a scope (contents uninitialised).
class PooledFloats
{
public:
    explicit PooledFloats(int32_t count);
    ~PooledFloats();
    PooledFloats(const PooledFloats&) = delete;
    PooledFloats& operator=(const PooledFloats&) = delete;
    float* Data() const noexcept { return m_data; }

private:
    ZePooledBuffer* m_buffer;
    float* m_data;
};

/// Attribute helpers of the stored forms: saving writes a value only when it differs from its default
/// (doubles by 1e-10 or more); loading reads the attribute, or gives the default when it is missing.
void StoreDouble(ZeXMLElement& e, bool saving, const char* key, double& value, double defaultValue);
void StoreBool(ZeXMLElement& e, bool saving, const char* key, bool& value, bool defaultValue);
void StoreInt(ZeXMLElement& e, bool saving, const char* key, int32_t& value, int32_t defaultValue);
/// The manager's current preset as "CurrentPresetID" and "CurrentPresetName" (nothing for an empty id).
void StoreCurrentPreset(ZeStoreContext& context, ZePresetManager& presets);

/// The largest magnitude of count values.
float PeakOf(const float* values, int count) noexcept;

} // namespace ze::detail
