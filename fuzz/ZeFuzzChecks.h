// Helpers of the fuzz targets that check what a reader loaded: a named check that aborts, the
// seed mode, and whether the stored tree form keeps a tree's attribute names.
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

/// Whether the stored form keeps every attribute name of the tree: it writes one byte per unit,
/// so a name with a unit from 256 up comes back folded to 8 bits.
inline bool AttributeNamesFitStoredForm(const ZeXMLElement& element)
{
    for (const ZeXMLAttribute* a = element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
    {
        const ZeString name(a->GetName().Text());
        for (int32_t i = 0; i < name.Length(); ++i)
            if (name[i] >= 256)
                return false;
    }
    for (const ZeXMLElement* e = element.GetFirstSubItem(); e != nullptr; e = e->GetNext())
        if (!AttributeNamesFitStoredForm(*e))
            return false;
    return true;
}
} // namespace ze::detail
