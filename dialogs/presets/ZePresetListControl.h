// ZePresetListItem and ZePresetListControl: the rows and the list of the preset browser.
#pragma once

#include "controls/lists/ZeListControl.h"
#include "controls/lists/ZeListModel.h"

#include <cstdint>
#include <memory>

class ZePresetBrowser;
class ZeXMLElement;

/// One row of the preset browser's list: the content it shows and the preset element it stands for
/// (not owned; the preset tree owns it). GUI thread.
class ZePresetListItem : public ZeContentItem
{
public:
    ZePresetListItem(const ZeContentPtr& shown, ZeXMLElement* preset);
    ~ZePresetListItem() override;

    ZeXMLElement* element = nullptr;
};

/// The preset list of the preset browser: a list control on an array model of its own whose rows
/// may be dragged out as drags of the type "preset". When such a drag ends the browser shows the
/// folder the list stands for again. The browser pointer is not owned. GUI thread.
class ZePresetListControl : public ZeListControl
{
public:
    ZePresetListControl(ZeControl* parent, const ZeString& id, ZePresetBrowser* browser);
    ~ZePresetListControl() override;

    /// The array model the list owns.
    ZeListBoxModel& GetPresetModel() const noexcept { return *static_cast<ZeListBoxModel*>(model); }
    /// The row's item, or null outside the list.
    ZePresetListItem* GetPresetItem(int32_t index) const;
    /// The element of the row, or null.
    ZeXMLElement* GetPresetElement(int32_t index) const;
    /// The row showing the element, or -1.
    int32_t FindRowOfElement(const ZeXMLElement* element) const;

    /// A double-click on a row loads its preset.
    bool OnItemDoubleClicked(int32_t index) override;
    void DragFinished(ZeControl* target, const ZeString& text, ZePoint point, bool accepted) override;
    /// As the list's own, with the widths of rows measured before (same text, same look, same fonts)
    /// taken from a cache: a search refills thousands of rows whose names do not change.
    void Actualise() override;

    ZePresetBrowser* browser = nullptr;

private:
    /// The widest row, as the list measures it for its columns.
    int32_t MeasureWidestRow();

    struct WidthCache;
    std::unique_ptr<WidthCache> m_widths;
};
