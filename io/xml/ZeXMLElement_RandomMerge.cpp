// ZeXMLElement::RandomMerge: mixing two element trees at random, as the preset randomizer does.
#include "io/xml/ZeXMLElement.h"

#include "core/numeric/ZeGlobalRandom.h"

namespace
{
// Mixes a second element tree into this one by random draws, and empties the other's sub-item list
// on the way. Draw drops the low 16 bits of each generator step, and Coin and the choices in
// RandomMerge are all built on it. Sub-items are paired by name first, then unpaired ones and
// attributes are taken over by chance.
uint32_t Draw() noexcept
{
    return static_cast<uint32_t>(ZeGlobalRandom::Step() >> 16);
}

bool Coin() noexcept
{
    return (Draw() & 1) != 0;
}

bool SameName(const ZeXMLElement& a, const ZeXMLElement& b) noexcept
{
    return a.GetName().EqualsNoCase(b.GetName());
}
} // namespace

void ZeXMLElement::RandomMerge(ZeXMLElement& other, bool recursive)
{
    if (&other == this)
        return;
    if (Coin())
        SetValue(other.GetValue());
    for (ZeXMLElement* s = GetFirstSubItem(); s;)
    {
        ZeXMLElement* next = s->GetNext();
        ZeXMLElement* f = other.FindSubItem(s->GetName());
        if (!f)
        {
            s = next;
            continue;
        }
        // A value from 0 to 7. 0 leaves s alone, and a 2 without a same-named neighbour falls
        // through to the recursive merge.
        const uint32_t k = Draw() & 7;
        if (k == 1)
            s->Assign(*f);
        else if (k == 2 && next && SameName(*next, *s))
        {
            if (Coin())
                RemoveSubItem(s);
            else
            {
                // The copy goes to the end, where the walk meets it later.
                AddSubItem(f->GetName())->Assign(*f);
                next = s->GetNext();
            }
        }
        else if (k >= 2 && recursive)
            s->RandomMerge(*f, true);
        other.RemoveSubItem(f);
        s = next;
    }
    for (ZeXMLElement* f = other.GetFirstSubItem(); f; f = f->GetNext())
        if (Coin())
        {
            // Takes name, value and attributes; the sub-items of f are not carried over.
            ZeXMLElement* copy = AddSubItem(f->GetName());
            copy->SetValue(f->GetValue());
            for (const ZeXMLAttribute* a = f->GetFirstAttribute(); a; a = a->GetNext())
                copy->SetAttribute(a->GetName(), a->GetValue());
        }
    other.RemoveAllSubItems();
    for (const ZeXMLAttribute* a = other.GetFirstAttribute(); a; a = a->GetNext())
        if (Draw() % 3 == 0)
            SetAttribute(a->GetName(), a->GetValue());
}
