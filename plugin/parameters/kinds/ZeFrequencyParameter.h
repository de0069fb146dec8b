// ZeFrequencyParameter: a 20 Hz .. 20 kHz parameter on a logarithmic scale with an "Off" end,
// stored as the base-10 logarithm of the frequency.
#pragma once

#include "plugin/parameters/ZeParameter.h"

/// Which end of the range reads "Off".
enum class ZeOffEnd : int32_t
{
    Maximum,
    Minimum,
};

/// A frequency parameter of the modulators: filter frequencies that can be switched off at one end.
/// The value lives in the parameter; the stored attribute holds log10 of it, so that old and new
/// records agree however the range was shown. Threads: as every parameter (see ZeParameter).
class ZeFrequencyParameter : public ZeDoubleParameter
{
public:
    static constexpr double kMinimum = 20.0;
    static constexpr double kMaximum = 20000.0;

    /// Range 20 .. 20000 Hz; the value and default start at the "Off" end.
    explicit ZeFrequencyParameter(ZeOffEnd offEnd = ZeOffEnd::Maximum);

    /// log10 of x.
    double ToStored(double x) const override;
    /// 10^y, snapped to the minimum or maximum when within 1e-4 of it (so that a round trip through
    /// the logarithm restores the ends exactly).
    double FromStored(double y) const override;

    /// Saves log10 of the value under the reference text when forced or when it differs from the
    /// default by 1e-10 or more; loads it back (the default when missing), clamped into the range.
    void Store(ZeStoreContext& context, bool force) override;
    /// The same under a given key with a given default (saving writes nothing at the default).
    void StoreAttribute_Frequency(ZeStoreContext& context, const ZeString& key, double defaultValue)
    {
        StoreValue(context, key, defaultValue);
    }

    /// Sets the default and makes it the value, then names the parameter (the range stays).
    void SetupDefault_Frequency(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                const ZeString& help, double defaultValue);
    /// StoreAttribute_Frequency with the parameter's default.
    void StoreNamed_Frequency(ZeStoreContext& context, const ZeString& name)
    {
        StoreAttribute_Frequency(context, name, GetDefault());
    }
};
