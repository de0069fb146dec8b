// Shared internals of the hosting plug-ins' editors: the rename question and the caption option.
#pragma once

#include <cstdint>

class ZeControl;

namespace ze::detail
{
/// The question before a module is renamed, over owner (the hosts' editors); true on Yes
/// (hosting/editors/ZeModuleListPanel.cpp).
bool ConfirmModuleRename(ZeControl* owner);

/// The content option that shows a text as a caption (tabs and caption buttons of the editors).
inline constexpr uint8_t kCaptionContentOption = 24;
} // namespace ze::detail
