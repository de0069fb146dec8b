// ZeSurroundSettings: the stored surround and ambisonics settings of a plug-in.
#pragma once

#include <cstdint>
#include <vector>

struct ZeStoreContext;

/// Per-channel enable flags and output volumes, the ambisonics order and custom channel count.
/// The plug-in copies the enable flags into its working flags at every set-up, so that an edit
/// never changes the channel layout within a block. GUI thread.
class ZeSurroundSettings
{
public:
    /// The most channels an ambisonics layout takes (the seventh order, and the custom count's top).
    static constexpr int32_t kMaxAmbisonicsChannels = 64;

    /// Sizes both lists to the channel count, every channel enabled at volume 1.
    void Reset(int32_t channels);
    /// Loads or saves: only what differs from the defaults is written; a loaded order or custom
    /// count outside its range is brought to the nearest end.
    void Store(ZeStoreContext& context);
    /// The channel count of an ambisonics order: 4, 9, 16, 25, 36, 49, 64, and the custom count for 7.
    int32_t GetAmbisonicsChannels() const noexcept;

    std::vector<uint8_t> enabled;
    std::vector<double> volumes;
    int32_t ambisonicsOrder = 0;
    int32_t ambisonicsCustomChannels = 10;
};
