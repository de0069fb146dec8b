// The standard Easy screen: group panels, tabs, control rows, the controls of each editor mode, the
// bar groups, the bottom switches and the pages of the device's custom GUI.
//
// [SECTION] helpers
// [SECTION] groups and tabs
// [SECTION] controls
// [SECTION] the device's custom GUI
// [SECTION] the build

#include "modulation/editors/ZeEasyScreen.h"

#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeLinkLabel.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeOrderControl.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "controls/values/ZeXYPad.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeSTMLDocument.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/ZeTextHelpers.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterBarGraph.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterMeter.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "modulation/multiparameters/ZeTextList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "plugin/state/ZeDevices.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// [SECTION] helpers --------------------------------------------------------------------------------------

namespace
{
// The editor modes ("GUIEditorMode2") that the builder tells apart.
enum EasyMode : int32_t
{
    kModeNormal = 0,
    kModeBig = 1,
    kModeButton = 2,
    kModeButtonLabelNext = 3,
    kModeButtonLabelAligned = 4,
    kModeSlider = 5,
    kModeSliderLabelNext = 6,
    kModeSliderLabelAligned = 7,
    kModeCheckBox = 8,
    kModeCheckBoxes = 9,
    kModeCheckBoxesBelow = 11,
    kModeSwitcher = 12,
    kModeSwitcherNoArrows = 13,
    kModeSelector = 14,
    kModeSelectorBig = 15,
    kModeTitleButton = 16,
    kModeTitleEnable = 17,
    kModeXYFirst = 18,
    kModeXYLast = 21,
    kModeSpacer = 22,
    kModeDelimiter = 23,
    kModeMeterFirst = 24,
    kModeMeterLast = 27,
    kModeBarsStart = 28,
    kModeBarsHorizontal = 29,
    kModeBarsEnd = 30,
    kModeOrder = 31,
    kModeOrderBig = 32,
};
constexpr int32_t kPanelColor = 16;
constexpr int32_t kPanelRectangle = 17;
constexpr int32_t kPanelNone = 18;
constexpr int32_t kMaxRowControls = 16;

ZeContentPtr EasyStml(const char* text)
{
    auto document = std::make_unique<ZeSTMLDocument>();
    document->Parse(ZeString::FromLatin1(text));
    return ZeContentPtr(std::move(document));
}

bool EasyIsShown(const ZeMultiParameter& m)
{
    return !m.Name.IsEmpty() && m.Name[0] != u'*';
}

bool EasyIsRandomName(const ZeString& name)
{
    return name.EqualsNoCase(ZeString("random")) || name.EqualsNoCase(ZeString("randomize"));
}

/// Bank i's name as set (empty when it has none).
ZeString EasyBankName(const ZeMultiParameter& m, int32_t i)
{
    return m.BankName.GetItemText(i);
}

/// The working state of one build.
struct EasyBuild
{
    ZeAudioPlugin& plugin;
    ZeControl& panel;
    std::vector<ZeMultiParameter*> shown = {};
    ZeString tabName = {};
    ZeString groupName = {};
    bool anyGroup = false;
    /// Set once a lock (button or caption button) was made: the manual documents the first one only.
    bool lockDocumented = false;
    /// What the control just made prepared for its lock: the caption static that takes it and the
    /// layout it goes to the front of (both null when the lock goes into the control itself), and
    /// whether the control shows its name beside it (the lock then sits at the bottom left).
    ZeControl* lockHost = nullptr;
    ZeLayout* lockLayout = nullptr;
    bool lockCaptioned = false;
    ZePanel* tabPanel = nullptr;
    ZeTabSet* tabSet = nullptr;
    ZePanel* pageArea = nullptr;
    ZeControl* container = nullptr;
    ZeLayout* groupRow = nullptr;
    ZeControl* firstOfRow = nullptr;
    ZeControl* lastOfRow = nullptr;
    ZeControl* groupPanel = nullptr;
    ZeLayout* controlRow = nullptr;
    /// The panel of name-aligned controls of the row (a two-column grid), or null.
    ZeControl* labelGrid = nullptr;
    int32_t rowControls = 0;
    int32_t rowUnits = 0;
    int32_t widestRow = 0;
    /// The "Meters" panel of the group's horizontal meters and its grid (made by the first one).
    ZeControl* meterGroup = nullptr;
    ZeControl* meterPanel = nullptr;
    ZeLayoutGrid* meterGrid = nullptr;
    /// The names of the device's custom GUI pages: standard groups on a tab of one of these names
    /// are not built.
    std::vector<ZeString> customPages = {};
};

/// The panel's last layout becomes its first, so that it claims its space first.
void EasyMoveLastLayoutFirst(ZeControl& control)
{
    const int32_t last = control.layouts.Count() - 1;
    if (last > 0)
    {
        ZeLayout* layout = control.layouts[last];
        control.layouts.RemoveAt(last, true, false);
        control.layouts.Insert(0, layout);
    }
}

void EasySettleWidestRow(EasyBuild& b)
{
    b.widestRow = std::max(b.widestRow, b.rowUnits);
    if (b.groupPanel != nullptr && b.groupPanel->layoutRatio.x > 0)
        b.groupPanel->layoutRatio.x = 100 * std::max(b.widestRow, 1);
}

// [SECTION] groups and tabs ------------------------------------------------------------------------------

enum class EasyTabPanelPlace
{
    TopRow,
    WholeScreen,
};

/// The tab panel of a tab name, made on its first use (a caption unless it opens the screen): in a
/// top row of its own, or filling the screen (the custom GUI's pages).
void EasyEnsureTabPanel(EasyBuild& b, bool first, EasyTabPanelPlace place = EasyTabPanelPlace::TopRow)
{
    if (b.tabPanel != nullptr)
        return;
    b.tabPanel = new ZePanel(&b.panel, ZeString("EasyScreenTabset"), !first);
    if (!first)
        b.tabPanel->controlType = 3;
    if (place == EasyTabPanelPlace::WholeScreen)
    {
        b.tabPanel->layoutRatio.y = 100;
        b.panel.SetOverlayControl(b.tabPanel);
    }
    else
    {
        b.tabPanel->layoutRatio.y = 0;
        ZeSideLayout::ZeSideLayout_Top(&b.panel)->AddControl(b.tabPanel);
    }
    b.tabSet = new ZeTabSet(b.tabPanel, ZeString("EasyScreenTabset"), true);
    b.tabSet->SetHelp(ZeString("<name>Tab selector</name> switches between subsections."));
    b.tabSet->layoutRatio = ZePoint{100, 0};
    b.tabSet->SetFont(4);
    ZeSideLayout::ZeSideLayout_Top(b.tabPanel)->AddControl(b.tabSet);
    b.pageArea = new ZePanel(b.tabPanel, ZeString("EasyScreenTabsetPanel"), false);
    b.tabPanel->SetOverlayControl(b.pageArea);
    new ZeOverlayLayout(b.pageArea);
}

void EasyStartGroupPanel(EasyBuild& b, ZeMultiParameter& m)
{
    if (b.groupRow == nullptr || !m.GUISameRow)
    {
        b.groupRow = ZeSideLayout::ZeSideLayout_Top(b.container);
        b.firstOfRow = nullptr;
        b.lastOfRow = nullptr;
    }
    ZeControl* group = nullptr;
    if (m.GUIEditorMode == kModeSpacer || m.GUIPanelType == kPanelNone)
    {
        auto* plain = new ZePanel(b.container, b.groupName, false);
        plain->minimalSize = ZeSize{6, 2};
        group = plain;
    }
    else if (m.GUIPanelType == kPanelColor || m.GUIPanelType == kPanelRectangle)
    {
        // A painted group: filled with the group colour, or framed in it with rounded corners.
        auto* shape = new ZeFramedPanel(b.container, b.groupName, false);
        shape->layoutBorder = ZePoint{0, 0};
        const ZeColor color = ZeColor::FromUInt32(m.GUIGroupColor | 0xFF000000u);
        if (m.GUIPanelType == kPanelColor)
        {
            shape->fillColor = color;
        }
        else
        {
            shape->fillAlpha = 0;
            shape->borderColor = color;
            shape->borderAlpha = 255;
            shape->cornerStyle = 1;
            shape->cornerSize = 4;
        }
        new ZeOccupyBorderLayout(shape, 8, 8, 8, 8);
        group = shape;
    }
    else
    {
        auto* captioned = new ZePanel(b.container, b.groupName, true);
        // Panel, Control, Display and Edit looks; the device list may swap the first two.
        static const int32_t kTypes[4] = {3, 4, 5, 6};
        int32_t look = std::clamp(m.GUIPanelType / 4, 0, 3);
        if (b.plugin.GetEditorOptions().swapPanelAndControl && look < 2)
            look = 1 - look;
        captioned->controlType = b.groupName.IsEmpty() ? 0 : kTypes[look];
        const int32_t variant = m.GUIPanelType % 4;
        captioned->SetCaption(b.groupName, variant == 3 ? 0 : variant + 1);
        // The multiparameter keeps whether its group is collapsed, so a device or preset restores it.
        captioned->flags.collapsable = true;
        captioned->SetCollapsed(ZeBoolBinding::Outside(&m.GUICollapsed));
        if (m.GUIGroupColor > 0xFFFFFFu)
            captioned->colorize = ZeColor::FromUInt32(m.GUIGroupColor);
        group = captioned;
    }
    group->layoutRatio = ZePoint{m.GUIResizable ? 100 : 0, m.GUIResizableY ? 100 : 0};
    b.groupRow->AddControl(group);
    // The group panels of a row collapse together: each links to the next and the last back to the
    // first, unless a panel asks to collapse on its own.
    if (b.firstOfRow != nullptr && b.lastOfRow != nullptr && !m.GUISeparateCollapse)
    {
        b.lastOfRow->collapseRingNext = group;
        group->collapseRingNext = b.firstOfRow;
    }
    b.lastOfRow = group;
    if (b.firstOfRow == nullptr)
        b.firstOfRow = group;
    b.groupPanel = group;
    b.anyGroup = true;
    b.controlRow = nullptr;
    b.labelGrid = nullptr;
    b.rowControls = 0;
    b.rowUnits = 0;
    b.widestRow = 0;
}

/// Steps 1 to 4 of a multiparameter: its group, its tab and, when needed, its group panel. False
/// while the multiparameter's tab is a custom page (it then gets no control).
bool EasyPlaceGroup(EasyBuild& b, ZeMultiParameter& m, bool first, bool& skipping)
{
    const int32_t hash = m.Group.FindChar(u'#');
    const ZeString tab = hash >= 0 ? m.Group.Mid(0, hash) : ZeString();
    const ZeString group = hash >= 0 ? m.Group.Mid(hash + 1, m.Group.Length() - hash - 1) : m.Group;
    const bool tabChange = hash >= 0 && !tab.EqualsNoCase(b.tabName);
    if (!group.EqualsNoCase(b.groupName) || tabChange || !b.anyGroup)
    {
        const bool groupChange = !group.EqualsNoCase(b.groupName) || tabChange;
        if (groupChange)
            EasySettleWidestRow(b);
        b.groupName = group;
        if (tabChange)
        {
            b.tabName = tab;
            const bool customPage = std::any_of(b.customPages.begin(), b.customPages.end(),
                                                [&tab](const ZeString& page) { return page.EqualsNoCase(tab); });
            if (customPage)
            {
                // The device's custom GUI shows this tab: its groups get no controls.
                b.groupRow = nullptr;
                skipping = true;
            }
            else if (!tab.IsEmpty())
            {
                EasyEnsureTabPanel(b, first);
                auto* page = new ZePanel(b.pageArea, group, false);
                b.tabSet->AddTab(ZeContentPtr(tab, 24), page, 0);
                b.pageArea->layouts[b.pageArea->layouts.Count() - 1]->AddControl(page);
                b.tabSet->BindSelection(&m.GUISelectedTab);
                b.container = page;
                b.groupRow = nullptr;
                skipping = false;
            }
            else
            {
                // A group that begins with "#" ends the tab: back to the panel.
                b.container = &b.panel;
                b.tabPanel = nullptr;
                b.groupRow = nullptr;
                skipping = false;
            }
        }
        if (groupChange && !skipping)
            EasyStartGroupPanel(b, m);
    }
    if (b.groupPanel == nullptr && !skipping)
    {
        auto* plain = new ZePanel(b.container, ZeString(), false);
        plain->minimalSize = ZeSize{6, 2};
        ZeSideLayout::ZeSideLayout_Top(b.container)->AddControl(plain);
        b.groupPanel = plain;
        b.anyGroup = true;
    }
    return !skipping;
}

// [SECTION] controls -------------------------------------------------------------------------------------

/// The control row for the next control (step 9): the current one continues with "GUISameRow".
void EasyPrepareRow(EasyBuild& b, ZeMultiParameter& m)
{
    if (b.controlRow != nullptr && m.GUISameRow && b.rowControls < kMaxRowControls)
    {
        auto* spacer = new ZePanel(b.groupPanel, ZeString("4"), false);
        spacer->minimalSize = ZeSize{8, 8};
        spacer->layoutRatio = ZePoint{0, 0};
        b.controlRow->AddControl(spacer);
        return;
    }
    EasySettleWidestRow(b);
    b.labelGrid = nullptr;
    b.rowControls = 0;
    b.rowUnits = 0;
    if (!b.groupPanel->children.IsEmpty())
        ZeSideLayout::ZeSideLayout_Top(b.groupPanel);
    b.controlRow = ZeSideLayout::ZeSideLayout_Top(b.groupPanel);
    auto* spacer = new ZePanel(b.groupPanel, ZeString("4"), false);
    spacer->minimalSize = ZeSize{8, 8};
    spacer->layoutRatio = ZePoint{0, 0};
    b.controlRow->AddControl(spacer);
}

/// A holder panel named after the multiparameter in the control row, whose overlay control is
/// the control made in it.
ZePanel* EasyHolder(EasyBuild& b, const ZeMultiParameter& m)
{
    auto* holder = new ZePanel(b.groupPanel, m.Name, false);
    b.controlRow->AddControl(holder);
    return holder;
}

/// A control showing the multiparameter's value (a switch, a bank's boxes, a title button) follows
/// it: at every change of the value and at every refresh of the plug-in's multiparameter controls
/// (a preset, an undo, a host move). The owner keeps the subscriptions. The update is quiet: it
/// never clicks the control back.
template <typename Apply> void EasyFollowValue(ZeControl* owner, ZeMultiParameter& m, Apply apply)
{
    ZeGlobalEventLock lock;
    m.Value.OnChange.AddHandler(owner, [apply](ZeParameterEventArgs&) { apply(); });
    if (ZeAudioPlugin* plugin = m.GetPlugin())
        plugin->OnMultiParameterControls.AddHandler(owner, [apply](ZePluginEventArgs&) { apply(); });
}

/// The title button or the enable button of a group panel (editor modes "Title button" and "Title
/// enable button"): a caption button of the group panel that toggles the multiparameter.
void EasyTitleButton(ZeControl& group, ZeMultiParameter& m, bool enable)
{
    ZeCaptionButton* button = nullptr;
    if (enable)
    {
        // The standard enable switch: it switches the group panel on and off with the value.
        ZeContentPtr content = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
        button =
            ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Value(m.GetValue() >= 0.5), &group, false, content);
    }
    else
    {
        const ZeContentPtr content =
            EasyIsRandomName(m.Name) ? ZeContentPtr_LiteralIcon(nullptr, kZeIconRandomize) : ZeContentPtr(m.Name, 24);
        button = new ZeCaptionButton(m.Name, content, false, ZeBoolBinding::Value(m.GetValue() >= 0.5));
        button->switchable = m.Mode != ZeMultiParameter::kTrigger;
    }
    button->SetHelp(m.Info);
    if (m.GUIColor > 0xFFFFFFu)
    {
        button->colorize = ZeColor::FromUInt32(m.GUIColor);
        button->keepOwnColor = true;
    }
    ZeMultiParameter* target = &m;
    button->ClickEvent.AddHandler(&group, [target](ZeControlEventArgs&)
                                  { ZeMultiParameterControls::OnSwitchClicked(*target); });
    button->MessageEvent.AddHandler(&group, [target](ZeControlEventArgs& args)
                                    { ZeMultiParameterControls::OnControlMouse(*target, args); });
    group.AddCaptionButton(button);
    // The button shows the value (an enable button also enables its group by it) and is usable and
    // shown as the multiparameter is.
    const auto follow = [target, button]
    {
        button->SetSwitched(target->GetValue() >= 0.5);
        button->SetEnabled(target->IsActive());
        button->SetVisible(target->IsShown(false));
    };
    follow();
    EasyFollowValue(&group, m, follow);
}

