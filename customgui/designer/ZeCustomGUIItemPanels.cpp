// The building blocks of the item editors: section panels, tab holders, labelled value controls
// forwarded to the item's change event, image buttons, and the item's panel presets and "To all".
#include "customgui/designer/ZeCustomGUIItemPanels.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZePresetBar.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlPresetObject.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeClipboard.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/panel/ZePluginEditorPanel.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "presets/ZePresetManager.h"
#include "templates/ZeGUIDataInstaller.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
// Builds the designer's editing panels directly over the fields of a custom GUI item. The controls
// are bound to the item's fields by address, so an edit lands in the item at once, and their
// change events are forwarded to the item's NotifyChanged. AddSection creates a collapsible panel
// and hangs presets, "To all" and an enable switch on its caption; the panel functions then fill
// it through a short-lived builder. Where a control goes depends on the layout created last on the
// panel, so the order of layout and Add calls matters. The image loaders run from button clicks,
// write the picture and sizes themselves, and notify only after something changed.
constexpr int32_t kTextFlags = 24;
// The tag of the panel presets a panel owns in its property slots.
constexpr uint32_t kPanelPresetsTag = ZeMakeTag("ZCPP");

// The tag of a button's click action in its property slots.
constexpr uint32_t kClickActionTag = ZeMakeTag("ZCCA");

// Derives from ZeObject so that a property slot can own it; the std::function inside is then
// destroyed together with the button that holds the slot.
struct ClickAction final : ZeObject
{
    // Run by the button's click handler through a plain pointer to this record.
    std::function<void()> run;
};

// Turns a UTF-8 literal into displayable content with the flags shared by the captions here.
ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kTextFlags);
}

// A choice over a fixed list of names whose reset goes to the list's own default rather than to
// the value the control was opened with.
class ChoiceBinding final : public ZeValueBinding_NameList
{
public:
    // The binding refers to the field by address, so the field must live as long as the control
    // that uses the binding.
    ChoiceBinding(int32_t& field, const char* const* names, int32_t count, int32_t reset)
        : ZeValueBinding_NameList(ZeValueRef<int32_t>(&field), names, count)
    {
        // The inner max keeps the upper bound at 0 or more, which std::clamp needs for an empty
        // list. With 3 names a reset of 7 becomes 2 and a reset of -1 becomes 0; with no names the
        // default is 0.
        m_default = std::clamp(reset, 0, std::max(count - 1, 0));
    }
};

// The text settings' own choice bindings, over the plug-in's shared name tables (their names and
// defaults); null for the custom GUI's other tables.
ZeValueBinding* MakeSharedChoiceBinding(int32_t& field, ZeCustomGUIEnum table)
{
    // Refers to the item's own field, so the chosen index is written straight into it.
    const ZeValueRef<int32_t> ref(&field);
    switch (table)
    {
    case ZeCustomGUIEnum::TextLayout: return new ZeValueBinding_Alignment(ref);
    case ZeCustomGUIEnum::Direction: return new ZeValueBinding_SliderDirection(ref);
    case ZeCustomGUIEnum::TextRole: return new ZeValueBinding_TextStyleRole(ref);
    case ZeCustomGUIEnum::KnobUnitsInsidePosition: return new ZeValueBinding_KnobUnitsPosition(ref);
    case ZeCustomGUIEnum::SliderUnitsInsidePosition: return new ZeValueBinding_EdgePosition(ref);
    // Null tells AddChoice to build a plain name list from the custom GUI's own table instead.
    default: return nullptr;
    }
}

// The presets of one panel: the manager and the panel seen as its preset object. The panel owns
// this record, so both go with the panel; the item's current-preset record outlives them.
class PanelPresets final : public ZeObject
{
public:
    explicit PanelPresets(ZeControl& panel)
        : object(panel)
    {
    }
    // Reads the clipboard twice: first as a trial parse that can report an error, then through the
    // preset menu, which does the real paste.
    void Paste()
    {
        ZeControl& panel = object.GetControl();
        try
        {
            // Only the parse matters here; the element is dropped and nothing is applied from it.
            ZeXMLElement check;
            ZeClipboard::GetXML(check);
        }
        catch (const ZeException& error)
        {
            ShowErrorBox(&panel, ZeContentPtr(error.GetMessage(), kTextFlags), ZeString());
            // Leaves before the manager is involved, so the panel's settings stay as they were.
            return;
        }
        ZePresetMenu::ClipboardPaste(manager, &panel);
    }
    // Declared before the manager on purpose: Setup gives the manager a pointer to this object,
    // and C++ destroys members in reverse order, so the manager goes first.
    ZeControlPresetObject object;
    ZePresetManager manager;
};

// Puts a control into the given column, or into a new top row of the parent when the editor has no
// columns.
void PlaceInColumn(ZeControl& parent, ZeLayout* column, ZeControl& control)
{
    if (column != nullptr)
        column->AddControl(&control);
    else
        ZeSideLayout::ZeSideLayout_Top(&parent)->AddControl(&control);
}

// Adds control to the target's last layout, a new top row when it has none.
void AddToLastLayout(ZeControl& target, ZeControl& control)
{
    // The last layout is the one created most recently, which is why callers create a strip or a
    // row just before adding the controls that belong in it.
    ZeLayout* layout = target.layouts.IsEmpty() ? nullptr : target.layouts[target.layouts.Count() - 1];
    if (layout == nullptr)
        layout = ZeSideLayout::ZeSideLayout_Top(&target);
    // Reached with a usable layout in both cases, since a missing one has just been replaced by a
    // top row.
    layout->AddControl(&control);
}
} // namespace

