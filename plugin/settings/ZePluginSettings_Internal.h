// Small text helpers shared by the settings sources of the plug-in.
#pragma once

#include "core/text/ZeString.h"

#include <initializer_list>

namespace ze::detail
{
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
