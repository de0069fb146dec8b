// ZeChannelModes: the table of the thirteen channel modes.
#include "plugin/core/channels/ZeChannelModes.h"

#include <algorithm>

namespace
{
// Describes each channel mode in one constant row, which the lookup below finds by using the mode
// number as the index. The order of the rows is therefore part of their meaning: a row inserted in
// the middle would shift the modes after it. The two numbers are the processed channels and the
// channel count, so "Left" processes 1 of 2 while "Surround", row 11, has 8 for both.
constexpr ZeChannelModeInfo kModes[ZeChannelModeInfo::kCount] = {
    {"Left + Right", "L+R", "Default setting for stereo (or mono) processing.", "sound", 2, 2, false},
    {"Left", "L", "Processes the left channel only.", "leftthin", 1, 2, false},
    {"Right", "R", "Processes the right channel only.", "rightthin", 1, 2, false},
    {"Mid", "M", "Processes the mid content.", "upthin", 1, 2, true},
    {"Side", "S", "Processes the side content.", "upthin", 1, 2, true},
    {"Mid + Side", "M+S", "Processes the mid & side channels.", "upthin", 2, 2, true},
    {"Left + Right (neg)", "L+R-", "Processes both channels, but inverts the right one.", "invertphase", 2, 2, false},
    {"Left & zero Right", "L (R0)", "Processes the left channel, silences the right channel.", "mute", 1, 2, false},
    {"Right & zero Left", "R (L0)", "Processes the right channel, silences the left channel.", "mute", 1, 2, false},
    {"Mid & zero Side", "M (S0)", "Processes the mid channel, silences the side channel.", "mute", 1, 2, true},
    {"Side & zero Mid", "S (M0)", "Processes the side channel, silences the mid channel.", "mute", 1, 2, true},
    {"Surround", "7.1", "Surround processing of up to 8 channels.", "morphing", 8, 8, false},
    {"Ambisonics", "Amb", "Ambisonics processing of up to 64 channels.", "morphing", 64, 64, false},
};
} // namespace

const ZeChannelModeInfo& ZeGetChannelModeInfo(int32_t mode) noexcept
{
    // Clamping keeps the index inside the table: -1 gives "Left + Right" and 20 gives
    // "Ambisonics".
    return kModes[std::clamp(mode, 0, ZeChannelModeInfo::kCount - 1)];
}