/// Knobs, trackers and value buttons go into the documentation as the multiparameter says.
void EasyDocument(ZeControl* control, const ZeMultiParameter& m)
{
    control->flags.documented = m.GenerateDoc;
}

void EasyWire(ZeControl* control, ZeMultiParameter& m, bool groupColor)
{
    control->SetHelp(m.Info);
    const uint32_t color = groupColor ? m.GUIGroupColor : m.GUIColor;
    if (color > 0xFFFFFFu)
        control->colorize = ZeColor::FromUInt32(color);
}

/// The multiparameter's settings gesture on the control made for it (or its holder, which sees
/// the messages of the controls inside it): one subscription per made control, so that a control
/// inside a holder does not open the window twice.
void EasyListen(ZeControl* control, ZeMultiParameter& m)
{
    ZeMultiParameterControls::SubscribeControlMouse(m, *control);
}

/// The control placed for the multiparameter is enabled while the multiparameter is active and
/// shown while it is shown (an "Advanced" one only while the plug-in shows advanced controls): at
/// once, and again whenever its "Enabled" or "Visible" changes or the plug-in refreshes its
/// multiparameters' controls. A control that appears or goes makes its parent lay out again.
void EasyFollowState(ZeControl* control, ZeMultiParameter& m)
{
    ZeMultiParameter* multi = &m;
    const auto apply = [control, multi]
    {
        control->SetEnabled(multi->IsActive());
        if (control->SetVisible(multi->IsShown(false)) && control->parent != nullptr)
            control->parent->RequestLayout();
    };
    apply();
    ZeGlobalEventLock lock;
    m.Enabled.OnChange.AddHandler(control, [apply](ZeParameterEventArgs&) { apply(); });
    m.Visible.OnChange.AddHandler(control, [apply](ZeParameterEventArgs&) { apply(); });
    if (ZeAudioPlugin* plugin = m.GetPlugin())
        plugin->OnMultiParameterControls.AddHandler(control, [apply](ZePluginEventArgs&) { apply(); });
}