// ---- the item's panel presets and "To all" ----

void ze::detail::LetCaptionButtonsOverflow(ZeControl& control, int32_t first) noexcept
{
    // A narrow panel or window moves these into the caption row's overflow menu instead of
    // clipping the row at its right edge.
    for (int32_t i = first; i < control.captionButtons.Count(); ++i)
        control.captionButtons[i]->mayOverflow = true;
}

// Gives a panel its preset buttons. The record is stored in the panel's property slots first,
// because the handlers below keep plain pointers into it and rely on it living as long as the
// panel.
void ZeCustomGUIItem::SetupPanelPresets(ZeControl& panel, const ZeString& word, ZeCurrentPreset& current)
{
    auto* presets = new PanelPresets(panel);
    // A negative index means that the slot was not taken; the panel then goes without preset
    // buttons, as no owner would keep the manager alive for them.
    if (panel.propertySlots.Insert(kPanelPresetsTag, ZeSlotValue::Object(presets, ZeSlotOwnership::Owned)) < 0)
        return;
    // The word alone selects the preset list: "Shadow" gives "CustomGUIDesigner_Shadow". Panels
    // that pass the same word share their presets, and changing a word points the panel at another
    // list.
    ZeString name("CustomGUIDesigner_");
    name.Append(word);
    ZePresetManager& manager = presets->manager;
    manager.Setup(&presets->object, name, &panel, ZeString());
    manager.SetCurrentPresetRecord(&current);
    // Counted before the preset buttons are added, so that only the new ones may overflow. With 2
    // buttons already in the caption, marking starts at index 2.
    const int32_t before = panel.captionButtons.Count();
    ZePresetBar::CreatePresetButtons(manager, &panel, 1, false, true, true);
    ZePresetBar::AddClipboardButtons(manager, &panel);
    ze::detail::LetCaptionButtonsOverflow(panel, before);
    // A loaded preset changes the item without an edit in any control, so the item is told here.
    // The handler captures the item, which therefore has to outlive the panel.
    manager.OnPresetLoaded.AddHandler(&manager, [this](ZePresetEventArgs&) { NotifyChanged(); });
    // "Paste" reads the clipboard first: a text that does not parse is reported and changes nothing
    // (the manager's own paste would refuse it silently).
    for (ZeCaptionButton* button : panel.captionButtons)
        if (button->id == ZeString("Paste"))
        {
            // The manager's own click handler has to go first; with both attached, one click would
            // paste twice and the second paste would skip the error report.
            button->ClickEvent.RemoveHandlersOf(&manager);
            button->ClickEvent.AddHandler(button, [presets](ZeControlEventArgs&) { presets->Paste(); });
        }
}

// Adds the "To all" caption button and stores the settings group in it, so that one click handler
// serves the panels of all groups.
ZeCaptionButton* ZeCustomGUIItem::AddToAllButton(ZeControl& panel, int32_t section)
{
    auto* button = new ZeCaptionButton(ZeString("ToAll"), Text("To all"), false, ZeBoolBinding());
    // Slot 0 carries the group number; OnToAllClicked reads it back from the same slot, so the two
    // must agree on the key.
    button->slots.Insert(0, ZeSlotValue::Plain(section));
    // The handler is registered under the button itself and passes it on, since the click handler
    // needs its slots and its owner.
    button->ClickEvent.AddHandler(button, [this, button](ZeControlEventArgs&) { OnToAllClicked(*button); });
    panel.AddCaptionButton(button);
    button->SetHelp(ZeString("<name>To all</name> button copies settings in this panel too all controls of this "
                             "type in the project. If more than one control is selected, the settings are copied "
                             "only to the selection."));
    return button;
}

// Writes one group of settings through the item's own Store in saving mode. The section number
// limits what is stored, so the element holds this panel's settings rather than the whole item.
void ZeCustomGUIItem::SaveGroupToElement(ZeXMLElement& settings, int32_t section)
{
    settings.SetName(ZeString("Settings"));
    // The context points at the caller's element, which must stay alive until Store returns.
    ZeStoreContext save{ZeStoreContext::kSaving, &settings};
    Store(save, false, section);
}

// A plain click copies the group to the items of the same type; with Alt held, the group goes to
// the clipboard as XML and no other item is touched.
void ZeCustomGUIItem::OnToAllClicked(ZeCaptionButton& button)
{
    const int32_t slot = button.slots.Find(0);
    // A button without the slot falls back to group 0.
    const int32_t section = slot >= 0 ? static_cast<int32_t>(button.slots.GetValue(slot).GetPlain()) : 0;
    ZeControl* asking = button.owner;
    // The modifier keys are asked from the control that owns the button; without an owner no
    // modifier counts as held, so the click acts as a plain copy.
    const uint8_t modifiers = asking != nullptr ? asking->GetModifierKeys() : 0;
    if ((modifiers & kModifierAlt) == 0)
    {
        CopyGroupToSameType(section);
        if (owner != nullptr)
            owner->SetSize(1);
        // Ends the plain click here, so the clipboard is overwritten only in the Alt case.
        return;
    }
    ZeXMLElement settings;
    // Uses the same group number as the copy to other items, so both actions carry the same
    // settings.
    SaveGroupToElement(settings, section);
    ZeClipboard::SetXML(settings, true);
}

