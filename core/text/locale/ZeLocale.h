// ZeLocale: the fixed tables of language and country codes that name translations and locales.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// A language and a country, each an index into the framework's fixed tables: 142 languages
/// (0 Default and 1 C, both with the code of two spaces, then by English name, Nynorsk last) with
/// their ISO 639-1 codes, and 241 ISO 3166-1 country codes (0 is two spaces: any country).
/// Indexes passed in must lie inside the tables. A plain value; the tables are constant, any thread.
struct ZeLocale
{
    static constexpr int32_t kLanguageCount = 142;
    static constexpr int32_t kCountryCount = 241;

    int32_t language = 0;
    int32_t country = 0;

    /// The English name of a language ("Deutsch" for 42).
    static ZeString GetLanguageName(int32_t language);
    /// The two-character code of a language, lower case ("de").
    static ZeString GetLanguageCode(int32_t language);
    /// The code packed as first character x 256 + second.
    static int32_t GetLanguageCodeValue(int32_t language) noexcept;
    /// The first language whose code equals the two characters exactly (case-sensitive); 0 when none.
    static int32_t FindLanguage(const ZeString& code) noexcept;
    /// FindLanguage for a packed code (high byte first character).
    static int32_t FindLanguageByCodeValue(uint16_t value) noexcept;
    /// The two-character code of a country, upper case ("US").
    static ZeString GetCountryCode(int32_t country);
    /// The first country whose code equals the two characters exactly; 0 when none.
    static int32_t FindCountry(const ZeString& code) noexcept;
    /// Language code, "_", country code, for example "en_US".
    ZeString GetLocaleName() const;
};
