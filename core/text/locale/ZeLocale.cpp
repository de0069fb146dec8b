// The language and country tables of ZeLocale and the lookups over them.
#include "core/text/locale/ZeLocale.h"

#include "core/ZeAssert.h"

namespace
{
struct Language
{
    const char* name;
    const char* code;
};

// By index; the order and the texts are part of stored translations and must not change.
constexpr Language kLanguages[] = {
    {"Default", "  "},       {"C", "  "},
    {"Abkhazian", "ab"},     {"Afan", "om"},
    {"Afar", "aa"},          {"Afrikaans", "af"},
    {"Albanian", "sq"},      {"Amharic", "am"},
    {"Arabic", "ar"},        {"Armenian", "hy"},
    {"Assamese", "as"},      {"Aymara", "ay"},
    {"Azerbaijani", "az"},   {"Bashkir", "ba"},
    {"Basque", "eu"},        {"Bengali", "bn"},
    {"Bhutani", "dz"},       {"Bihari", "bh"},
    {"Bislama", "bi"},       {"Breton", "br"},
    {"Bulgarian", "bg"},     {"Burmese", "my"},
    {"Byelorussian", "be"},  {"Cambodian", "km"},
    {"Catalan", "ca"},       {"Chinese", "zh"},
    {"Corsican", "co"},      {"Croatian", "hr"},
    {"Cesky", "cs"},         {"Danish", "da"},
    {"Dutch", "nl"},         {"English", "en"},
    {"Esperanto", "eo"},     {"Estonian", "et"},
    {"Faroese", "fo"},       {"Fiji", "fj"},
    {"Finnish", "fi"},       {"French", "fr"},
    {"Frisian", "fy"},       {"Gaelic", "gd"},
    {"Galician", "gl"},      {"Georgian", "ka"},
    {"Deutsch", "de"},       {"Greek", "el"},
    {"Greenlandic", "kl"},   {"Guarani", "gn"},
    {"Gujarati", "gu"},      {"Hausa", "ha"},
    {"Hebrew", "he"},        {"Hindi", "hi"},
    {"Hungarian", "hu"},     {"Icelandic", "is"},
    {"Indonesian", "id"},    {"Interlingua", "ia"},
    {"Interlingue", "ie"},   {"Inuktitut", "iu"},
    {"Inupiak", "ik"},       {"Irish", "ga"},
    {"Italiano", "it"},      {"Japanese", "ja"},
    {"Javanese", "jv"},      {"Kannada", "kn"},
    {"Kashmiri", "ks"},      {"Kazakh", "kk"},
    {"Kinyarwanda", "rw"},   {"Kirghiz", "ky"},
    {"Korean", "ko"},        {"Kurdish", "ku"},
    {"Kurundi", "rn"},       {"Laothian", "lo"},
    {"Latin", "la"},         {"Latvian", "lv"},
    {"Lingala", "ln"},       {"Lithuanian", "lt"},
    {"Macedonian", "mk"},    {"Malagasy", "mg"},
    {"Malay", "ms"},         {"Malayalam", "ml"},
    {"Maltese", "mt"},       {"Maori", "mi"},
    {"Marathi", "mr"},       {"Moldavian", "mo"},
    {"Mongolian", "mn"},     {"Nauru", "na"},
    {"Nepali", "ne"},        {"Norwegian", "no"},
    {"Occitan", "oc"},       {"Oriya", "or"},
    {"Pashto", "ps"},        {"Persian", "fa"},
    {"Polish", "pl"},        {"Portuguese", "pt"},
    {"Punjabi", "pa"},       {"Quechua", "qu"},
    {"RhaetoRomance", "rm"}, {"Romanian", "ro"},
    {"Russian", "ru"},       {"Samoan", "sm"},
    {"Sangho", "sg"},        {"Sanskrit", "sa"},
    {"Serbian", "sr"},       {"SerboCroatian", "sh"},
    {"Sesotho", "st"},       {"Setswana", "tn"},
    {"Shona", "sn"},         {"Sindhi", "sd"},
    {"Singhalese", "si"},    {"Siswati", "ss"},
    {"Slovensky", "sk"},     {"Slovenian", "sl"},
    {"Somali", "so"},        {"Spanish", "es"},
    {"Sundanese", "su"},     {"Swahili", "sw"},
    {"Swedish", "sv"},       {"Tagalog", "tl"},
    {"Tajik", "tg"},         {"Tamil", "ta"},
    {"Tatar", "tt"},         {"Telugu", "te"},
    {"Thai", "th"},          {"Tibetan", "bo"},
    {"Tigrinya", "ti"},      {"Tonga", "to"},
    {"Tsonga", "ts"},        {"Turkish", "tr"},
    {"Turkmen", "tk"},       {"Twi", "tw"},
    {"Uigur", "ug"},         {"Ukrainian", "uk"},
    {"Urdu", "ur"},          {"Uzbek", "uz"},
    {"Vietnamese", "vi"},    {"Volapuk", "vo"},
    {"Welsh", "cy"},         {"Wolof", "wo"},
    {"Xhosa", "xh"},         {"Yiddish", "yi"},
    {"Yoruba", "yo"},        {"Zhuang", "za"},
    {"Zulu", "zu"},          {"Nynorsk", "nn"},
};
static_assert(sizeof(kLanguages) / sizeof(kLanguages[0]) == ZeLocale::kLanguageCount);

// By index, in the order of the English country names; index 0 is any country.
constexpr const char* kCountries[] = {
    "  ", "AF", "AL", "DZ", "AS", "AD", "AO", "AI", "AQ", "AG", "AR", "AM", "AW", "AU", "AT", "AZ", "BS", "BH", "BD",
    "BB", "BY", "BE", "BZ", "BJ", "BM", "BT", "BO", "BA", "BW", "BV", "BR", "IO", "BN", "BG", "BF", "BI", "KH", "CM",
    "CA", "CV", "KY", "CF", "TD", "CL", "CN", "CX", "CC", "CO", "KM", "CD", "CG", "CK", "CR", "CI", "HR", "CU", "CY",
    "CZ", "DK", "DJ", "DM", "DO", "TL", "EC", "EG", "SV", "GQ", "ER", "EE", "ET", "FK", "FO", "FJ", "FI", "FR", "FX",
    "GF", "PF", "TF", "GA", "GM", "GE", "DE", "GH", "GI", "GR", "GL", "GD", "GP", "GU", "GT", "GN", "GW", "GY", "HT",
    "HM", "HN", "HK", "HU", "IS", "IN", "ID", "IR", "IQ", "IE", "IL", "IT", "JM", "JP", "JO", "KZ", "KE", "KI", "KP",
    "KR", "KW", "KG", "LA", "LV", "LB", "LS", "LR", "LY", "LI", "LT", "LU", "MO", "MK", "MG", "MW", "MY", "MV", "ML",
    "MT", "MH", "MQ", "MR", "MU", "YT", "MX", "FM", "MD", "MC", "MN", "MS", "MA", "MZ", "MM", "NA", "NR", "NP", "NL",
    "AN", "NC", "NZ", "NI", "NE", "NG", "NU", "NF", "MP", "NO", "OM", "PK", "PW", "PS", "PA", "PG", "PY", "PE", "PH",
    "PN", "PL", "PT", "PR", "QA", "RE", "RO", "RU", "RW", "KN", "LC", "VC", "WS", "SM", "ST", "SA", "SN", "SC", "SL",
    "SG", "SK", "SI", "SB", "SO", "ZA", "GS", "ES", "LK", "SH", "PM", "SD", "SR", "SJ", "SZ", "SE", "CH", "SY", "TW",
    "TJ", "TZ", "TH", "TG", "TK", "TO", "TT", "TN", "TR", "TM", "TC", "TV", "UG", "UA", "AE", "GB", "US", "UM", "UY",
    "UZ", "VU", "VA", "VE", "VN", "VG", "VI", "WF", "EH", "YE", "YU", "ZM", "ZW",
};
static_assert(sizeof(kCountries) / sizeof(kCountries[0]) == ZeLocale::kCountryCount);

// The index of the first row whose code equals the two characters a and b; 0 when none.
template <size_t Count, class Code> int32_t FindCode(char16_t a, char16_t b, Code codeOf) noexcept
{
    for (size_t i = 0; i < Count; ++i)
    {
        const char* code = codeOf(i);
        if (static_cast<unsigned char>(code[0]) == a && static_cast<unsigned char>(code[1]) == b)
            return static_cast<int32_t>(i);
    }
    return 0;
}
} // namespace

