// Texts and captions of the multiband editor windows, shared by their sources.
#pragma once

#include "core/text/ZeString.h"
#include "drawing/ZeContent.h"

#include <cstdint>

namespace ze::detail::multiband
{
inline ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

/// A caption of the windows' text size, with the standard icon when one is given.
inline ZeContentPtr Caption(const char* text, int32_t icon = -1)
{
    ZeContentPtr content(Text(text), 24);
    if (icon >= 0)
        content.Edit().SetIcon(icon);
    return content;
}
} // namespace ze::detail::multiband
