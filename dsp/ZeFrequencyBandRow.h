// ZeFrequencyBandRow: one row of the multi-row graph view (a named frequency band with colour and
// place), with its storage.
#pragma once

#include "core/ZeColor.h"
#include "core/text/ZeString.h"

#include <cstdint>

struct ZeStoreContext;

/// A frequency band shown in a row of a graph view: minimum and maximum as log10 of the frequency in
/// Hz (1.30103, 20 Hz, to 4.30103, 20 kHz), colour, row index and height in rows, and four item flags
/// (first, enabled, third, fourth). A new row is "Undefined", 440 Hz to 440 Hz, red at alpha 100,
/// row 0, height 1, flags set, set, set, clear. Store saves or loads "Min" and "Max" (sub-items with
/// "value"), "Color", "Enabled", "Row", "Height" and "Name"; a load keeps what the element lacks
/// and clamps the frequencies to their range. Store throws the element's errors.
class ZeFrequencyBandRow
{
public:
    static constexpr double kMinimumLog = 1.3010299956639813;
    static constexpr double kMaximumLog = 4.301029995663981;
    static constexpr double kDefaultLog = 2.6434526764861874;

    ZeString name = ZeString("Undefined");
    double minimum = kDefaultLog;
    double maximum = kDefaultLog;
    ZeColor color = ZeColor::FromRGBA(255, 0, 0, 100);
    int32_t row = 0;
    int32_t height = 1;
    uint8_t flags[4] = {1, 1, 1, 0};

    virtual ~ZeFrequencyBandRow() = default;

    bool IsEnabled() const noexcept { return flags[1] != 0; }
    void SetEnabled(bool enabled) noexcept { flags[1] = enabled ? 1 : 0; }
    void Store(ZeStoreContext& context);
};