// ---- image loading ----

bool (*ZeCustomGUIItem::s_selectAndLoadImage)(ZeControl* owner, ZeBitmap& image, const ZeString& title,
                                              const ZeString& id, const ZeString& startPath) = nullptr;

// Picks the window that file dialogs belong to. The settings window wins while it is open, so the
// dialog is tied to the window the user clicked in; an item without an owner gives null.
ZeControl* ZeCustomGUIItem::GetDialogOwner() const noexcept
{
    if (owner == nullptr)
        return nullptr;
    return owner->itemSettingsWindow ? owner->itemSettingsWindow.get() : owner->designerWindow;
}

// Asks the user for a picture and loads it, without notifying the item. The Load functions built
// on it return at once on false, so a cancelled dialog changes neither sizes nor flags and raises
// no change event.
bool ZeCustomGUIItem::SelectImage(ZeBitmap& image)
{
    const ZeString title("Load image");
    const ZeString id("CustomGUIDesigner_LoadImage");
    // Owned by the open item settings window, else by the designer's own window.
    ZeControl* dialogOwner = GetDialogOwner();
    // A set hook replaces the dialog completely and receives the same owner, title, id and an
    // empty start path.
    if (s_selectAndLoadImage != nullptr)
        return s_selectAndLoadImage(dialogOwner, image, title, id, ZeString());
    return SelectAndLoadImage(dialogOwner, image, title, id, nullptr, ZeString());
}

// Works like LoadCustomImage, but the dialog starts in the stock folder and has an id of its own.
// The item's size is left alone.
bool ZeCustomGUIItem::LoadCustomStockImage(ZeBitmap& image)
{
    const ZeString title("Load stock image");
    const ZeString id("CustomGUIDesigner_LoadStockImage");
    const ZeString folder = GetStockImageFolder();
    ZeControl* dialogOwner = GetDialogOwner();
    const bool loaded = s_selectAndLoadImage != nullptr
                            ? s_selectAndLoadImage(dialogOwner, image, title, id, folder)
                            : SelectAndLoadImage(dialogOwner, image, title, id, nullptr, folder);
    if (loaded)
        NotifyChanged();
    return loaded;
}

// The plain loader, for pictures that do not decide the size of the item.
bool ZeCustomGUIItem::LoadCustomImage(ZeBitmap& image)
{
    if (!SelectImage(image))
        return false;
    NotifyChanged();
    return true;
}

// Loads a knob picture and fits the item to it. The width is taken for any item type; the frame
// height and frame size are recomputed only for a real knob, after the new width is in place.
bool ZeCustomGUIItem::LoadKnobImage(ZeBitmap& image)
{
    if (!SelectImage(image))
        return false;
    width = image.GetWidth();
    if (auto* knob = dynamic_cast<ZeCustomGUIKnobItem*>(this))
    {
        // Marks the knob's prepared images as outdated before the change event, so that listeners
        // already find the flag set.
        knob->reloadImages = true;
        knob->UpdateKnobFrameHeight();
        knob->UpdateFrameSize();
    }
    NotifyChanged();
    return true;
}

// Loads a slider picture and derives the item's size from its shape: the short side of the picture
// becomes the slider's thickness, and the length is kept at no less than twice that.
bool ZeCustomGUIItem::LoadSliderImage(ZeBitmap& image)
{
    if (!SelectImage(image))
        return false;
    const int32_t w = image.GetWidth();
    const int32_t h = image.GetHeight();
    // An empty picture has no shape to go by, so the size is kept, while the reload and the change
    // event still follow.
    if (w > 0 && h > 0)
    {
        // A wide picture means a horizontal slider. For one of 200 x 20 the height becomes 20; a
        // width of 30 grows to 40, while a width of 150 stays.
        if (w > h)
        {
            height = h;
            width = std::max(width, 2 * h);
        }
        else
        {
            // Tall and square pictures end up here: one of 32 x 32 sets the width to 32 and raises
            // the height to at least 64.
            width = w;
            height = std::max(height, 2 * w);
        }
    }
    // Tests for the common value item class rather than for the slider itself; other item types
    // skip the flag and are only notified.
    if (auto* slider = dynamic_cast<ZeCustomGUIValueItem*>(this))
        slider->reloadImages = true;
    NotifyChanged();
    return true;
}

// Leaves the pad's size as it is; the new picture only asks for the prepared images to be made
// again.
bool ZeCustomGUIItem::LoadXYPadImage(ZeBitmap& image)
{
    if (!SelectImage(image))
        return false;
    if (auto* pad = dynamic_cast<ZeCustomGUIXYPadItem*>(this))
        pad->reloadImages = true;
    NotifyChanged();
    return true;
}

// Returns false without a change event when the picture is already empty, so a repeated click on a
// Clear button does not mark the item as changed.
bool ZeCustomGUIItem::ClearCustomImage(ZeBitmap& image)
{
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
        return false;
    image.Clear();
    NotifyChanged();
    return true;
}

// Gives the path of the stock pictures, GUI/Images under the module's global data folder, after
// making sure that the data is installed.
ZeString ZeCustomGUIItem::GetStockImageFolder()
{
    try
    {
        // A failed installation is ignored on purpose: the path is still returned, and
        // LoadStockImage checks that the file exists before it opens it.
        ZeGUIDataInstaller::EnsureInstalled();
    }
    catch (const ZeException&)
    {
    }
    return ZeFile::CombinePath(ZeFile::CombinePath(ZeModule::GetDataPath_Global(ZeString("Data")), ZeString("GUI")),
                               ZeString("Images"));
}

