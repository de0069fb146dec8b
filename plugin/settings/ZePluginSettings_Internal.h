// Small text helpers and limits shared by the settings sources of the plug-in.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <initializer_list>

namespace ze::detail
{
/// The largest settings file read (configuration files, default settings, a settings file the
/// user picks, the report register): far above any the plug-in writes, so that a damaged or hostile
/// one is refused at once instead of being read for seconds.
inline constexpr int64_t kMaxSettingsFileBytes = int64_t{64} << 20;

/// The texts one after another.
inline ZeString JoinTexts(std::initializer_list<ZeString> parts)
{
    ZeString text;
    for (const ZeString& part : parts)
        text.Append(part);
    return text;
}

/// The text with its ASCII letters a to z in upper case.
inline ZeString UpperAscii(const ZeString& text)
{
    ZeString upper;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        upper.AppendChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
    }
    return upper;
}
} // namespace ze::detail
