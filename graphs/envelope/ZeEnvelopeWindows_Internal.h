// Shared helpers of the envelope windows' graphs.
#pragma once

#include "core/ZeRect.h"
#include "core/text/ZeString.h"

#include <algorithm>
#include <cstdint>

class ZeControl;
class ZePanel;
class ZeSampleBuffer;

namespace ze::detail
{
/// The part of the rectangle inside the bounds (empty when they do not meet).
inline ZeRect ClipRect(const ZeRect& rect, const ZeRect& bounds) noexcept
{
    return ZeRect{std::max(rect.x1, bounds.x1), std::max(rect.y1, bounds.y1), std::min(rect.x2, bounds.x2),
                  std::min(rect.y2, bounds.y2)};
}

/// Asks for an audio file in the window "dialogId" and loads it into the sample as floats; a
/// ZeException is shown in the error box with the owner. A cancelled question leaves the sample as it
/// was. Answers whether a file was loaded (its path then in fileName).
bool LoadAnalysedSample(ZeControl* owner, ZeSampleBuffer& sample, const ZeString& title, const ZeString& dialogId,
                        ZeString& fileName);

/// A panel with a caption of the type and a help text, as the generator windows build them.
ZePanel* MakeCaptionedPanel(int32_t captionType, ZeControl* parent, const char* id, const char* caption,
                            const char* help);
} // namespace ze::detail
