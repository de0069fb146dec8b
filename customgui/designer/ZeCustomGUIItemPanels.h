// The building blocks of the custom GUI item editors: the tab holder, the section panel, labelled
// value controls bound to item fields with their changes forwarded to the item, and image buttons.
#pragma once

#include "controls/panels/ZePanel.h"
#include "customgui/model/ZeCustomGUINames.h"

#include <cstdint>
#include <functional>

class ZeBitmap;
class ZeButton;
class ZeCaptionButton;
class ZeCheckBox;
class ZeColorSelectButton;
class ZeCustomGUIItem;
class ZeEdit;
class ZeLayout;
class ZePresetManager;
class ZeSwitcher;
class ZeTabSet;
class ZeTabSetHolder;
class ZeValueBinding;
class ZeValueButton;
struct ZeColor;
struct ZeCurrentPreset;

/// What a section panel of an item editor shows and binds. Texts are UTF-8 and must stay valid
/// while the section is built; the flags and the preset record belong to the item.
struct ZeCustomGUISection
{
    /// Control id of the panel.
    const char* id = "";
    const char* caption = "";
    /// STML help text of the panel (none when empty).
    const char* help = "";
    /// The panel's collapsed state (null: the panel keeps its own).
    bool* collapsed = nullptr;
    /// The section's show flag behind the "Enable" caption button (null: no such button).
    bool* enabled = nullptr;
    /// The panel presets: "CustomGUIDesigner_" + presetWord with the item's current-preset record
    /// (none when either is null).
    const char* presetWord = nullptr;
    ZeCurrentPreset* preset = nullptr;
    /// The settings group of the "To all" button (none for 0).
    int32_t toAllSection = 0;
    int32_t captionType = 1;
};

/// Builds the controls of one block of an item editor into a target control (a section panel, a
/// tab page or the window), each bound directly to a field of the item, labelled through
/// ZeControlBuilder::AddWithLabel (the target's last layout, a two-column grid when it has none), given its
/// STML help text and with its change forwarded to the item's change event, so that every edit
/// raises `changedEvent` at once. Buttons raise the change event themselves when they changed
/// something.
///
/// The builder is a short-lived helper on the stack; the controls belong to the target, the fields
/// to the item, which must outlive the controls. Ids, captions and help texts are UTF-8. GUI thread.
class ZeCustomGUIPanelBuilder
{
public:
    ZeCustomGUIPanelBuilder(ZeCustomGUIItem& item, ZeControl& target) noexcept
        : m_item(item)
        , m_target(&target)
    {
    }

    /// A section panel under parent, added to column (a new top row of parent when null): a
    /// captioned, collapsable panel with vertical layout ratio 0 and its help text, then its panel
    /// presets, its "To all" button and its "Enable" caption button (icon 47), which enables the
    /// panel's contents and raises the item's change event.
    static ZePanel* AddSection(ZeCustomGUIItem& item, ZeControl& parent, ZeLayout* column,
                               const ZeCustomGUISection& section);
    /// The tab holder of an item editor (the tab set holder of the generic editors): a caption-less
    /// panel under parent, added to column (a new top row of parent when null), with a tab set in
    /// its top row ("<name>Tab selector</name> switches between subsections.", horizontal ratio
    /// 100) and, over the rest, the pages panel (id + "Panel", caption hidden) whose overlay layout
    /// shows only the selected page. Switching tabs raises the holder's change event and, through
    /// it, the item's change event.
    static ZeTabSetHolder* AddTabHolder(ZeCustomGUIItem& item, ZeControl& parent, ZeLayout* column, const ZeString& id);
    /// A caption-less page named name (also its tab's caption) registered with the holder's tabs.
    static ZePanel* AddTabPage(ZeTabSetHolder& holder, const ZeString& name);
    /// Selects the tab whose index the item keeps in field (clamped to the tabs) and binds the
    /// selection to it, so that switching tabs writes the new index into the item. Call after the
    /// pages exist.
    static void BindTabSelection(ZeTabSetHolder& holder, int32_t& field);
    /// The item editors' "Enable" caption button bound to flag on panel: it enables the panel's
    /// contents now and at every change and raises the item's change event.
    static ZeCaptionButton* AddEnableButton(ZeCustomGUIItem& item, ZeControl& panel, bool& flag);
    /// A choice binding over count names (borrowed, static) on field: a stored index outside the
    /// names is clamped (and written back) now, and a reset gives reset. The caller owns it.
    static ZeValueBinding* MakeChoiceBinding(int32_t& field, const char* const* names, int32_t count, int32_t reset);
    /// The panel presets that SetupPanelPresets gave the panel, or null.
    static ZePresetManager* GetPanelPresets(const ZeControl& panel);
    /// Makes the control's change raise the item's change event the same way (posted or at once).
    static void Forward(ZeCustomGUIItem& item, ZeControl& control);