// Loads a stock picture by its bare file name and reports the result only by the return value; the
// item is not notified, so a caller that needs a change event raises it itself.
bool ZeCustomGUIItem::LoadStockImage(ZeBitmap& image, const ZeString& name)
{
    // A stock image is a plain file of the stock folder: a name that carries a folder part or
    // climbs out of it (it may come from a project file) is refused.
    if (name.IsEmpty() || name == ZeString(".") || name == ZeString(".."))
        return false;
    // Both kinds of slash are refused, whatever the platform. A name such as "../a.png" is stopped
    // here, while a bare ".." has no slash and needs the test above.
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] == u'/' || name[i] == u'\\')
            return false;
    const ZeString path = ZeFile::CombinePath(GetStockImageFolder(), name);
    // A missing file leaves the caller's picture untouched, unlike a failed load, which empties
    // it.
    if (!ZeFile::Exists(path, false))
        return false;
    try
    {
        image.Load(path);
    }
    catch (const ZeException&)
    {
        // A load that throws may have left the picture half changed; clearing it gives the caller
        // a defined, empty one.
        image.Clear();
        return false;
    }
    return true;
}

// ---- the colorize and shadow panels ----

ZePanel* ZeCustomGUIItem::CreateColorizePanel(ZeControl& parent, ZeLayout* column, ZeColorAdjustment& adjustment,
                                              bool* collapsed, const ZeString& caption, ZeCurrentPreset* preset,
                                              int32_t section)
{
    // The section description holds plain char pointers, so this string and the id below must stay
    // alive and unchanged until AddSection has read them.
    const std::string captionText = caption.ToUTF8();
    // Named after its caption without spaces, so that a "Colorize background" panel beside a
    // "Colorize" one keeps an id of its own.
    std::string idText;
    // Drops spaces only: "Colorize background" becomes "Colorizebackground", and "Colorize" stays
    // as it is.
    for (const char c : captionText)
        if (c != ' ')
            idText += c;
    ZeCustomGUISection spec;
    spec.id = idText.c_str();
    spec.caption = captionText.c_str();
    spec.help = "<name>Colorize</name> panel contains settings of the colorization subsystem. It changes the hue "
                "(and potentially other color components) of all pixels to the selected color.";
    spec.collapsed = collapsed;
    // Both the "Colorize" and the "Colorize background" panels share one preset list.
    spec.presetWord = "Colorize";
    // The list is shared, but the current preset is remembered per panel when the caller passes a
    // record; otherwise the item's own colorize record is used.
    spec.preset = preset != nullptr ? preset : &colorizePreset;
    // With a group of 0 the panel gets no "To all" button.
    spec.toAllSection = section;
    ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, parent, column, spec);
    // Added here rather than through the section's enabled field because the returned button is
    // needed for the id below.
    ZeCaptionButton* enable = ZeCustomGUIPanelBuilder::AddEnableButton(*this, *panel, adjustment.m_enabled);
    enable->id = ZeString("ColorizeEnable");

    // The builder is needed only while the panel is filled; no handler made through it keeps a
    // pointer to the builder.
    ZeCustomGUIPanelBuilder b(*this, *panel);
    // The two switches share a line below the grid: their strip is taken from the bottom first.
    ZeSideLayout::ZeSideLayout_Bottom(panel);
    // Passing false for a new row sends both switches to the last layout, which is the bottom
    // strip at this point. Creating the grid earlier would put them into the grid.
    b.AddCheck("ColorizeSaturation", "Colorize saturation", adjustment.m_keepColorSaturation,
               "<name>Colorize saturation</name> switch enables changing even pixels with no saturation at all "
               "(black/grey/white).",
               false);
    b.AddCheck("ColorizeBrightness", "Colorize brightness", adjustment.m_mixBrightness,
               "<name>Colorize brightness</name> switch enables altering the brightness of the target pixels as "
               "well.",
               false);
    // Created after the switches, so the labelled values that follow fall into two columns above
    // the strip.
    new ZeLayoutGrid(panel, 2);
    b.AddColor("Colorize", "Colorize", adjustment.m_color,
               "<name>Colorize</name> is the target color of the colorization. Its alpha is the strength of the "
               "colorization: 0 leaves the image as it is, 255 gives every pixel the color's hue.");
    b.AddDouble("AdjustContrast", "Contrast", adjustment.m_contrast, 0.0, 2.0, 1.0,
                "<name>Contrast</name> multiplies the contrast of the image; 1 leaves it unchanged.");
    b.AddDouble("AdjustBrightness", "Brightness", adjustment.m_brightness, -1.0, 1.0, 0.0,
                "<name>Brightness</name> adds to the brightness of the image; 0 leaves it unchanged.");
    b.AddDouble("AdjustSaturation", "Saturation", adjustment.m_saturation, -1.0, 2.0, 0.0,
                "<name>Saturation</name> changes the saturation of the image; 0 leaves it unchanged, -1 makes it "
                "grey.");
    b.AddDouble("AdjustHue", "Hue", adjustment.m_hue, 0.0, 1.0, 0.0,
                "<name>Hue</name> rotates the hue of every pixel by this part of the color circle.");
    // The count must match the length of the name table; index 0 is what a reset returns to.
    b.AddChoice("BrightnessAlgorithm", "Brightness algorithm", adjustment.m_algorithm,
                ZeColorAdjustment::kAlgorithmNames, 3, 0,
                "<name>Brightness algorithm</name> selects how the colorization mixes the brightness of the pixels "
                "with the brightness of the color when <i>Colorize brightness</i> is on.");
    return panel;
}