ZeString ZeLocale::GetLanguageName(int32_t language)
{
    ZE_ASSERT(language >= 0 && language < kLanguageCount && "language index inside the table");
    return ZeString::Borrow(kLanguages[language].name);
}

ZeString ZeLocale::GetLanguageCode(int32_t language)
{
    ZE_ASSERT(language >= 0 && language < kLanguageCount && "language index inside the table");
    return ZeString::Borrow(kLanguages[language].code);
}

int32_t ZeLocale::GetLanguageCodeValue(int32_t language) noexcept
{
    ZE_ASSERT(language >= 0 && language < kLanguageCount && "language index inside the table");
    const char* code = kLanguages[language].code;
    return static_cast<unsigned char>(code[0]) * 256 + static_cast<unsigned char>(code[1]);
}

int32_t ZeLocale::FindLanguage(const ZeString& code) noexcept
{
    if (code.Length() != 2)
        return 0;
    return FindCode<kLanguageCount>(code[0], code[1], [](size_t i) { return kLanguages[i].code; });
}

int32_t ZeLocale::FindLanguageByCodeValue(uint16_t value) noexcept
{
    return FindCode<kLanguageCount>(static_cast<char16_t>(value >> 8), static_cast<char16_t>(value & 0xFF),
                                    [](size_t i) { return kLanguages[i].code; });
}

ZeString ZeLocale::GetCountryCode(int32_t country)
{
    ZE_ASSERT(country >= 0 && country < kCountryCount && "country index inside the table");
    return ZeString::Borrow(kCountries[country]);
}

int32_t ZeLocale::FindCountry(const ZeString& code) noexcept
{
    if (code.Length() != 2)
        return 0;
    return FindCode<kCountryCount>(code[0], code[1], [](size_t i) { return kCountries[i]; });
}

ZeString ZeLocale::GetLocaleName() const
{
    ZeString name = GetLanguageCode(language);
    name.AppendChar(u'_');
    name.Append(GetCountryCode(country));
    return name;
}