    ZeControl& GetTarget() const noexcept { return *m_target; }
    void SetTarget(ZeControl& target) noexcept { m_target = &target; }
    ZeCustomGUIItem& GetItem() const noexcept { return m_item; }
    /// Whether the controls added next forward their change to the item (on by default); off for
    /// settings that change the item silently and show at the next repaint or export.
    void SetForwarding(bool forward) noexcept { m_forward = forward; }

    /// A value button on the binding (handed over) with its label.
    ZeValueButton* AddValue(const char* id, const char* caption, ZeValueBinding* binding, const char* help);
    ZeValueButton* AddDouble(const char* id, const char* caption, double& field, double minimum, double maximum,
                             double reset, const char* help);
    ZeValueButton* AddInt(const char* id, const char* caption, int32_t& field, int32_t minimum, int32_t maximum,
                          int32_t reset, const char* help);
    /// A ratio shown as a percentage ("{0.1}%", "{0.2}%" below 1 %); a typed "50" stores 0.5.
    ZeValueButton* AddPercent(const char* id, const char* caption, double& field, double minimum, double maximum,
                              double reset, const char* help);
    /// A switcher with arrows over the names of a table; a stored index outside the table is
    /// clamped into it (and written back) when the control is made; reset gives the table default.
    ZeSwitcher* AddChoice(const char* id, const char* caption, int32_t& field, ZeCustomGUIEnum table, const char* help);
    /// The same over a list of count names (borrowed, static) with the reset index.
    ZeSwitcher* AddChoice(const char* id, const char* caption, int32_t& field, const char* const* names, int32_t count,
                          int32_t reset, const char* help);
    ZeColorSelectButton* AddColor(const char* id, const char* caption, ZeColor& field, const char* help);
    /// A check box showing its caption, in the target's last layout (a new top row when it has
    /// none); with newRow it starts a row of its own.
    ZeCheckBox* AddCheck(const char* id, const char* caption, bool& field, const char* help, bool newRow);
    /// An edit box on the text, with its label; each change writes the text into the field.
    ZeEdit* AddEdit(const char* id, const char* caption, ZeString& field, const char* help);
    /// A text button in the target's last layout (a new top row when it has none) whose click runs
    /// onClick with the item as receiver; minimalHeight 0 keeps the style's height.
    ZeButton* AddButton(const char* id, const char* caption, const char* help, std::function<void()> onClick,
                        int32_t minimalHeight = 0);
    /// "Load image" style buttons: the click loads a picked file into the image through loader (one
    /// of the item's Load...Image members), which raises the change event only when it loaded.
    ZeButton* AddLoadImageButton(const char* id, const char* caption, ZeBitmap& image,
                                 bool (ZeCustomGUIItem::*loader)(ZeBitmap&), const char* help,
                                 int32_t minimalHeight = 0);
    /// A "Clear" button of the image (ZeCustomGUIItem::ClearCustomImage).
    ZeButton* AddClearImageButton(const char* id, const char* caption, ZeBitmap& image, const char* help,
                                  int32_t minimalHeight = 0);

private:
    // Help, label and forwarding of a new value control.
    void Finish(ZeControl& control, const char* caption, const char* help);

    ZeCustomGUIItem& m_item;
    ZeControl* m_target;
    bool m_forward = true;
};

namespace ze::detail
{
/// Lets the caption buttons of control from index first on leave a short caption row for its
/// overflow menu (the preset bars of the item windows and panels).
void LetCaptionButtonsOverflow(ZeControl& control, int32_t first) noexcept;
} // namespace ze::detail
