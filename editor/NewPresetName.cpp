// NewPresetName: the proposal, the name question and the stored form of a pictured preset.
#include "editor/NewPresetName.h"

#include "core/ZeVariant.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeEditDialog.h"
#include "editor/TreeItem.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

namespace
{
const ZeHashedString& NameKey()
{
    // Made once, on first use, and shared by writing and reading, so that both use the same
    // attribute.
    static const ZeHashedString s_key("name");
    return s_key;
}
} // namespace

ZeString ProposeNewPresetName(int32_t presetIndex)
{
    return ZeFormatter(ZeString("Preset {0}")).AddInteger(presetIndex);
}

bool AskNewPresetName(ZeControl* owner, int32_t presetIndex, bool noQuestion, ZeString& name)
{
    // The dialog edits this copy, so cancelling leaves the caller's name as it was.
    ZeString entered = ProposeNewPresetName(presetIndex);
    if (!noQuestion && !EditDialog(owner, ZeString("Enter name of the new preset"), entered))
        return false;
    name = entered;
    return true;
}

void StoreNamedPreset(TreeItem& section, ZeXMLElement& preset, const ZeString& name, ZeBitmap* picture)
{
    section.SaveTreeState(preset, nullptr);
    // Set after the tree state, so the preset's name has the last word on this attribute.
    preset.SetAttribute(NameKey(), ZeVariant(name));
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return;
    ZeMemoryStream tga;
    picture->SaveTGA(tga);
    // Without a usable picture this is not reached, and ReadNamedPreset then finds an empty
    // buffer.
    preset.SetBuffer(tga.GetData(), tga.GetSize(), false);
}

void ReadNamedPreset(const ZeXMLElement& preset, ZeString& name, ZeBitmap& picture)
{
    name = preset.GetAttributeString(NameKey(), ZeString());
    // Emptied first, so that a reused bitmap does not keep the previous preset's picture.
    picture.Clear();
    ZeMemoryStream tga;
    preset.GetBufferToStream(tga, false);
    if (tga.GetSize() == 0)
        return;
    // Filling the stream left its position at the end; decoding has to start at the first byte.
    tga.Seek(0, ZeSeekOrigin::Begin);
    picture.LoadTGA(tga, true);
}