/// The inner panel of a check-box bank: it owns the bank's radio group (which clears its members'
/// pointers when it goes before them).
class EasyBankPanel final : public ZePanel
{
public:
    EasyBankPanel(ZeControl* parent, const ZeString& id)
        : ZePanel(parent, id, false)
    {
    }
    ZeRadioGroup group;
};

/// A check-box bank (editor modes "Check-boxes", "Check-boxes horiz" and "Check-boxes horiz below"
/// of a "Banks" multiparameter): one box per bank in a holder, the ticked box picking the bank.
ZeControl* EasyCheckBoxBank(EasyBuild& b, ZeMultiParameter& m)
{
    ZePanel* holder = EasyHolder(b, m);
    auto* inner = new EasyBankPanel(holder, m.Name);
    inner->layoutRatio = ZePoint{0, 0};
    holder->SetOverlayControl(inner);
    if (m.GUIShowName)
    {
        auto* caption = new ZeStatic(inner, m.Name, ZeContentPtr(m.Name, 24));
        caption->layoutRatio.x = 100;
        ZeSideLayout::ZeSideLayout_Top(inner)->AddControl(caption);
    }
    new ZeOccupyBorderLayout(inner, 5, 5, 5, 5);
    // "Check-boxes" stack the boxes downwards, the two "horiz" modes side by side.
    ZeLayout* boxes = ZeSideLayout::ZeSideLayout_Inline(inner, m.GUIEditorMode == kModeCheckBoxes ? 1 : 0);
    const int32_t count = std::max(m.BankCount, 1);
    for (int32_t i = 0; i < count; ++i)
    {
        ZeString name = EasyBankName(m, i);
        const bool stml = !name.IsEmpty() && name[0] == u'~';
        ZeContentPtr content;
        if (stml)
        {
            auto document = std::make_unique<ZeSTMLDocument>();
            document->Parse(name.Mid(1, name.Length() - 1));
            content = ZeContentPtr(std::move(document));
        }
        else
            content = ZeContentPtr(name, 24);
        ZeCheckBox* box = nullptr;
        if (m.GUIEditorMode == kModeCheckBoxesBelow)
        {
            // A column a bank: the box without text, its name below it.
            auto* column = new ZePanel(inner, ZeString::FromInteger(i), false);
            column->layoutRatio.x = 100;
            ZeLayout* line = ZeLineLayout::ZeLineLayout_Vertical(column);
            box = new ZeCheckBox(column, ZeString::FromInteger(i), ZeContentPtr(ZeString(), 24));
            line->AddControl(box);
            ZeStatic* label = ZeStatic::ZeStatic_Caption(column, ZeString("Label"), content, false);
            line->AddControl(label);
            label->SetVisible(!name.IsEmpty());
            boxes->AddControl(column);
        }
        else
        {
            box = new ZeCheckBox(inner, ZeString::FromInteger(i), content);
            boxes->AddControl(box);
        }
        box->SetVisible(!name.IsEmpty());
        // The box's colour and help; its messages reach the settings gesture through the holder.
        EasyWire(box, m, false);
        inner->group.Add(box);
        ZeMultiParameter* target = &m;
        box->ChangeEvent.AddHandler(box, [target, i](ZeControlEventArgs&) { target->SelectBank(i); });
    }
    // The ticked box follows the value.
    ZeMultiParameter* target = &m;
    const auto follow = [target, inner]
    {
        const int32_t selected =
            ZeEasyScreenBankIndex(std::max(target->BankCount, 1), target->GetValue(), target->CyclicMode);
        inner->group.Select(inner->group.Get(selected));
    };
    follow();
    EasyFollowValue(inner, m, follow);
    ++b.rowUnits;
    return holder;
}

/// The bar group starting at shown[index]: every shown multiparameter up to and including the
/// next "Bars end" becomes a bar. Answers the index of the last one consumed.
size_t EasyBars(EasyBuild& b, size_t index)
{
    ZeMultiParameter& first = *b.shown[index];
    const bool vertical = first.GUIEditorMode != kModeBarsHorizontal;
    auto* editor = new ZeMultiParameterBarEditor(b.groupPanel, first.Name, vertical);
    b.controlRow->AddControl(editor);
    if (vertical)
        editor->minimalClientSize.height = 150;
    ZeString help;
    size_t last = index;
    for (size_t i = index; i < b.shown.size(); ++i)
    {
        ZeMultiParameter& m = *b.shown[i];
        editor->graph.items.push_back(&m);
        last = i;
        if (i > index && m.GUIEditorMode == kModeBarsEnd)
            break;
        ZeString info = m.Info;
        if (info.FindChar(u'<') < 0 || info.FindChar(u'>') < 0)
            info.ReplaceAll(ZeString("\n"), ZeString("<p>"), true);
        if (!info.IsEmpty())
        {
            if (!help.IsEmpty())
                help.Append(ZeString("<p>"));
            help.Append(info);
        }
    }
    EasyWire(editor, first, true);
    // The bars' help texts together, in place of the first one's alone.
    editor->SetHelp(help);
    // The gesture picks the bar's multiparameter under the pointer.
    EasyListen(editor, first);
    return last;
}