// Builds the shadow section over the item's shadow fields. The enable switch comes through the
// section description here, as its button needs no id of its own.
ZePanel* ZeCustomGUIItem::CreateShadowPanel(ZeControl& parent, ZeLayout* column)
{
    ZeCustomGUISection spec;
    spec.id = "Shadow";
    spec.caption = "Shadow";
    spec.help = "<name>Shadow panel</name> controls the integrated shadow generator. By enabling the shadow, the "
                "engine will automatically calculate a shadow image and embed it into the background.";
    spec.collapsed = &shadowCollapsed;
    spec.enabled = &showShadow;
    spec.presetWord = "Shadow";
    spec.preset = &shadowPreset;
    spec.toAllSection = ZeCustomGUIGroup::kShadow;
    ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, parent, column, spec);

    ZeCustomGUIPanelBuilder b(*this, *panel);
    // A knob's shadow follows the knob's own render-to-background flag.
    if (dynamic_cast<ZeCustomGUIKnobItem*>(this) == nullptr)
        b.AddCheck("RenderShadowToBackground", "Render to background", renderShadowToBackground,
                   "<name>Render to background</name> makes the engine export the shadow into the background. "
                   "When disabled, the shadow is exported as a control attached to an image. That matters when the "
                   "control itself can be disabled: a disabled control is drawn with a smaller opacity, while a "
                   "shadow in the background would stay as it is.",
                   true);
    // Comes after the optional check box, which takes a row above it; the five values below fill
    // the grid four to a row, so the last one starts a second row.
    new ZeLayoutGrid(panel, 4);
    b.AddPercent("ShadowDepth", "Depth", shadowDepth, 0.0, 1.0, 0.5,
                 "<name>Depth</name> controls the opacity of the shadow.");
    b.AddPercent("ShadowDistance", "Distance", shadowDistance, 0.0, 1.0, 0.25,
                 "<name>Distance</name> controls how far from the control the shadow reaches.");
    b.AddInt("ShadowDirection", "Direction", shadowDirection, 0, 360, 90,
             "<name>Direction</name> defines the position of the virtual light, hence the position of the shadow: "
             "0 puts the shadow to the right, 90 below the control.");
    b.AddPercent("ShadowSize", "Size", shadowSize, 0.0, 1.0, 0.8,
                 "<name>Size</name> controls the size of the shadow proportional to the size of the control.");
    b.AddPercent("ShadowDiffusion", "Diffusion", shadowDiffusion, 0.0, 1.0, 0.3,
                 "<name>Diffusion</name> controls the light diffusion and so the smoothness of the shadow.");
    return panel;
}

// ---- the panel builder ----

ZePanel* ZeCustomGUIPanelBuilder::AddSection(ZeCustomGUIItem& item, ZeControl& parent, ZeLayout* column,
                                             const ZeCustomGUISection& section)
{
    // The steps below append to the caption in a fixed order: preset buttons, then "To all", then
    // the enable switch. Moving a step moves its buttons in the caption.
    auto* panel = new ZePanel(&parent, ZeString::FromUTF8(section.id), true);
    panel->SetCaption(ZeString::FromUTF8(section.caption), section.captionType);
    panel->flags.collapsable = true;
    // Binds the collapsed state to the caller's bool, so folding a panel is remembered in the item
    // and the bool must outlive the panel. Without a bool the state is not kept outside the panel.
    if (section.collapsed != nullptr)
        panel->SetCollapsed(ZeBoolBinding::Outside(section.collapsed));
    panel->layoutRatio.y = 0;
    if (section.help != nullptr && section.help[0] != 0)
        panel->SetHelp(ZeString::FromUTF8(section.help));
    PlaceInColumn(parent, column, *panel);
    // Presets need both the list name and a record for the current preset; with just one of them
    // the panel gets no preset buttons.
    if (section.presetWord != nullptr && section.preset != nullptr)
        item.SetupPanelPresets(*panel, ZeString::FromUTF8(section.presetWord), *section.preset);
    // Group numbers start above 0 here; 0 stands for a panel whose settings cannot be copied to
    // other items.
    if (section.toAllSection > 0)
        item.AddToAllButton(*panel, section.toAllSection);
    if (section.enabled != nullptr)
        AddEnableButton(item, *panel, *section.enabled);
    return panel;
}

// Adds a caption switch bound to the flag by address, so a click changes the item's field directly
// and the handler only has to announce it. The flag and the item must both outlive the button.
ZeCaptionButton* ZeCustomGUIPanelBuilder::AddEnableButton(ZeCustomGUIItem& item, ZeControl& panel, bool& flag)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 47);
    ZeCaptionButton* button =
        ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&flag), &panel, false, content);
    button->SetHelp(ZeString("<name><img icon=enable> Enable</name> button enables or disables the feature."));
    panel.AddCaptionButton(button);
    button->ChangeEvent.AddHandler(button, [&item](ZeControlEventArgs&) { item.NotifyChanged(); });
    return button;
}

