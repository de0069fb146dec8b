// The building blocks of the item editors: section panels, tab holders, labelled value controls
// forwarded to the item's change event, image buttons, and the item's panel presets and "To all".
#include "customgui/design/ZeCustomGUIItemPanels.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeModule.h"
#include "core/files/ZeFile.h"
#include "customgui/design/ZeCustomGUIItem.h"
#include "customgui/design/ZeCustomGUIValueItem.h"
#include "customgui/items/ZeCustomGUI.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/bindings/ZeControlPresetObject.h"
#include "gui/bindings/ZeValueBinding.h"
#include "gui/bindings/ZeValueBindingEnum.h"
#include "gui/bindings/ZeValueBindingSpecial.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/ZePluginEditorPanel.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <memory>

namespace
{
// Shared by the captions made by Text() and by the tab names in AddTabPage, which builds its
// content from a ZeString directly; both places need the same flags for the texts to look alike.
constexpr int32_t kTextFlags = 24;
// A bit mask, not a key code: OnToAllClicked tests it with a bitwise and, so other modifier keys
// held at the same time do not matter.
constexpr uint8_t kAltKey = 0x20;
// The tag of the panel presets a panel owns in its property slots.
constexpr uint32_t kPanelPresetsTag = ZeMakeTag("ZCPP");

// The tag of a button's click action in its property slots.
constexpr uint32_t kClickActionTag = ZeMakeTag("ZCCA");

// Wraps a std::function in a ZeObject so that it can be stored in a property slot, which takes
// objects. AddButton hands the ownership to the button and lets the click handler capture just the
// pointer, so the closure lives as long as the button's slot does.
struct ClickAction final : ZeObject
{
    std::function<void()> run;
};

ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kTextFlags);
}

// A choice over a fixed list of names whose reset goes to the list's own default rather than to
// the value the control was opened with.
class ChoiceBinding final : public ZeValueBinding_NameList
{
public:
    // The binding refers to the caller's field by address and keeps no value of its own, so the
    // field has to outlive the control that uses the binding.
    ChoiceBinding(int32_t& field, const char* const* names, int32_t count, int32_t reset)
        : ZeValueBinding_NameList(ZeValueRef<int32_t>(&field), names, count)
    {
        // An index outside the list is pulled to its nearest end: with 4 names a reset of 7
        // becomes 3. The inner max keeps the upper bound at 0 for an empty list, because
        // std::clamp requires that the lower bound does not exceed the upper one.
        m_default = std::clamp(reset, 0, std::max(count - 1, 0));
    }
};

// The presets of one panel: the manager and the panel seen as its preset object. The panel owns
// this record, so both go with the panel; the item's current-preset record outlives them.
class PanelPresets final : public ZeObject
{
public:
    explicit PanelPresets(ZeControl& panel)
        : object(panel)
    {
    }
    // Declared before the manager on purpose: members are destroyed in reverse order, so the
    // manager, which gets a pointer to this object in Setup, goes first and never outlives what it
    // points to.
    ZeControlPresetObject object;
    ZePresetManager manager;
};

// Every panel and tab holder made here is placed through this helper. A given column layout wins;
// without one the control gets a new top row of the parent, so callers may pass a null column.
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
    // The empty test has to come first, since Count() - 1 would be -1 for a target without
    // layouts. The null check below then covers both that case and a null entry. Buttons and check
    // boxes added one after another therefore end up side by side in the same row.
    ZeLayout* layout = target.layouts.IsEmpty() ? nullptr : target.layouts[target.layouts.Count() - 1];
    if (layout == nullptr)
        layout = ZeSideLayout::ZeSideLayout_Top(&target);
    layout->AddControl(&control);
}
} // namespace

// ---- the item's panel presets and "To all" ----

