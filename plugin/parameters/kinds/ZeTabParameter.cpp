/*
 * Keeps the selected page of a tab and carries it to and from the stored state. Setup puts the
 * marker into a known state on the first page. Afterwards two storing routes share SelectedTab:
 * one builds its own key and applies the storing flags, the other uses the caller's key.
 */
#include "plugin/parameters/kinds/ZeTabParameter.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"

void ZeTabParameter::Setup(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                           const ZeString& help, int32_t font)
{
    Initialize(owner, name, shortName, help);
    // Bits outside the six named ones survive. Starting from 0x05, both cleared bits go and the
    // result is 0x3A.
    TabFlags = static_cast<uint8_t>((TabFlags & ~(kOverlay | kNewSet)) | kPageHelpToParent | kFitAllButtons |
                                    kSetOption5 | kRandomButtons);
    TabFont = font;
    SelectedTab = 0;
    SetFlag(ZeParameterFlag::SmartRandomGroup, true);
}

void ZeTabParameter::Store(ZeStoreContext& context, bool force)
{
    if (!HasFlag(ZeParameterFlag::Stored) || context.element == nullptr)
        return;
    if (!HasFlag(ZeParameterFlag::AlwaysStored) && context.element->GetRootFlag() != 0)
        return;
    if (m_shortName.IsEmpty() || m_shortName == "~")
        return;
    ZeString key = GetReferenceText(context.IsSaving() || context.HasCompactNames());
    key.Append(ZeString("Tab"));
    const ZeHashedString hashedKey(key);
    if (context.IsSaving())
    {
        if (force || SelectedTab > 0)
            context.element->SetAttribute(hashedKey, ZeVariant(SelectedTab));
        return;
    }
    // GetAttribute takes no key, so it must directly follow the HasAttribute call that found the
    // entry.
    SelectedTab = context.element->HasAttribute(hashedKey) ? context.element->GetAttribute().ToInt() : 0;
}

void ZeTabParameter::StoreSelection(ZeStoreContext& context, const ZeString& key)
{
    StoreAttribute_Int(context, key, SelectedTab, 0);
}

void ZeTabParameter::StoreSelectionByName(ZeStoreContext& context)
{
    StoreSelection(context, m_shortName.IsEmpty() ? m_name : m_shortName);
}