// Gives other code the name list binding with a fixed reset value while its class stays private to
// this code. The result is a new object that the caller has to hand to a control.
ZeValueBinding* ZeCustomGUIPanelBuilder::MakeChoiceBinding(int32_t& field, const char* const* names, int32_t count,
                                                           int32_t reset)
{
    return new ChoiceBinding(field, names, count, reset);
}

// Finds the manager that SetupPanelPresets stored in the panel. Null means that the panel has no
// presets or that its slot holds an object of another type. The pointer is valid only as long as
// the panel.
ZePresetManager* ZeCustomGUIPanelBuilder::GetPanelPresets(const ZeControl& panel)
{
    const int32_t slot = panel.propertySlots.Find(kPanelPresetsTag);
    if (slot < 0)
        return nullptr;
    auto* presets = dynamic_cast<PanelPresets*>(panel.propertySlots.GetValue(slot).GetObject());
    return presets != nullptr ? &presets->manager : nullptr;
}

// Makes a change of the control count as a change of the item. The handler is registered under the
// control itself and holds a reference to the item, so the item must outlive it.
void ZeCustomGUIPanelBuilder::Forward(ZeCustomGUIItem& item, ZeControl& control)
{
    control.ChangeEvent.AddHandler(&control, [&item](ZeControlEventArgs&) { item.NotifyChanged(); });
}

// Builds the tab row with a page area below it. A change travels from the tab set to the holder,
// and from there through Forward to the item, so picking a tab notifies the item like an edit.
// Pages are added afterwards with AddTabPage.
ZeTabSetHolder* ZeCustomGUIPanelBuilder::AddTabHolder(ZeCustomGUIItem& item, ZeControl& parent, ZeLayout* column,
                                                      const ZeString& id)
{
    auto* holder = new ZeTabSetHolder(&parent, id);
    PlaceInColumn(parent, column, *holder);
    holder->tabSet = new ZeTabSet(holder, ZeString("TabSet"), true);
    holder->tabSet->SetHelp(ZeString("<name>Tab selector</name> switches between subsections."));
    holder->tabSet->layoutRatio = ZePoint{100, 0};
    ZeSideLayout::ZeSideLayout_Top(holder)->AddControl(holder->tabSet);
    // The page area gets an id derived from the holder's: "Main" gives "MainPanel".
    ZeString pagesId(id);
    pagesId.Append(ZeString("Panel"));
    holder->pagePanel = new ZePanel(holder, pagesId, true);
    holder->pagePanel->SetCaptionVisible(false);
    holder->pagePanel->flags.transparent = true;
    // The pages share this one overlay layout, so they take the same area instead of being stacked
    // below each other.
    holder->pageLayout = new ZeOverlayLayout(holder->pagePanel);
    holder->SetOverlayControl(holder->pagePanel);
    // Passes the tab change on as the holder's own event; without it the Forward below would not
    // hear of a new selection.
    holder->tabSet->ChangeEvent.AddHandler(holder, [holder](ZeControlEventArgs&) { holder->FireChangeEvent(); });
    Forward(item, *holder);
    return holder;
}

// Needs a holder from AddTabHolder, whose page panel, layout and tab set it uses without checking
// them. The returned page is the parent for the sections of that tab.
ZePanel* ZeCustomGUIPanelBuilder::AddTabPage(ZeTabSetHolder& holder, const ZeString& name)
{
    auto* page = new ZePanel(holder.pagePanel, name, false);
    holder.pageLayout->AddControl(page);
    holder.tabSet->AddTab(ZeContentPtr(name, kTextFlags), page, 0);
    return page;
}

// Ties the selected tab to an item field, so the editor reopens on the same tab. Call it after the
// pages are added, because the valid range comes from the number of tabs.
void ZeCustomGUIPanelBuilder::BindTabSelection(ZeTabSetHolder& holder, int32_t& field)
{
    const int32_t count = holder.tabSet->GetTabCount();
    // Corrects the stored index in place before it is used: with 3 tabs, 5 becomes 2 and -1
    // becomes 0; with no tabs it is 0, as std::clamp needs a valid range.
    field = count > 0 ? std::clamp(field, 0, count - 1) : 0;
    holder.tabSet->SetSelection(&field, field, false);
}

// The common last step of the Add functions for values: help, label and forwarding. A null caption
// means that the caller has already placed the control in a layout.
void ZeCustomGUIPanelBuilder::Finish(ZeControl& control, const char* caption, const char* help)
{
    if (help != nullptr && help[0] != 0)
        control.SetHelp(ZeString::FromUTF8(help));
    if (caption != nullptr)
        ZeControlBuilder::AddWithLabel(m_target, Text(caption), &control);
    // With forwarding off, edits still reach the bound fields, but the item raises no change event
    // for them.
    if (m_forward)
        Forward(m_item, control);
}

// The shared end of the numeric Add functions, which differ only in the binding they create.
ZeValueButton* ZeCustomGUIPanelBuilder::AddValue(const char* id, const char* caption, ZeValueBinding* binding,
                                                 const char* help)
{
    auto* button = new ZeValueButton(m_target, ZeString::FromUTF8(id), binding, true);
    Finish(*button, caption, help);
    return button;
}

// The field is bound by address, so the button edits the item directly; the reset value is
// independent of the value that the field holds now.
ZeValueButton* ZeCustomGUIPanelBuilder::AddDouble(const char* id, const char* caption, double& field, double minimum,
                                                  double maximum, double reset, const char* help)
{
    return AddValue(id, caption, new ZeValueBindingDouble(ZeValueRef<double>(&field), minimum, maximum, reset), help);
}

