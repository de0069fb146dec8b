// ZePresetListItem and ZePresetListControl: rows bound to preset elements, and the end of their drags.
#include "dialogs/presets/ZePresetListControl.h"

#include "dialogs/presets/ZePresetBrowser.h"

ZePresetListItem::ZePresetListItem(const ZeContentPtr& shown, ZeXMLElement* preset)
    : element(preset)
{
    content = shown;
}

ZePresetListItem::~ZePresetListItem() = default;

ZePresetListControl::ZePresetListControl(ZeControl* parent, const ZeString& id, ZePresetBrowser* owner)
    : ZeListControl(parent, id)
    , browser(owner)
{
    SetModel(new ZeListBoxModel(true), true);
    dragType = ZeString("preset");
    listFlags = static_cast<uint8_t>(listFlags | kItemDraggable);
}

ZePresetListControl::~ZePresetListControl() = default;

ZePresetListItem* ZePresetListControl::GetPresetItem(int32_t index) const
{
    return static_cast<ZePresetListItem*>(GetItem(index));
}

ZeXMLElement* ZePresetListControl::GetPresetElement(int32_t index) const
{
    const ZePresetListItem* item = GetPresetItem(index);
    return item ? item->element : nullptr;
}

int32_t ZePresetListControl::FindRowOfElement(const ZeXMLElement* element) const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (GetPresetElement(i) == element)
            return i;
    return -1;
}

bool ZePresetListControl::OnItemDoubleClicked(int32_t index)
{
    ZeListControl::OnItemDoubleClicked(index);
    if (browser)
        browser->LoadSelectedPreset();
    return true;
}

void ZePresetListControl::DragFinished(ZeControl* target, const ZeString& text, ZePoint point, bool accepted)
{
    ZeListControl::DragFinished(target, text, point, accepted);
    if (browser)
        browser->ReselectFolder();
}
