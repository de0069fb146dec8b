// Conversion between UTF-8 (file names, arguments, the environment) and UTF-16 (all texts inside).
#pragma once

#include <string>
#include <string_view>

/// UTF-8 and UTF-16 at the platform boundary. Malformed input never fails: each bad UTF-8
/// sequence and each unpaired surrogate becomes U+FFFD, so a name read from the system always
/// converts. Stateless; any thread.
class ZeUnicode
{
public:
    static std::u16string Utf8ToUtf16(std::string_view utf8);
    static std::string Utf16ToUtf8(std::u16string_view utf16);
};
