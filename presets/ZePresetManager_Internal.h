// Helpers shared by the preset manager's source files.
#pragma once

#include "core/text/ZeString.h"

class ZeXMLElement;

namespace ze::detail
{
/// Out becomes the tree stored (deflated) in a compressed preset's value. Throws the reader's
/// errors (code 256) for damaged bytes.
void LoadPresetBuffer(const ZeXMLElement& preset, ZeXMLElement& out);
/// True when the preset has "compressed".
bool IsPresetCompressed(const ZeXMLElement& preset) noexcept;
/// True for a "preset" element, "Directory" element (names ignoring case).
bool IsPresetElement(const ZeXMLElement& element) noexcept;
bool IsFolderElement(const ZeXMLElement& element) noexcept;
} // namespace ze::detail
