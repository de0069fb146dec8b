// ScrollbarSection: the style's scroll bars (background and locator, each normal and dark, and three
// sizes), written once upright and once turned for the horizontal bars.
#pragma once

#include "editor/TreeItem.h"

#include <cstdint>
#include <memory>

class ControlPainterSection;
class ZePresetManager;
class ZeValueBindingInt;

/// "Scrollbar": the control painters "Image", "Locator", "ImageDark" and "LocatorDark" (the locators
/// without geometry), the knobs "Arrow size" (16), "Minimal locator size" (8) and "Scrollbar size"
/// (12), all 0 to 64, and the presets "ZeVellumar_Scrollbar" ("zescrollbarpainter"). Save writes
/// "vscrollbar" and then "hscrollbar" (the painters' horizontal form); the key changes for the time
/// of the save, so the images of the two forms have their own resource ids. Its preview shows two
/// bars per state. GUI thread; Save passes the image export's ZeExceptions on.
class ScrollbarSection : public KeyedTreeItem
{
public:
    static constexpr int32_t kPainterCount = 4;
    enum Size : int32_t
    {
        ArrowSize,
        MinLocatorSize,
        ScrollbarSize,
        SizeCount
    };

    ScrollbarSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow);
    ~ScrollbarSection() override;

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    /// Reads the upright form ("v" + key) when there is one.
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;
    ZeRect PaintPreview(TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect) override;

    int32_t sizes[SizeCount] = {16, 8, 12};
    /// "image", "locator", "imagedark", "locatordark".
    ControlPainterSection* painters[kPainterCount] = {};
    std::unique_ptr<ZePresetManager> presets;

private:
    std::unique_ptr<ZeValueBindingInt> m_sizeBindings[SizeCount];
};
