// Helpers shared by the sources of ZeAudioPluginBase.
#pragma once

#include "core/ZeString.h"

#include <string>

namespace ze::detail
{
/// Host-parameter ids are 8-bit texts: the Latin-1 bytes of a text, and the text of such bytes.
std::string Narrow(const ZeString& text);
ZeString Widen(const std::string& text);
} // namespace ze::detail