void ZeCustomGUIItem::SetupPanelPresets(ZeControl& panel, const ZeString& word, ZeCurrentPreset& current)
{
    // The record goes into the panel's slots before anything is set up, so the manager and preset
    // object already have an owner when the buttons and handlers start to refer to them. A
    // negative index means the slot was not taken; the panel then simply has no preset buttons.
    auto* presets = new PanelPresets(panel);
    if (panel.propertySlots.Insert(kPanelPresetsTag, ZeSlotValue::Object(presets, ZeSlotOwnership::Owned)) < 0)
        return;
    // The word becomes part of the preset set's name, "Shadow" giving "CustomGUIDesigner_Shadow".
    // Panels that pass the same word use the same name, whatever item they belong to, and changing
    // a word changes the name under which the presets are looked up.
    ZeString name("CustomGUIDesigner_");
    name.Append(word);
    ZePresetManager& manager = presets->manager;
    manager.Setup(&presets->object, name, &panel, ZeString());
    manager.SetCurrentPresetRecord(&current);
    manager.CreatePresetButtons(&panel, 1, false, true, true);
    manager.AddClipboardButtons(&panel);
    // A loaded preset writes the settings without passing through the single controls' change
    // events, so the item is told here. The lambda captures the item itself, which has to live as
    // long as the manager.
    manager.OnPresetLoaded.AddHandler(&manager, [this](ZePresetEventArgs&) { NotifyChanged(); });
}

// Makes the caption button that spreads one settings group. The group number travels in the
// button's slot 0, from where OnToAllClicked reads it back, so one handler serves the buttons of
// all sections.
ZeCaptionButton* ZeCustomGUIItem::AddToAllButton(ZeControl& panel, int32_t section)
{
    auto* button = new ZeCaptionButton(ZeString("ToAll"), Text("To all"), false, ZeBoolBinding());
    // Key 0 is a fixed agreement with OnToAllClicked. If the two differ, the handler no longer
    // finds the number and falls back to section 0.
    button->slots.Insert(0, ZeSlotValue::Plain(section));
    button->ClickEvent.AddHandler(button, [this, button](ZeControlEventArgs&) { OnToAllClicked(*button); });
    panel.AddCaptionButton(button);
    button->SetHelp(ZeString("<name>To all</name> button copies settings in this panel too all controls of this "
                             "type in the project. If more than one control is selected, the settings are copied "
                             "only to the selection."));
    return button;
}

// Writes one settings group through the same Store method that the item uses for saving, narrowed
// by the section number. The element is renamed to "Settings" first, and the caller keeps
// ownership of it.
void ZeCustomGUIItem::SaveGroupToElement(ZeXMLElement& settings, int32_t section)
{
    settings.SetName(ZeString("Settings"));
    ZeStoreContext save{ZeStoreContext::kSaving, &settings};
    Store(save, false, section);
}

// Has two outcomes: a plain click copies the group to the other items of this type, while a click
// with the modifier held puts the group on the clipboard as XML and changes no item.
void ZeCustomGUIItem::OnToAllClicked(ZeCaptionButton& button)
{
    const int32_t slot = button.slots.Find(0);
    const int32_t section = slot >= 0 ? static_cast<int32_t>(button.slots.GetValue(slot).GetPlain()) : 0;
    // The modifier state is asked from the control that owns the button. Without an owner it
    // counts as 0, which leads to the plain copy.
    ZeControl* asking = button.owner;
    const uint8_t modifiers = asking != nullptr ? asking->GetModifierKeys() : 0;
    if ((modifiers & kAltKey) == 0)
    {
        // The copy comes first, so that the owner's SetSize(1) call already meets the changed
        // items. An item without an owner still runs the copy and skips just that call.
        CopyGroupToSameType(section);
        if (owner != nullptr)
            owner->SetSize(1);
        return;
    }
    ZeXMLElement settings;
    SaveGroupToElement(settings, section);
    ZeClipboard::SetXML(settings, true);
}

// ---- image loading ----

bool (*ZeCustomGUIItem::s_selectAndLoadImage)(ZeControl* owner, ZeBitmap& image, const ZeString& title,
                                              const ZeString& id, const ZeString& startPath) = nullptr;

