// The preset-object base: display names of preset elements and the naming of new presets.
#include "presets/ZePresetObject.h"

#include "io/xml/ZeXMLElement.h"

#include <atomic>

namespace
{
// Holds the one name dialog that all preset objects share, and uses it to name new presets. The
// pointer starts as null and is atomic, so it can be swapped while another thread reads it.
// ZeStoredPresetObject builds on the base naming and passes both saving and loading through Store.
std::atomic<ZePresetNameDialog> g_nameDialog{nullptr};
} // namespace

ZePresetNameDialog ZePresetObject::SetNameDialog(ZePresetNameDialog dialog) noexcept
{
    return g_nameDialog.exchange(dialog);
}

bool ZePresetObject::GetPresetName(ZeXMLElement& preset, ZeString& text, ZeControl*)
{
    const ZeXMLAttribute* name = preset.FindAttribute("name");
    if (!name)
        return false;
    text = name->GetValue().ToString();
    if (text.IsEmpty())
        text = ZeString("Unnamed preset");
    return true;
}

bool ZePresetObject::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                const ZeString& proposedName)
{
    if (alreadyNamed)
        return true;
    ZeString name = proposedName;
    if (name.IsEmpty())
    {
        name = ZeString("Preset ");
        // The index counts from zero, so index 0 proposes "Preset 1". The sum is made in 64 bits
        // so that the largest index can't overflow.
        name.Append(ZeString::FromInteger(int64_t(presetIndex) + 1));
    }
    ZeString note = preset.GetAttributeString("info", ZeString());
    // Read once, so a dialog installed meanwhile does not take over in the middle of the loop.
    const ZePresetNameDialog dialog = g_nameDialog.load();
    // The dialog comes again until the user confirms a name or cancels.
    for (;;)
    {
        // Name and note are edited in place, so a repeated dialog starts from the last entries.
        if (!dialog ||
            !dialog(parent, ZeString("Enter the name of the new preset"), name, ZeString("Information"), note))
            return false;
        if (!name.IsEmpty())
            break;
    }
    preset.SetAttribute("name", ZeVariant(name));
    preset.SetAttribute("info", ZeVariant(note));
    return true;
}

bool ZePresetObject::LoadPreset(ZeXMLElement&, ZeControl*)
{
    return false;
}

bool ZeStoredPresetObject::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                      const ZeString& proposedName)
{
    if (!ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    ZeStoreContext context;
    // This flag is what tells Store to write; LoadPreset leaves it unset.
    context.flags = ZeStoreContext::kSaving;
    context.element = &preset;
    Store(context);
    return true;
}

bool ZeStoredPresetObject::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    ZeStoreContext context;
    context.element = &preset;
    Store(context);
    return true;
}
