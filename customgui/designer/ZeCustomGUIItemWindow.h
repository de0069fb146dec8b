// ZeCustomGUIItemWindow: the designer's settings window of one custom GUI item.
#pragma once

#include "gui/ZeControl.h"

#include <memory>

class ZeCustomGUI;
class ZeCustomGUIItem;
class ZePresetManager;
struct ZeCustomGUIItemEventArgs;

/// The item settings window "CustomGUIDesigner_ItemSettings", titled with the item's type name: the
/// item builds its settings panel, flag switches and editor into it (in that order), and the caption
/// holds "To all" (the whole item), "Invert" and the item presets ("CustomGUIDesigner_" + the type
/// name, shared by every item of the type; the item's "Preset" record names the current one) with
/// "Copy" and "Paste". Every change of the item repaints the window and re-lays out the designer.
///
/// The designer (the project) and the item are borrowed: the designer owns both the item and this
/// window and destroys the window before the item. ownerWindow is the designer's window (may be
/// null). Not modal; GUI thread.
class ZeCustomGUIItemWindow : public ZeControl
{
public:
    ZeCustomGUIItemWindow(ZeCustomGUI& designer, ZeCustomGUIItem& item, ZeControl* ownerWindow);
    /// The item forgets its controls of this window first.
    ~ZeCustomGUIItemWindow() override;

    /// The item changed (or a preset was loaded): this window repaints when it is the designer's
    /// open one, then the designer re-lays out at full size.
    void OnItemChanged();
    /// The item's name was edited: the caption shows the type name again and the item's AfterEdit runs.
    void OnItemEdited();
    /// "Invert": the item's colours are inverted, then as OnItemChanged.
    void OnInvert();

    ZeCustomGUI& GetDesigner() const noexcept { return m_designer; }
    ZeCustomGUIItem& GetItem() const noexcept { return m_item; }
    ZePresetManager& GetPresets() const noexcept { return *m_presets; }

private:
    static constexpr int32_t kMinimalWidth = 520;
    ZeCustomGUI& m_designer;
    ZeCustomGUIItem& m_item;
    std::unique_ptr<ZePresetManager> m_presets;
};