// The item's settings window acts as the parent of file dialogs. The result is null when the item
// has no owner or the owner has no such window at the moment, so callers must be able to pass null
// on.
ZeControl* ZeCustomGUIItem::GetDialogOwner() const noexcept
{
    return owner != nullptr ? owner->itemSettingsWindow.get() : nullptr;
}

// The common path behind the knob, slider and XY pad loaders. The item reports a change only when
// a picture was really loaded; a cancelled or failed selection returns false and raises no event.
bool ZeCustomGUIItem::LoadCustomImage(ZeBitmap& image)
{
    const ZeString title("Load image");
    const ZeString id("CustomGUIDesigner_LoadImage");
    // A function installed in s_selectAndLoadImage replaces the built-in selector completely, with
    // the same owner, title and id. The pointer is static, so one assignment affects all items at
    // once.
    const bool loaded = s_selectAndLoadImage != nullptr
                            ? s_selectAndLoadImage(GetDialogOwner(), image, title, id, ZeString())
                            : SelectAndLoadImage(GetDialogOwner(), image, title, id, nullptr, ZeString());
    if (loaded)
        NotifyChanged();
    return loaded;
}

// This method and the slider and XY pad versions have the signature that AddLoadImageButton
// expects for its loader, so a panel can name the one that fits its picture.
bool ZeCustomGUIItem::LoadKnobImage(ZeBitmap& image)
{
    return LoadCustomImage(image);
}

bool ZeCustomGUIItem::LoadSliderImage(ZeBitmap& image)
{
    return LoadCustomImage(image);
}

bool ZeCustomGUIItem::LoadXYPadImage(ZeBitmap& image)
{
    return LoadCustomImage(image);
}

// Returns whether there was anything to clear. A bitmap with a zero width or height counts as
// empty and leaves early, so pressing the button twice raises one change event and not two.
bool ZeCustomGUIItem::ClearCustomImage(ZeBitmap& image)
{
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
        return false;
    image.Clear();
    NotifyChanged();
    return true;
}

// Builds the path from the global data folder downwards, as Data, then GUI, then Images. Nothing
// here checks that the folder exists.
ZeString ZeCustomGUIItem::GetStockImageFolder()
{
    return ZeFile::CombinePath(ZeFile::CombinePath(ZeModule::GetDataPath_Global(ZeString("Data")), ZeString("GUI")),
                               ZeString("Images"));
}

bool ZeCustomGUIItem::LoadStockImage(ZeBitmap& image, const ZeString& name)
{
    (void)image;
    (void)name;
    return false;
}

// ---- the colorize and shadow panels ----

ZePanel* ZeCustomGUIItem::CreateColorizePanel(ZeControl& parent, ZeLayout* column, ZeColorAdjustment& adjustment,
                                              bool* collapsed, const ZeString& caption, ZeCurrentPreset* preset,
                                              int32_t section)
{
    (void)adjustment;
    auto* panel = new ZePanel(&parent, ZeString("Colorize"), true);
    panel->SetCaption(caption, 1);
    panel->flags.collapsable = true;
    // The fold state is bound to the caller's bool and not copied, so it survives closing and
    // reopening the editor. The bool must outlive the panel; with null the panel keeps its default
    // state.
    if (collapsed != nullptr)
        panel->SetCollapsed(ZeBoolBinding::Outside(collapsed));
    panel->layoutRatio.y = 0;
    PlaceInColumn(parent, column, *panel);
    // All colorize panels share the word "Colorize" and thus one preset name, while the record of
    // the current preset can differ. An item with several such panels passes its own record for
    // each; null selects the item's colorizePreset.
    SetupPanelPresets(*panel, ZeString("Colorize"), preset != nullptr ? *preset : colorizePreset);
    if (section > 0)
        AddToAllButton(*panel, section);
    return panel;
}

