// ZeTextTransform: storing the five text transform keys and applying them to a text.
#include "templates/ZeTextTransform.h"

#include "io/xml/ZeXMLElement.h"

namespace
{
// Loading relies on GetAttribute() without a name reading the attribute that HasAttribute has just
// found, so the two calls must stay together in this order. A false flag writes nothing when
// saving.
void StoreFlag(ZeStoreContext& context, const char* key, bool& flag)
{
    const ZeHashedString name{ZeString::FromLatin1(key)};
    if (context.IsSaving())
    {
        if (flag)
            context.element->SetAttribute(name, ZeVariant(true));
    }
    else
        flag = context.element->HasAttribute(name) && context.element->GetAttribute().ToBool();
}
} // namespace

void ZeTextTransform::Store(ZeStoreContext& context)
{
    StoreFlag(context, "spaceisnewline", spaceIsNewLine);
    static const ZeHashedString kSpaceChars("spacechars");
    const ZeString oneSpace(" ");
    if (context.IsSaving())
    {
        if (!spaceChars.EqualsNoCase(oneSpace))
            context.element->SetAttribute(kSpaceChars, ZeVariant(spaceChars));
    }
    else
        spaceChars = context.element->HasAttribute(kSpaceChars) ? context.element->GetAttribute().ToString() : oneSpace;
    StoreFlag(context, "uppercase", upperCase);
    StoreFlag(context, "removeunits", removeUnits);
    StoreFlag(context, "removedecimals", removeDecimals);
}

ZeString ZeTextTransform::TransformText(const ZeString& text) const
{
    ZeString result = text;
    result.ReplaceAll(ZeString(" # "), ZeString(" "), true);
    result.ReplaceCharacter(u'^', ZeString("\n"));
    if (upperCase)
    {
        ZeString upper;
        for (int32_t i = 0; i < result.Length(); ++i)
        {
            const char16_t c = result[i];
            // Only ASCII letters change, 'a' (97) to 'A' (65); accented letters stay as they are.
            upper.AppendChar(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
        }
        result = upper;
    }
    // Runs after the upper casing, so a lower-case letter in spaceChars matches nothing when
    // upperCase is set.
    if (spaceIsNewLine)
        for (int32_t i = 0; i < spaceChars.Length(); ++i)
            result.ReplaceCharacter(spaceChars[i], ZeString("\n"));
    if (removeUnits)
        if (const int32_t space = result.FindChar(u' '); space >= 0)
            result.Truncate(space);
    if (removeDecimals)
        if (const int32_t dot = result.FindChar(u'.'); dot >= 0)
        {
            // The search starts at the dot, so earlier spaces do not count: in "Gain 1.5 dB" the
            // dot is at 6 and the space at 8, two characters go and "Gain 1 dB" remains. Without a
            // later space everything from the dot goes.
            const int32_t space = result.FindChar(u' ', dot);
            result.Delete(dot, (space >= 0 ? space : result.Length()) - dot);
        }
    return result;
}
