// Helpers of the fuzz targets that check what a reader loaded: a named check that aborts, the
// seed mode, and whether the stored tree form keeps a tree as it is.
#pragma once

#include "core/text/ZeString.h"
#include "io/xml/ZeXMLElement.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ze::detail
{
/// Aborts the run, naming the check, when the condition does not hold.
inline void FuzzCheck(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

/// The seed mode of a target's LLVMFuzzerInitialize: with ZE_FUZZ_WRITE_SEEDS=folder the target
/// writes its seed inputs there and ends.
inline void WriteFuzzSeedsWhenAsked(void (*writeSeeds)(const char* folder))
{
    if (const char* seeds = std::getenv("ZE_FUZZ_WRITE_SEEDS"))
    {
        writeSeeds(seeds);
        std::exit(0);
    }
}

/// Whether the stored form carries the text unchanged: it writes texts as UTF-8 (a lone surrogate
/// becomes '?') or as zero-terminated bytes.
inline bool TextFitsStoredForm(const ZeString& text)
{
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c == 0 || (c >= 0xDC00 && c <= 0xDFFF))
            return false;
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 >= text.Length() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

/// Whether the stored form keeps the tree as it is: attribute names are written one byte per
/// unit (a unit from 256 up comes back folded to 8 bits), names and texts as TextFitsStoredForm
/// says.
inline bool TreeFitsStoredForm(const ZeXMLElement& element)
{
    auto fits = [](const ZeVariant& value)
    { return value.GetType() != ZeVariantType::Text || TextFitsStoredForm(value.ToString()); };
    if (!TextFitsStoredForm(element.GetName()) || !fits(element.GetValue()))
        return false;
    for (const ZeXMLAttribute* a = element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
    {
        const ZeString name(a->GetName().Text());
        for (int32_t i = 0; i < name.Length(); ++i)
            if (name[i] == 0 || name[i] >= 256)
                return false;
        if (!fits(a->GetValue()))
            return false;
    }
    for (const ZeXMLElement* e = element.GetFirstSubItem(); e != nullptr; e = e->GetNext())
        if (!TreeFitsStoredForm(*e))
            return false;
    return true;
}
} // namespace ze::detail