// Unlike the colorize panel, the shadow panel has fixed state: the item's own fold flag, preset
// record and group number, so an item is meant to have one of them, and the "To all" button is
// always added.
ZePanel* ZeCustomGUIItem::CreateShadowPanel(ZeControl& parent, ZeLayout* column)
{
    auto* panel = new ZePanel(&parent, ZeString("Shadow"), true);
    panel->SetCaption(ZeString("Shadow"), 1);
    panel->flags.collapsable = true;
    panel->SetCollapsed(ZeBoolBinding::Outside(&shadowCollapsed));
    panel->layoutRatio.y = 0;
    PlaceInColumn(parent, column, *panel);
    SetupPanelPresets(*panel, ZeString("Shadow"), shadowPreset);
    AddToAllButton(*panel, ZeCustomGUIGroup::kShadow);
    return panel;
}

// ---- the panel builder ----

ZePanel* ZeCustomGUIPanelBuilder::AddSection(ZeCustomGUIItem& item, ZeControl& parent, ZeLayout* column,
                                             const ZeCustomGUISection& section)
{
    // Turns a section description into a finished panel. The caption buttons are added in the
    // order presets, "To all", enable, and each group depends on its own fields, so a section with
    // none of them set is a plain collapsible panel.
    auto* panel = new ZePanel(&parent, ZeString::FromUTF8(section.id), true);
    panel->SetCaption(ZeString::FromUTF8(section.caption), section.captionType);
    panel->flags.collapsable = true;
    if (section.collapsed != nullptr)
        panel->SetCollapsed(ZeBoolBinding::Outside(section.collapsed));
    panel->layoutRatio.y = 0;
    if (section.help != nullptr && section.help[0] != 0)
        panel->SetHelp(ZeString::FromUTF8(section.help));
    PlaceInColumn(parent, column, *panel);
    // Presets need both the word and the record: the word names the set, the record remembers the
    // choice. With either one missing the section gets no preset buttons.
    if (section.presetWord != nullptr && section.preset != nullptr)
        item.SetupPanelPresets(*panel, ZeString::FromUTF8(section.presetWord), *section.preset);
    if (section.toAllSection > 0)
        item.AddToAllButton(*panel, section.toAllSection);
    if (section.enabled != nullptr)
        AddEnableButton(item, *panel, *section.enabled);
    return panel;
}

// The button works directly on the caller's flag, and its change event tells the item. Both the
// flag and the item are held by reference, so they must live at least as long as the panel.
ZeCaptionButton* ZeCustomGUIPanelBuilder::AddEnableButton(ZeCustomGUIItem& item, ZeControl& panel, bool& flag)
{
    ZeContentPtr content(ZeString("Enable"), 47);
    content.Edit().SetIcon(kZeIconEnable);
    ZeCaptionButton* button =
        ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&flag), &panel, false, content);
    button->SetHelp(ZeString("<name><img icon=enable> Enable</name> button enables or disables the feature."));
    panel.AddCaptionButton(button);
    button->ChangeEvent.AddHandler(button, [&item](ZeControlEventArgs&) { item.NotifyChanged(); });
    return button;
}

// The single link between a control's change event and the item. The handler keeps a reference to
// the item, not to the builder, so a builder may go out of scope while its controls stay in use.
void ZeCustomGUIPanelBuilder::Forward(ZeCustomGUIItem& item, ZeControl& control)
{
    control.ChangeEvent.AddHandler(&control, [&item](ZeControlEventArgs&) { item.NotifyChanged(); });
}