/// An XY pad (editor modes "XY-pad 1" to "XY-pad 4") on the multiparameter at index (X) and the next
/// shown one (Y), which it consumes; returns the index of Y.
size_t EasyXYPad(EasyBuild& b, size_t index)
{
    ZeMultiParameter& x = *b.shown[index];
    ZeMultiParameter& y = *b.shown[index + 1];
    const int32_t size = x.GUIEditorMode - kModeXYFirst;
    static constexpr int32_t kSizes[4] = {100, 180, 256, 350};
    auto* pad = new ZeXYPad(b.groupPanel, x.Name, x.GUIShowName ? x.Name : ZeString(), &x.Value.GetDoubleBinding(),
                            y.GUIShowName ? y.Name : ZeString(), &y.Value.GetDoubleBinding(), false, false, 4);
    pad->minimalClientSize = ZeSize{kSizes[size], kSizes[size]};
    if (x.UsesBankNames())
    {
        // A morph pad: one corner per bank, mixed with the multiparameter's ratio power.
        pad->SetupMorphPad(x.BankCount);
        pad->BindExponent(ZeDoubleReference::Outside(&x.XYRatioPower));
        for (int32_t i = 0; i < x.BankCount; ++i)
        {
            ZeString label = EasyBankName(x, i);
            if (label.IsEmpty())
                label = ZeString::FromUTF16(std::u16string(1, static_cast<char16_t>(u'A' + i)));
            pad->pointContents[static_cast<size_t>(i)] = ZeContentPtr(label, 24);
        }
    }
    else if (size == 0)
    {
        // The small pad keeps its square for the handle: no value text.
        pad->options &= static_cast<uint8_t>(~ZeXYPad::kShowValueText);
    }
    else
    {
        pad->options |= ZeXYPad::kAxisNamesOutside;
    }
    pad->referenceX = x.Value.GetDoubleBinding().GetDefault();
    pad->referenceY = y.Value.GetDoubleBinding().GetDefault();
    b.controlRow->AddControl(pad);
    ++b.rowControls;
    ++b.rowUnits;
    EasyWire(pad, x, false);
    EasyListen(pad, x);
    EasyFollowState(pad, x);
    ZeString help = x.Info;
    if (!x.Info.IsEmpty() && !y.Info.IsEmpty())
        help.Append(ZeString("<p>")).Append(y.Info);
    pad->SetHelp(help);
    return index + 1;
}

/// A meter (editor modes "Meter up horizontal", "Meter down horizontal", "Meter up", "Meter down"):
/// horizontal ones share the group's "Meters" panel below the controls, vertical ones each get a
/// "Meters" panel on the right of the group panel.
void EasyMeter(EasyBuild& b, ZeMultiParameter& m)
{
    const int32_t mode = m.GUIEditorMode;
    const bool horizontal = mode == kModeMeterFirst || mode == kModeMeterFirst + 1;
    const bool down = mode == kModeMeterFirst + 1 || mode == kModeMeterLast;
    ZeControl& group = *b.groupPanel;
    ZeControl* holder = nullptr;
    ZeLayout* into = nullptr;
    if (horizontal)
    {
        if (b.meterGroup != &group || b.meterGrid == nullptr)
        {
            new ZeOccupyBorderLayout(&group, 0, 0, 0, 5);
            EasyMoveLastLayoutFirst(group);
            auto* meters = new ZePanel(&group, ZeString("Meters"), false);
            ZeSideLayout::ZeSideLayout_Bottom(&group)->AddControl(meters);
            EasyMoveLastLayoutFirst(group);
            b.meterGroup = &group;
            b.meterPanel = meters;
            b.meterGrid = new ZeLayoutGrid(meters, 2);
        }
        holder = b.meterPanel;
        into = b.meterGrid;
    }
    else
    {
        new ZeOccupyBorderLayout(&group, 0, 0, 5, 0);
        EasyMoveLastLayoutFirst(group);
        auto* meters = new ZePanel(&group, ZeString("Meters"), false);
        ZeSideLayout::ZeSideLayout_Right(&group)->AddControl(meters);
        EasyMoveLastLayoutFirst(group);
        holder = meters;
        into = ZeSideLayout::ZeSideLayout_Right(meters);
    }
    if (m.GUIShowName)
    {
        auto* caption = ZeStatic::ZeStatic_Caption(holder, m.Name, ZeContentPtr(m.Name, 24), false);
        if (!horizontal)
            caption->layoutRatio.x = 100;
        into->AddControl(caption);
    }
    auto* meter = new ZeMultiParameterMeter(holder, m.Name, m, down);
    meter->orientation = horizontal ? 1 : 2;
    into->AddControl(meter);
    EasyWire(meter, m, false);
    EasyListen(meter, m);
    EasyFollowState(meter, m);
}

/// An order control (editor modes "Order" and "Order big") on the multiparameter's value, filled
/// from its Info text (items, colours, switches, help); without one, one item per bank name. With
/// the name shown, its caption stands in the row and the control below it.
ZeControl* EasyOrder(EasyBuild& b, ZeMultiParameter& m)
{
    auto* order = ZeOrderControl::ZeOrderControl_Bound(b.groupPanel, m.Name, &m.Value.GetDoubleBinding());
    // The help and colour first: the filler's help (the part of Info from its markup on) wins.
    EasyWire(order, m, false);
    EasyListen(order, m);
    EasyFollowState(order, m);
    if (!ZeMultiParameterControls::FillOrderControl(m, *order))
    {
        const int32_t count = std::clamp(m.BankCount, 0, ZeOrderPermutation::kMaxCount);
        for (int32_t i = 0; i < count; ++i)
            order->AddItem(ZeContentPtr(EasyBankName(m, i), 24), ZeColor::FromUInt32(m.GUIColor));
        // The value holds the order's rank among the orders of the banks.
        order->GetPermutation().Reset(count);
        order->SyncFromBinding();
    }
    if (m.GUIEditorMode == kModeOrderBig)
        order->SetFont(4);
    order->layoutRatio.x = 100;
    if (m.GUIShowName)
    {
        b.controlRow->AddControl(ZeStatic::ZeStatic_Caption(b.groupPanel, m.Name, ZeContentPtr(m.Name, 24), false));
        // The control below its caption; the rest of the row follows it there.
        b.controlRow = ZeSideLayout::ZeSideLayout_Top(b.groupPanel);
    }
    b.controlRow->AddControl(order);
    ++b.rowUnits;
    return order;
}

/// The choices of a multiparameter's switcher or selector: one per bank, named by the bank (its
/// letter when it has no name). The binding keeps its own index and its own copy of the names.
class EasyChoiceBinding final : public ZeValueBindingIndex
{
public:
    EasyChoiceBinding(ZeTextList names, int32_t index)
        : ZeValueBindingIndex(ZeValueRef<int32_t>(index), static_cast<int32_t>(names.size()))
        , m_names(std::move(names))
    {
    }

    ZeString GetValueString() override { return NameAt(GetValue()); }
    ZeString GetValueText() override { return NameAt(GetValue()); }
    ZeString NormalizedToText(double position) override { return NameAt(PositionToIndex(position)); }
    ZeContentPtr GetItemContent(int32_t index) override { return ZeContentPtr(NameAt(index), 24); }
    /// A typed name chooses its bank (case-insensitive); another text keeps the choice.
    bool SetText(const ZeString& text) override
    {
        const int32_t found = Find(text);
        return found >= 0 && SetIndex(found);
    }
    double TextToNormalized(const ZeString& text) override
    {
        const int32_t found = Find(text);
        return found < 0 || m_count < 2 ? 0.0 : static_cast<double>(found) / (m_count - 1);
    }

private:
    int32_t Find(const ZeString& text) const
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i].EqualsNoCase(text))
                return static_cast<int32_t>(i);
        return -1;
    }
    ZeString NameAt(int32_t index) const { return m_names.GetItemText(index); }

    ZeTextList m_names;
};