ZeValueButton* ZeCustomGUIPanelBuilder::AddInt(const char* id, const char* caption, int32_t& field, int32_t minimum,
                                               int32_t maximum, int32_t reset, const char* help)
{
    return AddValue(id, caption, new ZeValueBindingInt(ZeValueRef<int32_t>(&field), minimum, maximum, reset), help);
}

ZeValueButton* ZeCustomGUIPanelBuilder::AddPercent(const char* id, const char* caption, double& field, double minimum,
                                                   double maximum, double reset, const char* help)
{
    return AddValue(id, caption, new ZeValueBindingPercent(ZeValueRef<double>(&field), minimum, maximum, reset), help);
}

ZeSwitcher* ZeCustomGUIPanelBuilder::AddChoice(const char* id, const char* caption, int32_t& field,
                                               const char* const* names, int32_t count, int32_t reset, const char* help)
{
    auto* switcher =
        new ZeSwitcher(m_target, ZeString::FromUTF8(id), MakeChoiceBinding(field, names, count, reset), true, true);
    Finish(*switcher, caption, help);
    return switcher;
}

// Chooses the names by table. The text settings' tables bring a complete binding with their own
// defaults; the others go through the overload above with the table's default index.
ZeSwitcher* ZeCustomGUIPanelBuilder::AddChoice(const char* id, const char* caption, int32_t& field,
                                               ZeCustomGUIEnum table, const char* help)
{
    if (ZeValueBinding* shared = MakeSharedChoiceBinding(field, table))
    {
        auto* switcher = new ZeSwitcher(m_target, ZeString::FromUTF8(id), shared, true, true);
        Finish(*switcher, caption, help);
        return switcher;
    }
    int32_t count = 0;
    // Fills the count as well as returning the names, so it has to run in a statement of its own
    // before both are passed on.
    const char* const* names = ZeCustomGUINames(table, count);
    return AddChoice(id, caption, field, names, count, ZeCustomGUIDefaultIndex(table), help);
}

ZeColorSelectButton* ZeCustomGUIPanelBuilder::AddColor(const char* id, const char* caption, ZeColor& field,
                                                       const char* help)
{
    auto* button = new ZeColorSelectButton(m_target, ZeString::FromUTF8(id), ZeValueRef<ZeColor>(&field));
    Finish(*button, caption, help);
    return button;
}

ZeCheckBox* ZeCustomGUIPanelBuilder::AddCheck(const char* id, const char* caption, bool& field, const char* help,
                                              bool newRow)
{
    // A two-state box stores only 0 and 1, a bool's own representations: it binds the bool's byte.
    auto* box = new ZeCheckBox(m_target, ZeString::FromUTF8(id), Text(caption),
                               ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(&field)));
    // A new row is a top layout of its own, and a following check box without a new row joins it,
    // because that layout is then the last one.
    if (newRow)
        ZeSideLayout::ZeSideLayout_Top(m_target)->AddControl(box);
    else
        AddToLastLayout(*m_target, *box);
    // The box shows its caption itself and is already in a layout, so a null caption keeps Finish
    // from adding a label and placing it again.
    Finish(*box, nullptr, help);
    return box;
}

ZeEdit* ZeCustomGUIPanelBuilder::AddEdit(const char* id, const char* caption, ZeString& field, const char* help)
{
    auto* edit = new ZeEdit(m_target, ZeString::FromUTF8(id), field, false);
    // The edit works on its own text, so each change is copied back into the field. This handler
    // is added before Finish adds the forwarding one, so that the field is already up to date when
    // the item's listeners run.
    edit->ChangeEvent.AddHandler(edit, [edit, &field](ZeControlEventArgs&) { field = edit->GetText(); });
    Finish(*edit, caption, help);
    return edit;
}

// Does not forward the click to the item: an action that changes something notifies by itself, as
// the image loaders do, and a cancelled dialog thus raises no change.
ZeButton* ZeCustomGUIPanelBuilder::AddButton(const char* id, const char* caption, const char* help,
                                             std::function<void()> onClick, int32_t minimalHeight)
{
    auto* button = new ZeButton(m_target, ZeString::FromUTF8(id), Text(caption));
    // A height of 0 or less keeps the button's own minimum.
    if (minimalHeight > 0)
        button->minimalClientSize.height = minimalHeight;
    if (help != nullptr && help[0] != 0)
        button->SetHelp(ZeString::FromUTF8(help));
    // The action is kept by the button (its property slots own it), as handlers hold small copies.
    auto* action = new ClickAction;
    action->run = std::move(onClick);
    // The handler uses the bare action pointer, so it is attached only once the slot has taken
    // ownership of the action.
    if (button->propertySlots.Insert(kClickActionTag, ZeSlotValue::Object(action, ZeSlotOwnership::Owned)) >= 0)
        button->clickEvent.AddHandler(button, [action](ZeControlEventArgs&) { action->run(); });
    AddToLastLayout(*m_target, *button);
    return button;
}

ZeButton* ZeCustomGUIPanelBuilder::AddLoadImageButton(const char* id, const char* caption, ZeBitmap& image,
                                                      bool (ZeCustomGUIItem::*loader)(ZeBitmap&), const char* help,
                                                      int32_t minimalHeight)
{
    // Copied to a local so that the lambda captures the item and not the builder, which is gone by
    // the time the button is clicked. The picture is captured by reference and must live as long
    // as the button.
    ZeCustomGUIItem* item = &m_item;
    return AddButton(
        id, caption, help, [item, &image, loader] { (item->*loader)(image); }, minimalHeight);
}