// Builds the tab row above and a transparent page panel that fills the rest. The holder starts
// without pages: AddTabPage fills it, then BindTabSelection connects the stored selection.
ZeTabSetHolder* ZeCustomGUIPanelBuilder::AddTabHolder(ZeCustomGUIItem& item, ZeControl& parent, ZeLayout* column,
                                                      const ZeString& id)
{
    auto* holder = new ZeTabSetHolder(&parent, id);
    PlaceInColumn(parent, column, *holder);
    holder->tabSet = new ZeTabSet(holder, ZeString("TabSet"), true);
    holder->tabSet->SetHelp(ZeString("<name>Tab selector</name> switches between subsections."));
    holder->tabSet->layoutRatio = ZePoint{100, 0};
    ZeSideLayout::ZeSideLayout_Top(holder)->AddControl(holder->tabSet);
    ZeString pagesId(id);
    pagesId.Append(ZeString("Panel"));
    holder->pagePanel = new ZePanel(holder, pagesId, true);
    holder->pagePanel->SetCaptionVisible(false);
    holder->pagePanel->flags.transparent = true;
    // Pages are stacked over one another in an overlay layout, as just one of them is shown at a
    // time.
    holder->pageLayout = new ZeOverlayLayout(holder->pagePanel);
    holder->SetOverlayControl(holder->pagePanel);
    // A tab change reaches the item in two steps: the tab set fires the holder's change event, and
    // Forward passes that on to the item. Code that listens to the holder therefore hears of tab
    // changes too.
    holder->tabSet->ChangeEvent.AddHandler(holder, [holder](ZeControlEventArgs&) { holder->FireChangeEvent(); });
    Forward(item, *holder);
    return holder;
}

// Adds the page to the overlay layout and to the tab set in one go, so the order of these calls
// decides the tab index that BindTabSelection stores.
ZePanel* ZeCustomGUIPanelBuilder::AddTabPage(ZeTabSetHolder& holder, const ZeString& name)
{
    auto* page = new ZePanel(holder.pagePanel, name, false);
    holder.pageLayout->AddControl(page);
    holder.tabSet->AddTab(ZeContentPtr(name, kTextFlags), page, 0);
    return page;
}

// Call this after the last AddTabPage, since the field is limited to the tabs that exist at this
// moment. With 3 tabs a stored 5 becomes 2; called too early, with no tabs, it would reset the
// stored selection to 0.
void ZeCustomGUIPanelBuilder::BindTabSelection(ZeTabSetHolder& holder, int32_t& field)
{
    const int32_t count = holder.tabSet->GetTabCount();
    field = count > 0 ? std::clamp(field, 0, count - 1) : 0;
    holder.tabSet->SetSelection(&field, field, false);
}

// The last step shared by the value, choice, colour, check and edit controls. A null caption means
// that the caller has placed the control itself; otherwise the control is placed together with its
// label.
void ZeCustomGUIPanelBuilder::Finish(ZeControl& control, const char* caption, const char* help)
{
    if (help != nullptr && help[0] != 0)
        control.SetHelp(ZeString::FromUTF8(help));
    if (caption != nullptr)
        ZeControl::AddWithLabel(m_target, Text(caption), &control);
    Forward(m_item, control);
}

ZeValueButton* ZeCustomGUIPanelBuilder::AddValue(const char* id, const char* caption, ZeValueBinding* binding,
                                                 const char* help)
{
    auto* button = new ZeValueButton(m_target, ZeString::FromUTF8(id), binding, true);
    Finish(*button, caption, help);
    return button;
}

// The field is bound by address, so the control edits the item's own value at once and no apply
// step exists. The same holds for the integer, percent and choice variants, and the field must
// outlive the control.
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
        new ZeSwitcher(m_target, ZeString::FromUTF8(id), new ChoiceBinding(field, names, count, reset), true, true);
    Finish(*switcher, caption, help);
    return switcher;
}

// The names, their count and the default index all come from the same table, so the list shown and
// its reset cannot drift apart. ZeCustomGUINames fills count, which has to happen before the other
// overload is called.
ZeSwitcher* ZeCustomGUIPanelBuilder::AddChoice(const char* id, const char* caption, int32_t& field,
                                               ZeCustomGUIEnum table, const char* help)
{
    int32_t count = 0;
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
    // The box is placed here, either in a row of its own or next to the previous control. Its
    // caption is part of the box, which is why Finish below gets a null caption: a label would
    // repeat the text and place the box twice.
    if (newRow)
        ZeSideLayout::ZeSideLayout_Top(m_target)->AddControl(box);
    else
        AddToLastLayout(*m_target, *box);
    Finish(*box, nullptr, help);
    return box;
}

