// ZeChannelModes: the table of the thirteen channel modes (names, short names, help, icons, counts).
#pragma once

#include <cstdint>

/// One channel mode as the menus, the toolbar button and the channel resolution see it. The name a
/// state stores for the mode is its entry of kChannelModeNames (plugin/parameters/kinds/ZeNamedChoices.h),
/// which says "Mono" and "Stereo" where these names say "Mid" and "Side". The texts are literals;
/// the table is constant and may be read from any thread.
struct ZeChannelModeInfo
{
    static constexpr int32_t kCount = 13;

    const char* name;        ///< the menu caption ("Mid + Side")
    const char* shortName;   ///< the toolbar button's caption ("M+S")
    const char* description; ///< the menu item's help text
    const char* icon;        ///< the standard icon name of the menu item
    int32_t processedChannels;
    int32_t channelCount;
    bool midSide; ///< the meters show mid and side instead of left and right
};

/// The row of the mode, clamped into 0..12.
const ZeChannelModeInfo& ZeGetChannelModeInfo(int32_t mode) noexcept;

/// A hosted plug-in's mode 11 processes all channels its host gives it: caption, help text and
/// icon of that entry.
inline constexpr const char* kZeAllChannelsCaption = "All";
inline constexpr const char* kZeAllChannelsHelp = "Process all available channels.";
inline constexpr const char* kZeAllChannelsIcon = "morphing";
