// ZeLanguageCodes: the framework's numbered languages, their two-letter codes and English names.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// The languages the framework numbers: 142 entries; 0 ("Default") and 1 ("C") have two blanks as
/// their code (no language); English is 31. Static tables; any thread.
class ZeLanguageCodes
{
public:
    static constexpr int32_t kCount = 142;
    static constexpr int32_t kEnglish = 31;
    /// The English names, by index (layout files and choices name a language by them).
    static const char* const kNames[kCount];

    ZeLanguageCodes() = delete;

    /// The two-letter code of a language, "  " for 0 and 1; null outside 0..141.
    static const char* GetCode(int32_t index) noexcept;
    /// The English name of a language; null outside 0..141.
    static const char* GetName(int32_t index) noexcept;
    /// The index whose code equals the text exactly (two characters), or -1.
    static int32_t FindCode(const ZeString& code) noexcept;
};