ZeButton* ZeCustomGUIPanelBuilder::AddClearImageButton(const char* id, const char* caption, ZeBitmap& image,
                                                       const char* help, int32_t minimalHeight)
{
    // Captures the item instead of the builder for the same reason as in AddLoadImageButton.
    // ClearCustomImage raises the change event itself, and only when there was a picture to clear.
    ZeCustomGUIItem* item = &m_item;
    return AddButton(
        id, caption, help, [item, &image] { item->ClearCustomImage(image); }, minimalHeight);
}

// ---- the units inside panel of knobs and sliders ----

ZePanel* ZeCustomGUIValueItem::CreateUnitsInsidePanel(ZeControl& parent, ZeLayout* column)
{
    ZeCustomGUISection spec;
    spec.id = "UnitsInside";
    spec.caption = "Units inside";
    spec.help = "<name>Units inside panel</name> lets you display units inside the control itself. This is rarely "
                "useful for hardware-like designs, but it saves a lot of space in modern flat designs.";
    spec.collapsed = &unitsInsideCollapsed;
    // Adds the enable switch to the caption, bound to the flag that shows the units.
    spec.enabled = &showUnitsInside;
    // Knobs and sliders share one preset list.
    spec.presetWord = "KnobUnitsInside";
    spec.preset = &unitsInsidePreset;
    spec.toAllSection = ZeCustomGUIGroup::kUnitsInside;
    ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, parent, column, spec);

    ZeCustomGUIPanelBuilder b(*this, *panel);
    b.AddCheck("SpaceIsNewline", "Space is newline", unitsInsideSpaceIsNewline, nullptr, true);
    // Joins the row that the check box above has just opened; the next one asks for a row of its
    // own.
    b.AddCheck("UpperCase", "Uppercase", unitsInsideUpperCase, nullptr, false);
    b.AddCheck("UnitsInsideWhenDragging", "Show when dragging", unitsInsideWhenDragging,
               "<name>Show when dragging</name> shows the units only while the control is being dragged, which is "
               "useful for 3D controls.",
               true);
    // Must follow the check boxes: one without a new row would otherwise be added to this grid.
    new ZeLayoutGrid(panel, 4);
    b.AddPercent("DepthWhenNotDragging", "Depth when not dragging", unitsInsideDepthWhenNotDragging, 0.0, 1.0, 1.0,
                 "<name>Depth when not dragging</name> is the opacity of the units and of their background rectangle "
                 "while the control is not being dragged.");
    b.AddChoice("Font", "Font", unitsInsideFont, ZeCustomGUIEnum::TextRole,
                "<name>Font</name> is the font role of the units. Remember that the font must exist on the target "
                "computers; the roles from <i>Units 1</i> on are meant for units.");
    // The table comes from the item, since knobs and sliders offer different positions. AddChoice
    // then picks the binding that suits that table.
    b.AddChoice("Pos", "Position", unitsInsidePos, m_positions,
                "<name>Position</name> is the base position of the units: inside the control, over or beside its "
                "name, above or below it.");
    b.AddPercent("Depth", "Depth", unitsInsideDepth, 0.0, 1.0, 1.0, "<name>Depth</name> is the opacity of the text.");
    b.AddPercent("BgDepth", "Bg depth", unitsInsideBgDepth, 0.0, 1.0, 0.8,
                 "<name>Bg depth</name> is the opacity of the filled background rectangle.");
    b.AddColor("Color", "Color", unitsInsideColor, "<name>Color</name> is the color of the text.");
    b.AddColor("BgColor", "Bg color", unitsInsideBgColor,
               "<name>Bg color</name> is the color of the rectangle under the units; a zero alpha switches the "
               "rectangle off.");
    b.AddDouble("BorderX", "Border X", unitsInsideBorderX, -1.0, 1.0, 0.0,
                "<name>Border X</name> is the horizontal distance from the control's edge to the units rectangle.");
    b.AddDouble("BorderY", "Border Y", unitsInsideBorderY, -1.0, 1.0, 0.0,
                "<name>Border Y</name> is the vertical distance from the control's edge to the units rectangle.");
    // The range starts at 0 because 0 is the "not used" value, which is also what a reset
    // restores.
    b.AddInt("SizeX", "Size X", unitsInsideSizeX, 0, 512, 0,
             "<name>Size X</name> gives the units rectangle a fixed width instead of the borders; 0 means not used.");
    b.AddInt("SizeY", "Size Y", unitsInsideSizeY, 0, 512, 0,
             "<name>Size Y</name> gives the units rectangle a fixed height instead of the borders; 0 means not used.");
    b.AddDouble("ShiftX", "Shift X", unitsInsideShiftX, -2.0, 2.0, 0.0,
                "<name>Shift X</name> moves the text horizontally.");
    b.AddDouble("ShiftY", "Shift Y", unitsInsideShiftY, -2.0, 2.0, 0.0,
                "<name>Shift Y</name> moves the text vertically.");
    b.AddEdit("SpaceChars", "Space chars", unitsInsideSpaceChars,
              "<name>Space chars</name> lists the characters that count as a space when <i>Space is newline</i> is "
              "on.");
    return panel;
}