/// A switcher or selector (editor modes "Switcher", "Switcher (no arrows)", "Selector", "Selector
/// (big)") over the banks: a choice picks the bank ("Banks"), or sets the value to index / (count - 1).
/// The choice a switcher or selector of count names shows for the value: the bank in "Banks" mode,
/// else the nearest of count even steps.
int32_t EasyChoiceIndex(const ZeMultiParameter& m, int32_t count)
{
    return ZeEasyScreenBankIndex(count, m.GetValue(), m.Mode == ZeMultiParameter::kBanks && m.CyclicMode);
}

ZeControl* EasyChoice(EasyBuild& b, ZeMultiParameter& m, int32_t mode)
{
    const int32_t count = std::max(m.BankCount, 1);
    ZeTextList names;
    for (int32_t i = 0; i < count; ++i)
    {
        ZeString name = EasyBankName(m, i);
        if (name.IsEmpty())
            name = ZeString::FromUTF16(std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
        names.push_back(name);
    }
    auto* binding = new EasyChoiceBinding(std::move(names), EasyChoiceIndex(m, count));
    const bool switcher = mode == kModeSwitcher || mode == kModeSwitcherNoArrows;
    ZeValueControl* control = nullptr;
    ZeControl* placed = nullptr;
    if (m.GUIShowName)
    {
        ZeControl* row = nullptr;
        if (switcher)
            control = ZeControlBuilder::AddCaptionedSwitcher(b.groupPanel, ZeContentPtr(m.Name, 24), m.Name, binding,
                                                             false, &row);
        else
            control = ZeControlBuilder::AddCaptionedSelector(b.groupPanel, ZeContentPtr(m.Name, 24), m.Name, binding,
                                                             false, &row);
        control->valueFlags.ownsBinding = true;
        placed = row;
    }
    else
    {
        if (switcher)
            control = new ZeSwitcher(b.groupPanel, m.Name, binding, true, true);
        else
            control = new ZeSelector(b.groupPanel, m.Name, binding, true, true);
        placed = control;
    }
    if (mode == kModeSwitcherNoArrows)
        static_cast<ZeSwitcher*>(control)->ShowArrows(false);
    if (mode == kModeSelectorBig)
        control->SetFont(4);
    placed->layoutRatio.x = 100;
    b.controlRow->AddControl(placed);
    ++b.rowUnits;
    ZeMultiParameter* target = &m;
    control->ChangeEvent.AddHandler(control,
                                    [target, binding](ZeControlEventArgs&)
                                    {
                                        const int32_t chosen = binding->GetValue();
                                        const int32_t count = binding->GetCount();
                                        if (target->Mode == ZeMultiParameter::kBanks)
                                            target->SelectBank(chosen);
                                        else
                                            target->SetValue(count > 1 ? static_cast<double>(chosen) / (count - 1)
                                                                       : 0.0);
                                    });
    // The chosen name follows the value.
    EasyFollowValue(control, m,
                    [target, control]
                    {
                        auto* shown = static_cast<EasyChoiceBinding*>(control->GetBinding(false));
                        const int32_t index = EasyChoiceIndex(*target, shown->GetCount());
                        if (index == shown->GetValue())
                            return;
                        shown->SetIndex(index);
                        control->UpdateFromBinding();
                        control->Invalidate();
                    });
    EasyWire(control, m, false);
    EasyListen(placed, m);
    EasyFollowState(placed, m);
    return placed;
}

const char* const kLockHelp =
    "<name>Lock</name> switch makes the parameter locked or unlocked, so that it isn't changed when browsing "
    "devices or using randomization. <p><p>Please note that the actual value of the Easy screen parameter is kept "
    "(think of it as a percentage value), NOT the displayed textual value, so it may not work as first expected if "
    "the parameters in the devices do not have the same ranges. For example, if the parameter is a gain in with the "
    "range -10dB to +10dB and you set the value to +6dB, lock it, then switch to a different preset, which has the "
    "gain range -20dB to +20dB, the new value will be +12dB. This feature is based on the assumption that the "
    "presets should be somewhat compatible, meaning that if the lock is enabled for a certain parameter, the "
    "presets work in a similar way even if the units are actually different. In this case you will see the numeric "
    "displayed value (and parameter name) change but the parameter graphic (knob, slider etc.) will not "
    "move.<p><p>Please note that the locked values are stored in the selected device in memory and in the host "
    "project file, but are not stored in the plugin's devices file. Some devices do not have lock switches for all "
    "the parameters; the actual lock state for such parameters will be whatever it was before that preset was "
    "loaded. For example, it if were locked in the previous device then it will be locked in the current one, even "
    "though no lock switch is displayed. You can unlock this parameter in the Global Lock feature, in Edit "
    "mode.<p><p>For more information please check the Global Lock feature, which is available from the Edit "
    "screen.";

/// Whether the multiparameter at position (0-based among the shown ones) shows a lock: it is
/// lockable, the plug-in has a parameter lock, and the locks are shown or its position is one of
/// the device list's always-shown locks (counted from 1).
bool EasyShowsLock(const EasyBuild& b, const ZeMultiParameter& m, size_t position)
{
    if (!m.GUILockable || b.plugin.GetParamLock() == nullptr)
        return false;
    const auto& always = b.plugin.GetAlwaysShowLocks();
    return b.plugin.GetDeviceView().deviceShowLocks ||
           std::find(always.begin(), always.end(), static_cast<int32_t>(position) + 1) != always.end();
}

/// Whether the parameter lock keeps the multiparameter's value: a link to it that is switched on
/// (one switched off in the lock window keeps nothing).
bool EasyIsLocked(const ZeMultiParameter& m)
{
    ZeAudioPlugin* plugin = m.GetPlugin();
    const ZeParamLock* lock = plugin != nullptr ? plugin->GetParamLock() : nullptr;
    const int32_t index = lock != nullptr ? plugin->FindParameterObject(&m.Value) : -1;
    return index >= 0 && lock->KeepsIndex(index);
}

/// Layout placements of the lock button ("center,center" and "left,bottom").
constexpr uint8_t kPlacementCentre = 0;
constexpr uint8_t kPlacementLeftBottom = 9;

/// The "Lock" button of a control: switched while the value is locked, at the front of the layout
/// its caption prepared for it, else in a new left side layout of the control that claims its
/// space first.
void EasyLockButton(EasyBuild& b, ZeControl& control, ZeMultiParameter& m)
{
    ZeContentPtr unlocked = ZeContentPtr_LiteralIcon(nullptr, kZeIconUnlock);
    ZeContentPtr locked = ZeContentPtr_LiteralIcon(nullptr, kZeIconLock);
    ZeControl* host = b.lockHost != nullptr ? b.lockHost : &control;
    auto* button = new ZeButton(host, ZeString("Lock"), unlocked);
    button->SetSwitchedContent(locked);
    button->switchable = true;
    button->SetSwitched(EasyIsLocked(m));
    button->layoutRatio = ZePoint{0, 0};
    button->SetHelp(ZeString::FromLatin1(kLockHelp));
    button->flags.documented = !b.lockDocumented;
    b.lockDocumented = true;
    ZeMultiParameter* target = &m;
    button->ClickEvent.AddHandler(button,
                                  [target](ZeControlEventArgs&) { ZeMultiParameterControls::ToggleLock(*target); });
    // A lock toggled elsewhere (a multiparameter of the same lock group, the lock's window) shows
    // at the next refresh of the multiparameter controls.
    ZeGlobalEventLock events;
    b.plugin.OnMultiParameterControls.AddHandler(button, [target, button](ZePluginEventArgs&)
                                                 { button->SetSwitched(EasyIsLocked(*target)); });
    // Placement 9 is "left,bottom": beside a name the lock sits on the name's baseline.
    if (b.lockLayout != nullptr)
    {
        button->layoutPlacement = kPlacementLeftBottom;
        b.lockLayout->InsertControl(0, button);
        return;
    }
    button->layoutPlacement = b.lockCaptioned ? kPlacementLeftBottom : kPlacementCentre;
    ZeSideLayout::ZeSideLayout_Left(&control)->AddControl(button);
    EasyMoveLastLayoutFirst(control);
}

/// The lock of a title or title enable button: a caption button of the group panel, named after
/// the multiparameter with "Lock", before its title button.
void EasyLockCaptionButton(EasyBuild& b, ZeControl& group, ZeMultiParameter& m)
{
    ZeContentPtr unlocked = ZeContentPtr_LiteralIcon(nullptr, kZeIconUnlock);
    auto* button = new ZeCaptionButton(ZeString(m.Name).Append(ZeString("Lock")), unlocked, false,
                                       ZeBoolBinding::Value(EasyIsLocked(m)));
    button->switchedContent.Edit().SetIcon(kZeIconLock);
    button->switchable = true;
    button->SetHelp(ZeString::FromLatin1(kLockHelp));
    button->documented = !b.lockDocumented;
    b.lockDocumented = true;
    ZeMultiParameter* target = &m;
    button->ClickEvent.AddHandler(&group,
                                  [target](ZeControlEventArgs&) { ZeMultiParameterControls::ToggleLock(*target); });
    ZeGlobalEventLock events;
    b.plugin.OnMultiParameterControls.AddHandler(&group,
                                                 [target, button](ZePluginEventArgs&)
                                                 {
                                                     *button->value.flag = EasyIsLocked(*target);
                                                     button->InvalidateOwner();
                                                 });
    group.AddCaptionButton(button);
}

/// Whether the control of the editor mode (for the multiparameter's mode) shows the name in a
/// caption of its own when "GUIShowName" is set; knobs carry the name in their own caption.
bool EasyShowsNameBeside(int32_t mode, int32_t multiMode)
{
    if (multiMode == ZeMultiParameter::kSwitch || multiMode == ZeMultiParameter::kTrigger)
        return false;
    if (multiMode == ZeMultiParameter::kBanks && mode >= kModeCheckBoxes && mode <= kModeCheckBoxesBelow)
        return false;
    return mode != kModeNormal && mode != kModeBig && mode != kModeSpacer && mode != kModeDelimiter;
}

/// The control of every other editor mode; answers it (null for a delimiter).
ZeControl* EasyControl(EasyBuild& b, ZeMultiParameter& m)
{
    int32_t mode = m.GUIEditorMode;
    // In continuous mode the check boxes of a stepped multiparameter give way to a value button.
    if (m.GUIAllowSteppedContinous && m.StepCount.GetValue() >= 2 && b.plugin.GetDeviceView().deviceContinuous &&
        mode >= kModeCheckBoxes && mode <= kModeCheckBoxesBelow)
        mode = kModeButton;
    ZeValueBinding* binding = &m.Value.GetDoubleBinding();
    b.lockHost = nullptr;
    b.lockLayout = nullptr;
    b.lockCaptioned = m.GUIShowName && EasyShowsNameBeside(mode, m.Mode);
    if (mode == kModeDelimiter)
    {
        // A rule across the group in the multiparameter's colour, titled with its name when shown.
        auto* line = new ZeColoredStatic(b.groupPanel, m.Name,
                                         m.GUIShowName ? ZeContentPtr(m.Name, 24) : ZeContentPtr(ZeString(), 24));
        if (m.GUIColor > 0xFFFFFFu)
            line->color = ZeColor::FromUInt32(m.GUIColor);
        line->minimalClientSize.height = 2;
        line->minimalSize = ZeSize{4, 4};
        EasyWire(line, m, false);
        EasyListen(line, m);
        EasyFollowState(line, m);
        ZeSideLayout::ZeSideLayout_Top(b.groupPanel)->AddControl(line);
        b.controlRow = nullptr;
        b.rowUnits = 0;
        return nullptr;
    }
    const bool aligned = (mode == kModeButtonLabelAligned || mode == kModeSliderLabelAligned) && m.GUIShowName;
    // A name-aligned control continues the row's label grid where there is one.
    if (!aligned || b.labelGrid == nullptr)
    {
        EasyPrepareRow(b, m);
        ++b.rowControls;
    }
    // A value button or a tracker in a holder, the name on its left when shown.
    const auto namedInHolder = [&](bool tracker)
    {
        ZePanel* holder = EasyHolder(b, m);
        if (m.GUIShowName)
        {
            // The name next to the control keeps a place for the lock at its own left; its text
            // stands against the control (single line, centred vertically, right-aligned).
            const bool next = mode == kModeButtonLabelNext || mode == kModeSliderLabelNext;
            ZeStatic* caption = ZeStatic::ZeStatic_Caption(holder, m.Name, ZeContentPtr(m.Name, next ? 26 : 24), false);
            ZeSideLayout::ZeSideLayout_Left(holder)->AddControl(caption);
            if (next)
            {
                b.lockHost = caption;
                b.lockLayout = ZeSideLayout::ZeSideLayout_Left(caption);
            }
        }
        ZeValueControl* control = tracker ? static_cast<ZeValueControl*>(new ZeTracker(holder, m.Name, binding, false))
                                          : new ZeValueButton(holder, m.Name, binding, false);
        EasyDocument(control, m);
        holder->SetOverlayControl(control);
        EasyWire(control, m, false);
        ++b.rowUnits;
        return holder;
    };
    ZeControl* made = nullptr;
    if (m.Mode == ZeMultiParameter::kSwitch || m.Mode == ZeMultiParameter::kTrigger)
    {
        if (mode == kModeCheckBox)
        {
            auto* box = new ZeCheckBox(b.groupPanel, m.Name, ZeContentPtr(m.Name, 24),
                                       ZeCheckStateReference::Value(m.IsSwitchOn() ? 1 : 0));
            ZeMultiParameter* target = &m;
            box->ChangeEvent.AddHandler(box, [target](ZeControlEventArgs&)
                                        { ZeMultiParameterControls::OnSwitchClicked(*target); });
            b.controlRow->AddControl(box);
            // Ticked while the value is at least 0.5.
            const auto follow = [target, box]
            { box->SetState(ZeCheckStateReference::Value(target->GetValue() >= 0.5 ? 1 : 0)); };
            follow();
            EasyFollowValue(box, m, follow);
            made = box;
        }
        else
        {
            ZePanel* holder = EasyHolder(b, m);
            const ZeContentPtr content = EasyIsRandomName(m.Name) ? ZeContentPtr_LiteralIcon(nullptr, kZeIconRandomize)
                                                                  : ZeContentPtr(m.Name, 24);
            auto* button = new ZeButton(holder, m.Name, content);
            button->switchable = m.Mode == ZeMultiParameter::kSwitch;
            ZeMultiParameter* target = &m;
            button->ClickEvent.AddHandler(button, [target](ZeControlEventArgs&)
                                          { ZeMultiParameterControls::OnSwitchClicked(*target); });
            if (button->switchable)
            {
                // Switched while the value is at least 0.5.
                const auto follow = [target, button] { button->SetSwitched(target->GetValue() >= 0.5); };
                follow();
                EasyFollowValue(button, m, follow);
            }
            button->minimalSize = ZeSize{4, 4};
            button->layoutRatio.x = 0;
            button->minimalClientSize = mode == kModeBig ? ZeSize{120, 60} : ZeSize{80, 24};
            if (mode == kModeBig)
                button->SetFont(4);
            holder->SetOverlayControl(button);
            b.rowUnits += mode == kModeBig ? 2 : 1;
            made = holder;
        }
    }
    else if (m.Mode == ZeMultiParameter::kBanks && mode >= kModeCheckBoxes && mode <= kModeCheckBoxesBelow)
    {
        made = EasyCheckBoxBank(b, m);
    }
    else if (mode == kModeSpacer)
    {
        made = EasyHolder(b, m);
        ++b.rowUnits;
    }
    else if (mode >= kModeSwitcher && mode <= kModeSelectorBig)
    {
        return EasyChoice(b, m, mode);
    }
    else if (mode == kModeOrder || mode == kModeOrderBig)
    {
        return EasyOrder(b, m);
    }
    else if (mode == kModeNormal || mode == kModeBig)
    {
        ZePanel* holder = EasyHolder(b, m);
        ZeKnob* knob = mode == kModeBig ? ZeKnob::ZeKnob_Rotator(holder, m.Name, binding, false)
                                        : new ZeKnob(holder, m.Name, binding, false);
        knob->SetCaptionContent(ZeContentPtr(m.Name, 24));
        EasyDocument(knob, m);
        holder->SetOverlayControl(knob);
        EasyWire(knob, m, false);
        b.rowUnits += mode == kModeBig ? 2 : 1;
        made = holder;
    }
    else if (aligned)
    {
        if (b.labelGrid == nullptr)
        {
            b.labelGrid = new ZePanel(b.groupPanel, m.Name, false);
            new ZeLayoutGrid(b.labelGrid, 2);
            b.controlRow->AddControl(b.labelGrid);
        }
        ZeValueControl* control = nullptr;
        if (mode == kModeSliderLabelAligned)
            control = new ZeTracker(b.labelGrid, m.Name, binding, false);
        else
            control = new ZeValueButton(b.labelGrid, m.Name, binding, false);
        control->layoutRatio.x = 100;
        EasyDocument(control, m);
        ZeControlBuilder::AddWithLabel(b.labelGrid, ZeContentPtr(m.Name, 24), control);
        b.rowUnits = 1;
        made = control;
    }
    else if (mode == kModeButtonLabelNext || mode == kModeSliderLabelNext)
    {
        // The name on the left of the control, in the holder.
        ZePanel* holder = namedInHolder(mode == kModeSliderLabelNext);
        holder->layoutRatio.x = 100;
        made = holder;
    }
    else if ((mode == kModeButton || mode == kModeSlider) && m.GUIShowName)
    {
        // A captioned row: the name above the tracker or value button.
        ZeControl* row = nullptr;
        if (mode == kModeSlider)
            EasyDocument(ZeControlBuilder::AddCaptionedTracker(b.groupPanel, ZeContentPtr(m.Name, 24), m.Name, binding,
                                                               false, &row),
                         m);
        else
            EasyDocument(ZeControlBuilder::AddCaptionedValueButton(b.groupPanel, ZeContentPtr(m.Name, 24), m.Name,
                                                                   binding, false, &row),
                         m);
        row->layoutRatio.x = 100;
        b.controlRow->AddControl(row);
        ++b.rowUnits;
        made = row;
    }
    else if (mode == kModeSlider)
    {
        auto* tracker = new ZeTracker(b.groupPanel, m.Name, binding, false);
        tracker->layoutRatio.x = 100;
        EasyDocument(tracker, m);
        b.controlRow->AddControl(tracker);
        ++b.rowUnits;
        made = tracker;
    }
    else if (mode == kModeButton)
    {
        auto* button = new ZeValueButton(b.groupPanel, m.Name, binding, false);
        button->layoutRatio.x = 100;
        EasyDocument(button, m);
        b.controlRow->AddControl(button);
        ++b.rowUnits;
        made = button;
    }
    else
    {
        // Every other case (a name-aligned mode without its name, a mode the multiparameter's mode
        // has no control for): a value button, a tracker for "Slider (label aligned)", in a holder,
        // the name on its left when shown.
        made = namedInHolder(mode == kModeSliderLabelAligned);
    }
    EasyWire(made, m, false);
    EasyListen(made, m);
    EasyFollowState(made, m);
    return made;
}

/// The bottom switches (step 9), moved to the first layout position so that they claim their
/// space first.
void EasyBottomSwitches(EasyBuild& b)
{
    bool stepped = false;
    bool advanced = false;
    for (ZeMultiParameter* m : b.shown)
    {
        stepped = stepped || (m->GUIAllowSteppedContinous && m->StepCount.GetValue() >= 2);
        advanced = advanced || m->GUIAdvanced;
    }
    const bool locks = b.plugin.HasDeviceLockSwitch() && b.plugin.GetParamLock() != nullptr;
    if (!stepped && !advanced && !locks)
        return;
    ZeLayout* bottom = ZeSideLayout::ZeSideLayout_Bottom(&b.panel);
    ZeAudioPlugin& plugin = b.plugin;
    const auto add = [&](const char* id, const char* normal, const char* switched, bool* flag, const char* help)
    {
        auto* button = new ZeButton(&b.panel, ZeString::FromLatin1(id), EasyStml(normal));
        button->switchable = true;
        button->switchedContent = EasyStml(switched);
        button->BindSwitched(flag);
        button->SetHelp(ZeString::FromLatin1(help));
        bottom->AddControl(button);
        return button;
    };
    if (advanced)
        add("Advanced", "<l1><cgreen>Basic</cgreen></l1> / Advanced", "Basic / <l1><cgreen>Advanced</cgreen></l1>",
            &plugin.GetDeviceView().deviceAdvanced,
            "<name>Basic / Advanced</name> button lets you switch between 2 editor modes - basic and advanced. In "
            "basic mode various controls are disabled making it easier to use.")
            ->ClickEvent.AddHandler(&plugin,
                                    [&plugin](ZeControlEventArgs&)
                                    {
                                        // The rebuilt panel shows the new mode; every other window
                                        // showing multiparameters follows at once.
                                        ZeAudioPluginEditor::Of(plugin).ActualiseDevicePanel(false);
                                        ZeActualiseMultiParameterControls(plugin, false);
                                    });
    if (stepped)
        add("Continuous", "<l1><cgreen>Stepped</cgreen></l1> / Continuous",
            "Stepped / <l1><cgreen>Continuous</cgreen></l1>", &plugin.GetDeviceView().deviceContinuous,
            "<name>Stepped / Continuous</name> button lets you switch between 2 editor modes - stepped, which "
            "resembles the vintage analog gear by providing only a limit set of values, and continuous, which is "
            "traditional for digital user interfaces. There is absolutely no difference in sound, however for some "
            "people it is easier to have limited set of options to choose from, hence they prefer stepped mode. "
            "Others enjoy the full capacity of the digital processing, hence they prefer continuous mode.")
            ->ClickEvent.AddHandler(&plugin, [&plugin](ZeControlEventArgs&)
                                    { ZeAudioPluginEditor::Of(plugin).OnContinuousChanged(); });
    if (locks)
    {
        ZeButton* lock = add(
            "LockSwitch", "<l1>Show / <l1><cgreen>Hide</cgreen></l1> locks",
            "<l1><cgreen>Show</cgreen></l1> / Hide locks", &plugin.GetDeviceView().deviceShowLocks,
            "<name><img icon=reset> Reload</name> button reloads the device and sets all non-locked controls in the "
            "current device to their default values. It may be useful, since the plugin stores current settings when "
            "switching between the devices, hence this button is a quick and easy way to get the defaults for the "
            "devices, before you changed them. If you want to reload all parameters for the device, you must unlock "
            "the Easy screen locks or disable them all by turning off the On/Off button in the Global Locking panel "
            "in Edit mode.");
        lock->SetFont(4);
        lock->ClickEvent.AddHandler(&plugin, [&plugin](ZeControlEventArgs&)
                                    { ZeAudioPluginEditor::Of(plugin).ActualiseDevicePanel(false); });
    }
    // The bottom layout claims its space first.
    EasyMoveLastLayoutFirst(b.panel);
}
// [SECTION] the device's custom GUI ---------------------------------------------------------------------

enum class EasyCustomKind
{
    None,
    Tabs,
    SinglePage,
};

/// The device's custom GUI, when its side settings carry a "GUI" element, the global configuration
/// allows device custom GUIs and the custom GUI run-time is installed: its images first, unless the
/// build keeps them (a failure is shown and the build goes on), then one page per "tab" element on
/// the Easy screen's tab set, or the "GUI" element itself as the one page. A "tab" without "name"
/// throws, leaving the build as far as it got.
EasyCustomKind EasyCustomGUI(EasyBuild& b)
{
    ZeAudioPlugin& plugin = b.plugin;
    ZeXMLElement* gui = plugin.GetDeviceSideSettings().FindSubItem(ZeString("GUI"));
    const ZePluginEditorKit& kit = ZePluginEditorKit::Get();
    if (gui == nullptr || !plugin.IsDeviceCustomGUIEnabled() || !kit.ShowsDeviceCustomGUIs())
        return EasyCustomKind::None;
    ZeAudioPluginEditor& editor = ZeAudioPluginEditor::Of(plugin);
    if (!editor.m_keepingImages)
    {
        try
        {
            kit.LoadDeviceCustomGUIImages(plugin, *gui);
        }
        catch (const ZeException& error)
        {
            ShowErrorBox(editor.m_deviceEditors != nullptr ? editor.m_deviceEditors : &b.panel,
                         ZeContentPtr(error.GetMessage(), 24), ZeString());
        }
    }
    std::vector<ZeXMLElement*> tabs;
    for (ZeXMLElement* sub = gui->GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        if (sub->GetName().EqualsNoCase(ZeString("tab")))
            tabs.push_back(sub);
    if (tabs.empty())
    {
        // The page keeps the size of its design (the device's minimum size stays the empty screen's).
        ZeControl* page = kit.MakeDeviceCustomGUIPage(plugin, b.panel, *gui, ZeString("CustomGUI"));
        b.panel.SetOverlayControl(page);
        editor.m_customPartControl = page;
        // The device editors panel's first layout mark: it may shrink to the page.
        if (editor.m_deviceEditors != nullptr)
            editor.m_deviceEditors->flags.shrinkWidth = true;
        editor.m_easyScreenCustomKind = 2;
        return EasyCustomKind::SinglePage;
    }
    for (ZeXMLElement* tab : tabs)
    {
        const ZeHashedString kName("name");
        if (!tab->HasAttribute(kName))
            throw ZeException(
                ZeString("ZeAudioPlugin::BuildEasyScreen"),
                ZeFormatter("Could not find required attribute ({0}).").AddString(ZeString("name")).GetText(), 0);
        const ZeString name = tab->GetAttributeString(kName, ZeString());
        b.customPages.push_back(name);
        EasyEnsureTabPanel(b, true, EasyTabPanelPlace::WholeScreen);
        ZeControl* page = kit.MakeDeviceCustomGUIPage(plugin, *b.pageArea, *tab, name);
        b.tabSet->AddTab(ZeContentPtr(name, 24), page, 0);
        b.pageArea->layouts[b.pageArea->layouts.Count() - 1]->AddControl(page);
        if (editor.m_customPartControl == nullptr)
            editor.m_customPartControl = page;
    }
    b.tabSet->BindSelection(&b.shown.front()->GUISelectedTab);
    editor.m_easyScreenCustomKind = 1;
    return EasyCustomKind::Tabs;
}
} // namespace

// [SECTION] the build ------------------------------------------------------------------------------------

int32_t ZeEasyScreenBankIndex(int32_t count, double value, bool cyclic) noexcept
{
    if (count <= 0)
        return 0;
    const double steps = cyclic ? count : count - 1;
    // Halves to even, as the multiparameter itself picks the bank it plays.
    const auto index = static_cast<int32_t>(std::nearbyint(steps * std::clamp(value, 0.0, 1.0)));
    return ((index % count) + count) % count;
}

bool ZeBuildEasyScreenControls(ZeAudioPlugin& plugin, ZeControl& panel)
{
    EasyBuild b{plugin, panel};
    for (int32_t i = 0; i < plugin.GetMultiParameterCount(); ++i)
        if (ZeMultiParameter* m = ZePluginModulation(plugin).GetMultiParameter(i); m != nullptr && EasyIsShown(*m))
            b.shown.push_back(m);
    if (b.shown.empty())
        return false;
    ZePluginModulation(plugin).LinkGroupEnablers();
    // The notice of the last load.
    if (!plugin.GetNoticeText().IsEmpty())
    {
        ZeString text = ZeString("<center>").Append(plugin.GetNoticeText());
        if (!plugin.GetNoticeLink().IsEmpty())
            text.Append(ZeString("<p><p><cred>Click here for more information"));
        auto document = std::make_unique<ZeSTMLDocument>();
        document->Parse(text);
        // A click on the notice opens its link (nothing without one). The address captions the
        // label too; the notice document then takes the caption's place.
        auto* notice = new ZeLinkLabel(&panel, ZeString("NoEditor"), ZeString());
        notice->SetAddress(plugin.GetNoticeLink());
        notice->SetContentNoRepaint(ZeContentPtr(std::move(document)));
        notice->minimalClientSize.width = 150;
        notice->layoutRatio.x = 100;
        ZeSideLayout::ZeSideLayout_Top(&panel)->AddControl(notice);
    }
    // The device's caption and help in device-list mode.
    if (plugin.UsesDeviceList())
        if (ZeDeviceRecord* device = plugin.GetDeviceRecord(plugin.GetDeviceView().currentDevice))
        {
            ZeControl* target = ZeAudioPluginEditor::Of(plugin).m_deviceScroller != nullptr
                                    ? ZeAudioPluginEditor::Of(plugin).m_deviceScroller
                                    : &panel;
            target->controlType = plugin.HasDevicePresets() || !device->information.IsEmpty() ? 3 : 0;
            target->SetCaption(ZeHTMLToTextCopy(device->name), 2);
            ZeString help = device->information;
            if (!help.IsEmpty() && help.FindNoCase(ZeString("<name>")) < 0)
            {
                const int32_t at = help.FindNoCase(device->name);
                if (at >= 0)
                {
                    help.Insert(at + device->name.Length(), ZeString("</name>"));
                    help.Insert(at, ZeString("<name>"));
                }
            }
            target->SetHelp(help);
        }
    b.container = &panel;
    // A single custom GUI page replaces the standard controls; pages on tabs share the tab set
    // with the standard groups' tabs.
    if (EasyCustomGUI(b) == EasyCustomKind::SinglePage)
    {
        EasyBottomSwitches(b);
        return true;
    }
    bool skipping = false;
    for (size_t i = 0; i < b.shown.size(); ++i)
    {
        ZeMultiParameter& m = *b.shown[i];
        if (!EasyPlaceGroup(b, m, i == 0, skipping))
            continue;
        const int32_t mode = m.GUIEditorMode;
        if (mode == kModeTitleButton || mode == kModeTitleEnable)
        {
            if (EasyShowsLock(b, m, i))
                EasyLockCaptionButton(b, *b.groupPanel, m);
            EasyTitleButton(*b.groupPanel, m, mode == kModeTitleEnable);
            continue;
        }
        if (mode >= kModeMeterFirst && mode <= kModeMeterLast)
        {
            EasyMeter(b, m);
            continue;
        }
        if (mode >= kModeXYFirst && mode <= kModeXYLast && i + 1 < b.shown.size())
        {
            EasyPrepareRow(b, m);
            i = EasyXYPad(b, i);
            continue;
        }
        if (mode == kModeBarsStart || mode == kModeBarsHorizontal)
        {
            EasyPrepareRow(b, m);
            i = EasyBars(b, i);
            continue;
        }
        if (ZeControl* made = EasyControl(b, m); made != nullptr && EasyShowsLock(b, m, i))
            EasyLockButton(b, *made, m);
    }
    EasySettleWidestRow(b);
    EasyBottomSwitches(b);
    return true;
}