ZeEdit* ZeCustomGUIPanelBuilder::AddEdit(const char* id, const char* caption, ZeString& field, const char* help)
{
    auto* edit = new ZeEdit(m_target, ZeString::FromUTF8(id), field, false);
    // This handler is added before Finish adds the forwarding one. Keep that order: the item
    // should find the new text in the field when it is told about the change.
    edit->ChangeEvent.AddHandler(edit, [edit, &field](ZeControlEventArgs&) { field = edit->GetText(); });
    Finish(*edit, caption, help);
    return edit;
}

// Does not go through Finish: a click is not a value change, so the item hears of it only if the
// action itself reports it, as LoadCustomImage and ClearCustomImage do.
ZeButton* ZeCustomGUIPanelBuilder::AddButton(const char* id, const char* caption, const char* help,
                                             std::function<void()> onClick, int32_t minimalHeight)
{
    auto* button = new ZeButton(m_target, ZeString::FromUTF8(id), Text(caption));
    if (minimalHeight > 0)
        button->minimalClientSize.height = minimalHeight;
    if (help != nullptr && help[0] != 0)
        button->SetHelp(ZeString::FromUTF8(help));
    // The action is kept by the button (its property slots own it), as handlers hold small copies.
    auto* action = new ClickAction;
    action->run = std::move(onClick);
    // The click handler is connected only when the slot has taken the action, because the handler
    // uses a bare pointer that relies on the slot keeping the object alive.
    if (button->propertySlots.Insert(kClickActionTag, ZeSlotValue::Object(action, ZeSlotOwnership::Owned)) >= 0)
        button->clickEvent.AddHandler(button, [action](ZeControlEventArgs&) { action->run(); });
    AddToLastLayout(*m_target, *button);
    return button;
}

ZeButton* ZeCustomGUIPanelBuilder::AddLoadImageButton(const char* id, const char* caption, ZeBitmap& image,
                                                      bool (ZeCustomGUIItem::*loader)(ZeBitmap&), const char* help,
                                                      int32_t minimalHeight)
{
    // The item's address is copied so that the lambda does not capture the builder, which may be
    // gone when the button is clicked. The image is captured by reference and must outlive the
    // button.
    ZeCustomGUIItem* item = &m_item;
    return AddButton(
        id, caption, help, [item, &image, loader] { (item->*loader)(image); }, minimalHeight);
}

ZeButton* ZeCustomGUIPanelBuilder::AddClearImageButton(const char* id, const char* caption, ZeBitmap& image,
                                                       const char* help, int32_t minimalHeight)
{
    ZeCustomGUIItem* item = &m_item;
    return AddButton(
        id, caption, help, [item, &image] { item->ClearCustomImage(image); }, minimalHeight);
}

// ---- the units inside panel of knobs and sliders ----

ZePanel* ZeCustomGUIValueItem::CreateUnitsInsidePanel(ZeControl& parent, ZeLayout* column)
{
    // Fills in a section description for the item's own fields, so the fold state, the enable flag
    // and the current preset all live in the item and are shared by every panel opened for it.
    ZeCustomGUISection section;
    section.id = "UnitsInside";
    section.caption = "Units inside";
    section.collapsed = &unitsInsideCollapsed;
    section.enabled = &showUnitsInside;
    // The preset word differs from the panel's id, and knobs and sliders use the same one, so a
    // preset saved in either editor is offered in the other.
    section.presetWord = "KnobUnitsInside";
    section.preset = &unitsInsidePreset;
    section.toAllSection = ZeCustomGUIGroup::kUnitsInside;
    return ZeCustomGUIPanelBuilder::AddSection(*this, parent, column, section);
}
