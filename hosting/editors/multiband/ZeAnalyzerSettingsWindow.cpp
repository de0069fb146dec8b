// ZeAnalyzerSettingsWindow: the pages of the analyzer settings window, the graph settings panel,
// the reactions to the controls and the two preset objects.
//
// [SECTION] helpers
// [SECTION] the settings control
// [SECTION] opening and closing
// [SECTION] construction
// [SECTION] pages
// [SECTION] reactions
// [SECTION] presets
// [SECTION] the analyzer's spectra on the clipboard
#include "hosting/editors/multiband/ZeAnalyzerSettingsWindow.h"

#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/editors/multiband/ZeEditorTexts_Internal.h"
#include "hosting/editors/multiband/ZeValueToColor.h"
#include "hosting/multiband/ZeSpectralAnalyzer.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "style/ZeStyle.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// [SECTION] helpers ---------------------------------------------------------------------------------

struct ZeAnalyzerSettingsWindow::ColorMirror
{
    // Points at the packed colour inside the analyzer. That field is the stored value, and the
    // rest of the mirror exists only so that a button can edit it in unpacked form.
    uint32_t* field = nullptr;
    // The unpacked copy that the button is bound to. It must be refreshed from the field after the
    // analyzer is loaded from outside the button, which AfterLoad does.
    ZeColor color;
    // Kept so that AfterLoad can repaint the button once the copy has changed underneath it.
    ZeColorSelectButton* button = nullptr;
};

namespace
{
// Size of the fixed mirror array. A window with the comparison panel uses 13 entries: two for the
// axis and grid colours, ten for the five two-colour graphs and one for the comparison. Raise it
// before adding more than three further colour buttons.
constexpr int32_t kMaxColors = 16;

using ze::detail::multiband::Caption;
using ze::detail::multiband::Text;

ZeString FrameworkText(const char* key)
{
    return ZeFrameworkGlobals::Get().GetText(Text(key));
}

// The registry of live settings windows, filled at the end of the constructor and emptied by the
// destructor. It does not own the windows and takes no lock, so it belongs to the GUI thread.
// Being a local static, it is made at its first use.
std::vector<std::pair<const ZeSpectralAnalyzer*, ZeAnalyzerSettingsWindow*>>& OpenWindows()
{
    static std::vector<std::pair<const ZeSpectralAnalyzer*, ZeAnalyzerSettingsWindow*>> windows;
    return windows;
}

/// A captioned panel in a new top strip of the parent.
ZePanel* AddCaptionedPanel(ZeControl* parent, const char* id, const char* caption)
{
    // The strip is appended to the parent's layouts after those already there, so the order of the
    // calls on a page is the order of its panels from top to bottom.
    auto* panel = new ZePanel(parent, Text(id), true);
    panel->SetCaption(Text(caption), 2);
    (new ZeSideLayout(parent, 2))->AddControl(panel);
    return panel;
}

/// An 8-pixel gap in a new top strip, then a grid of the columns.
ZeLayoutGrid* AddGridBelowGap(ZeControl* parent, int32_t columns)
{
    (new ZeSideLayout(parent, 2))->AddControl(ZeControl::ZeControl_Spacer(parent, ZeString(), ZeSize{8, 8}));
    // The grid is made after the gap's strip, which leaves it as the parent's last layout.
    // AddCheck places its box in the last layout, so calling these in the other order would change
    // where later controls land.
    return new ZeLayoutGrid(parent, columns);
}

// The names of the offered sources, in the order the selector shows them.
const char* const kSourcesBoth[] = {
    "Input", "Output", "Side-chain", "Input & Output", "Input & Side-chain", "Output & Side-chain"};
// The selector stores the index into the list in use, so the same Source number has different
// meanings: 0 is "Input" in this list but "Output" in the side-chain list.
const char* const kSourcesInput[] = {"Input", "Output", "Input & Output"};
const char* const kSourcesSide[] = {"Output", "Side-chain", "Output & Side-chain"};

// The order is fixed by the analyzer: index i also selects GraphEnabled[i], GraphStyles[i] and the
// curve that the copy button asks the target for.
const char* const kGraphNames[5] = {"Average", "Average (infinite)", "Maximum", "Maximum (infinite)",
                                    "Maximum from average"};

// The prefiltering editor's readouts: x is log10 of the frequency, y a level in dB.
void FormatPrefilterFrequency(ZeString& text, ZeGraphEditor*, double value)
{
    // The graph works in log10 units, so the readout has to undo them first: an x of 3 is shown as
    // 10^3 = 1000 Hz, and an x of about 1.3 as 20 Hz.
    text = FormatFrequency(std::pow(10.0, value));
}

void FormatPrefilterLevel(ZeString& text, ZeGraphEditor*, double value)
{
    // The y value is already in decibels, so unlike the frequency it needs no conversion before
    // formatting.
    text = ZeFormatter(Text("{+0.2} dB")).AddDouble(value).GetText();
}
} // namespace

// [SECTION] the settings control ---------------------------------------------------------------------

ZeAnalyzerSettingsControl::ZeAnalyzerSettingsControl(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
}

ZeSize ZeAnalyzerSettingsControl::GetContentMinimalSize(ZeSize)
{
    // The size offered by the caller is ignored. The minimum is a pair of constants passed through
    // the control's own scaling.
    return ZeSize{ScaleWidth(kMinimalWidth), ScaleHeight(kMinimalHeight)};
}

// [SECTION] opening and closing ---------------------------------------------------------------------

ZeAnalyzerSettingsWindow* ZeAnalyzerSettingsWindow::Find(const ZeSpectralAnalyzer* analyzer) noexcept
{
    // The analyzer pointer is only compared, never followed. Two windows can be listed for one
    // analyzer while the Settings button documents its popup beside an open window; the one
    // registered first is then the answer.
    for (const auto& entry : OpenWindows())
        if (entry.first == analyzer)
            return entry.second;
    // Null means that no window is registered for this analyzer, a normal answer that Close relies
    // on.
    return nullptr;
}

// Deletes the registered window of the analyzer, or does nothing when there is none. Pointers to
// the window that came from Open or Find are dangling afterwards.
void ZeAnalyzerSettingsWindow::Close(const ZeSpectralAnalyzer* analyzer)
{
    if (ZeAnalyzerSettingsWindow* window = Find(analyzer))
    {
        window->HideWindow();
        window->CloseWindow();
        // The destructor takes the window out of the registry, so nothing has to be erased here.
        // The window is hidden and closed first, while the object is still whole.
        delete window;
    }
}

// Makes and shows a window and registers it through the constructor. The analyzer is borrowed for
// the window's whole life; the target may be null, in which case the controls still edit the
// analyzer but nobody is told to apply the change.
ZeAnalyzerSettingsWindow* ZeAnalyzerSettingsWindow::Open(ZeControl* owner, ZeSpectralAnalyzer* analyzer,
                                                         bool fullSettings, ZeAnalyzerSettingsTarget* target)
{
    // Closing first keeps windows opened this way to one per analyzer. A pointer from an earlier
    // Open for the same analyzer is dead from here on.
    Close(analyzer);
    auto* window = new ZeAnalyzerSettingsWindow(owner, Text("AnalyzerSettings"), analyzer, fullSettings, target);
    window->ShowWindow();
    return window;
}

// Replaces the borrowed target by one that lives as long as the window. Controls built earlier
// follow at once, because their reactions read m_target when they run and do not capture the
// target itself. Adopting null switches the target calls off.
void ZeAnalyzerSettingsWindow::AdoptTarget(std::unique_ptr<ZeAnalyzerSettingsTarget> target)
{
    m_ownedTarget = std::move(target);
    // Must follow the move: the assignment above has destroyed a previously adopted target, and
    // until this line m_target could still point at it.
    m_target = m_ownedTarget.get();
}

ZeAnalyzerSettingsWindow::~ZeAnalyzerSettingsWindow()
{
    // The envelope belongs to the analyzer, which outlives the window, and its handler captures
    // this window. Left in place, it would run on a deleted window at the next change of the
    // curve.
    m_analyzer->PrefilterEnvelope.events[0].RemoveHandlersOf(this);
    if (m_prefilterEditor != nullptr)
    {
        // The editor holds plain pointers to the curve and the two axes, which the window owns as
        // members. Members are destroyed before the ZeControl base, so the editor is detached
        // here, before those pointers go stale.
        m_prefilterEditor->RemoveAllGraphs(false, false);
        m_prefilterEditor->xAxis = nullptr;
        m_prefilterEditor->firstAxis = nullptr;
    }
    auto& windows = OpenWindows();
    // Matches by window and not by analyzer. When a window made only for the manual is destroyed,
    // the user's own window for the same analyzer keeps its entry.
    windows.erase(std::remove_if(windows.begin(), windows.end(), [this](const auto& e) { return e.second == this; }),
                  windows.end());
}

// [SECTION] construction ----------------------------------------------------------------------------

ZeAnalyzerSettingsWindow::ZeAnalyzerSettingsWindow(ZeControl* owner, const ZeString& id, ZeSpectralAnalyzer* analyzer,
                                                   bool fullSettings, ZeAnalyzerSettingsTarget* target)
    : ZeControl(ze::detail::DialogRootFor(owner), id)
    , m_analyzer(analyzer)
    , m_target(target)
    , m_fullSettings(fullSettings)
    , m_colors(new ColorMirror[kMaxColors])
{
    // A null owner is allowed. The window then inherits no module or style, and the initialization
    // below gets null as its parent.
    if (owner != nullptr)
    {
        module = owner->module;
        if (style == nullptr)
            style = owner->style;
    }
    controlType = 2;
    // The parent is the window that contains the owner when there is one, otherwise the owner
    // itself.
    InitializeAsWindow(owner != nullptr && owner->window != nullptr ? owner->window : owner, Text("Analyzer settings"));
    flags.saveSubControlState = false;
    minimalClientSize.width = 300;
    // The axes have to exist before BuildPrefilteringPage runs, which hands the editor plain
    // pointers to them. Their ranges, -80 to 20 dB and 20 to 20000 Hz, match the value ranges
    // given to that editor; change both places together.
    m_levelAxis = std::make_unique<ZeGraphAxis>(-80.0, 20.0, 10, Text("dB"));
    m_frequencyAxis = ZeGraphAxis::ZeGraphAxis_Frequency(20, 20000);

    // This preset set covers the whole analyzer through SettingsPresets::Store. The prefiltering
    // curve has a second, separate set, made on its own page.
    settingsPresets.Setup(&settingsPresetObject, Text("ZeSpectralAnalyzer"), this, ZeString());
    settingsPresets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { AfterLoad(true); });
    ZePresetBar::CreatePresetButtons(settingsPresets, this, 1, false, false, true);
    ZePresetBar::AddClipboardButtons(settingsPresets, this);
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());

    auto* header = new ZePanel(this, Text("Header"), false);
    SetOverlayControl(header);
    auto* tabs = new ZeTabSet(header, Text("TabSet"), true);
    m_tabs = tabs;
    tabs->SetHelp(Text("<name>Tab selector</name> switches between subsections."));
    tabs->layoutRatio = ZePoint{100, 0};
    tabs->SetFont(4);
    (new ZeSideLayout(header, 2))->AddControl(tabs);
    // The pages lie on top of each other in one overlay, and the tab set decides which is visible.
    // AddPage casts layouts[0] of this panel to ZeOverlayLayout, so the overlay must stay the
    // first layout made on it.
    m_pages = new ZePanel(header, Text("HeaderPanel"), false);
    header->SetOverlayControl(m_pages);
    new ZeOverlayLayout(m_pages);
    header->PostChangeOnEvent(tabs->ChangeEvent);

    // Binding the source selector keeps Source inside the offered items.
    const int32_t sources = m_analyzer->GetOfferedSourceCount();
    // Example: a stored Source of 5, the last of six choices, becomes 2 when only three sources
    // are offered. With no source offered it becomes 0, because clamping to an upper bound of -1
    // would not be valid.
    m_analyzer->Source = sources == 0 ? 0 : std::clamp(m_analyzer->Source, 0, sources - 1);

    // The order of the calls is the order of the tabs and thus the meaning of SelectPage's number:
    // 0 main, 1 advanced, 2 graphs, 3 sonogram, 4 prefiltering. The first page added is also the
    // one shown at the start.
    BuildMainPage();
    BuildAdvancedPage();
    BuildGraphsPage();
    Invalidate();
    BuildSonogramPage();
    BuildPrefilteringPage();
    OpenWindows().emplace_back(m_analyzer, this);
}

// Makes a page, puts it in the overlay and gives it a tab. The caller then fills the returned
// panel with its layouts and controls.
ZePanel* ZeAnalyzerSettingsWindow::AddPage(const char* id, const char* caption, const char* help, bool captioned)
{
    // A page that carries preset buttons shows its tab caption again as its own caption: the
    // buttons need a caption bar to sit in.
    auto* page = new ZePanel(m_pages, Text(id), captioned);
    if (captioned)
        page->SetCaption(Text(caption), 2);
    static_cast<ZeOverlayLayout*>(m_pages->layouts[0])->AddControl(page);
    auto* tabs = static_cast<ZeTabSet*>(m_tabs);
    tabs->AddTab(ZeContentPtr(Text(caption), 0), page, 0);
    // The tab has already been added, so the count is 1 for the first page only. That page starts
    // visible and later ones start hidden, which keeps the overlaid pages from showing through
    // each other.
    page->SetVisible(tabs->GetTabCount() == 1);
    page->SetHelp(Text(help));
    return page;
}

// Numbers outside the existing tabs are ignored: with five tabs, 0 to 4 select a page, while -1
// and 5 leave the selection as it is.
void ZeAnalyzerSettingsWindow::SelectPage(int32_t page)
{
    auto* tabs = static_cast<ZeTabSet*>(m_tabs);
    if (page >= 0 && page < tabs->GetTabCount())
        tabs->SetSelection(page, true);
}

// Searches the whole tree below the window, without recursion, for the first control with this id.
// The window itself is not tested, and null means that nothing matched.
ZeControl* ZeAnalyzerSettingsWindow::FindControl(const char* id) const
{
    const ZeString wanted = Text(id);
    std::vector<const ZeControl*> stack{this};
    while (!stack.empty())
    {
        const ZeControl* c = stack.back();
        stack.pop_back();
        // Children are tested as they are met and their own subtrees wait on the stack. With
        // children A and B, the tests run A, B, then the children of B, then those of A. When an
        // id occurs more than once, this order decides which control is found.
        for (ZeControl* child : c->children)
        {
            if (child->id == wanted)
                return child;
            stack.push_back(child);
        }
    }
    return nullptr;
}

// Makes a colour button that edits a packed colour of the analyzer through a mirror. It does not
// add the button to a layout; the callers do that.
ZeControl* ZeAnalyzerSettingsWindow::AddColorButton(ZeControl* parent, const char* id, uint32_t* color)
{
    // The array never grows, because the buttons and their handlers keep addresses into it. A
    // container that moved its elements would leave them pointing at freed memory.
    ZE_ASSERT(m_colorCount < kMaxColors && "more analyzer colours than mirrors");
    ColorMirror& mirror = m_colors[m_colorCount++];
    mirror.field = color;
    // The mirror needs its starting colour before the button is made, since the button refers to
    // this copy and not to the analyzer's field.
    mirror.color = ZeColor::FromUInt32(*color);
    mirror.button = new ZeColorSelectButton(parent, Text(id), ZeValueRef<ZeColor>(&mirror.color));
    mirror.button->ChangeEvent.AddHandler(this,
                                          [this, &mirror](ZeControlEventArgs&)
                                          {
                                              *mirror.field = mirror.color.ToUInt32();
                                              // Comes after the field has been written: the target
                                              // reads the new colour from the analyzer, not from
                                              // the mirror.
                                              OnAnalyzerLookChanged();
                                          });
    return mirror.button;
}

// [SECTION] pages -----------------------------------------------------------------------------------

namespace
{
// For knobs with a label in a grid; the callers make the ZeLayoutGrid on the parent first. The
// binding writes to the analyzer's field, so a reaction attached to the returned knob finds the
// new value there.
ZeKnob* GridKnob(ZeControl* parent, const char* caption, const char* id, ZeValueBinding* binding, const char* help)
{
    ZeKnob* knob = ZeControlBuilder::AddKnobToGrid(parent, Caption(caption), Text(id), binding, true);
    knob->SetHelp(Text(help));
    return knob;
}

// The counterpart of GridKnob for a side strip: the callers open a ZeSideLayout on the parent
// before adding these knobs.
ZeKnob* SideKnob(ZeControl* parent, const char* caption, const char* id, ZeValueBinding* binding, const char* help)
{
    ZeKnob* knob = ZeControlBuilder::AddKnob(parent, Text(caption), Text(id), binding, true);
    knob->SetHelp(Text(help));
    return knob;
}

// The field holds decibels, not a linear factor. For the slope, the bounds -9 and 9 with a default
// of 3 are therefore dB values as they stand.
ZeValueBindingDouble* Decibels(double* field, double minimum, double maximum, double defaultValue)
{
    auto* binding = new ZeValueBindingDouble(ZeValueRef<double>(field), minimum, maximum, defaultValue);
    binding->SetFormat(Text("{+0.2} dB"));
    return binding;
}

// The range is always 0 to 1, while the default comes from the caller: the opacity of all graphs
// takes the analyzer's own DefaultAlpha, the rainbow graph 0.6.
ZeValueBindingFloat* Opacity(float* field, double defaultValue)
{
    auto* binding = new ZeValueBindingFloat(ZeValueRef<float>(field), 0.0f, 1.0f);
    binding->SetDefault(static_cast<float>(defaultValue));
    return binding;
}

// Adds a check box that works directly on a flag of the analyzer. The box alone tells nobody about
// a change; a caller that wants the target to act passes the returned box to React.
ZeCheckBox* AddCheck(ZeControl* parent, const char* id, const char* caption, bool* field, const ZeString& help)
{
    // A bool's byte holds 0 or 1, the check box's own states.
    auto* box = new ZeCheckBox(parent, Text(id), Caption(caption),
                               ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(field)));
    box->SetHelp(help);
    // The box goes into the layout made last on the parent, so there must be at least one: with
    // none the index would be -1.
    parent->layouts[parent->layouts.Count() - 1]->AddControl(box);
    return box;
}

using Reaction = void (ZeAnalyzerSettingsWindow::*)();

/// Runs the reaction at every change of the control.
template <Reaction handler> void React(ZeAnalyzerSettingsWindow* window, ZeControl* control)
{
    // The reaction is a template argument, so the closure holds the window pointer alone. The
    // window is also given as the handler's owner, the key by which an event can drop handlers, as
    // the destructor does for the envelope.
    control->ChangeEvent.AddHandler(window, [window](ZeControlEventArgs&) { (window->*handler)(); });
}

/// Runs the reaction at every click of the button.
template <Reaction handler> void ReactToClick(ZeAnalyzerSettingsWindow* window, ZeControl* button)
{
    // Buttons, including the switchable ones, report through the click event, whereas knobs,
    // selectors and check boxes report through the change event. Using the wrong helper would
    // leave the reaction silent.
    button->ClickEvent.AddHandler(window, [window](ZeControlEventArgs&) { (window->*handler)(); });
}
} // namespace

void ZeAnalyzerSettingsWindow::BuildMainPage()
{
    ZeSpectralAnalyzer& a = *m_analyzer;
    using W = ZeAnalyzerSettingsWindow;
    ZePanel* page = AddPage("Main", "Main settings",
                            "<name>Main settings panel</name> contains the most useful settings controlling the "
                            "analyzer behaviour and view.");

    ZePanel* view = AddCaptionedPanel(page, "View", "View");
    // Kept in a variable because addSwitch and the reset button add to this strip by name, not to
    // whatever layout is last.
    auto* switches = new ZeSideLayout(view, 2);
    // Makes a square button bound to a flag of the analyzer. The answer lets the caller attach a
    // reaction; without one the flag still changes, but the target is not called.
    const auto addSwitch =
        [&](const char* caption, const char* id, int32_t icon, int32_t size, bool* flag, const ZeString& help)
    {
        auto* button = new ZeButton(view, Text(id), Caption(caption, icon));
        button->switchable = true;
        button->BindSwitched(flag);
        button->minimalClientSize = ZeSize{size, size};
        button->SetHelp(help);
        switches->AddControl(button);
        return button;
    };
    // The reduced window leaves out the controls that the full settings guard: this enable button,
    // the smoothness knob and the averaging knob. Code that uses their members has to allow for
    // their absence.
    if (m_fullSettings)
        ReactToClick<&W::OnAnalyzerEnableChanged>(
            this, addSwitch("Enable", "enabled", kZeIconEnable, 46, &a.Enabled,
                            Text("<name><img icon=enable> Enable</name> button enables the analyzer. Disable it to "
                                 "save CPU resources.")));
    // Has no reaction on purpose of its binding alone: the click sets the analyzer's Freeze flag,
    // and no set-up is run.
    addSwitch("Freeze", "freeze", 67, 32, &a.Freeze,
              Text("<name><img icon=pause> Freeze</name> button stops processing temporarily."));
    // Normalization here asks for a repaint of the views and not for a new analysis set-up, unlike
    // the source or channel choices further down.
    ReactToClick<&W::OnAnalyzerViewsRepaint>(
        this, addSwitch("Normalize", "Normalize", 120, 32, &a.Normalize, FrameworkText("F_AnalyzerNormalize")));
    ReactToClick<&W::OnAnalyzerViewsRepaint>(this, addSwitch("Normalize above 0dB", "NormalizeAbove0", 120, 32,
                                                             &a.NormalizeAbove0,
                                                             FrameworkText("F_AnalyzerNormalizeAbove0dB")));
    // Unlike its neighbours this is a plain push button: it is bound to no flag, and its effect is
    // the ResetAnalysis call made under the analyzer's lock.
    auto* reset = new ZeButton(view, Text("Reset"), Caption("Reset", 116));
    reset->minimalClientSize = ZeSize{32, 32};
    reset->SetHelp(Text("<name><img icon=reset> Reset</name> button resets the analyzer state. This is particularly "
                        "useful when analyzing infinite average and maximum values."));
    ReactToClick<&W::OnAnalyzerReset>(this, reset);
    switches->AddControl(reset);

    AddGridBelowGap(view, 2);
    static const char* const kViewTypes[] = {"Normal", "1/3 oct", "1 oct"};
    auto* viewType =
        new ZeSelector(view, Text("ViewType"),
                       new ZeValueBinding_NameList(ZeValueRef<int32_t>(&a.ViewType), kViewTypes, 3), true, true);
    ZeControlBuilder::AddWithLabel(view, Caption("View type"), viewType);
    viewType->SetHelp(Text("<name>View type</name> controls the way the spectrum is displayed. By default a smooth "
                           "curve is presented. This view provides the best resolution and detail, but other modes "
                           "(1/3 octave, 1 octave) may be easier to read."));

    new ZeSideLayout(view, 2);
    // The analyzer can hide this knob even in the full window, through HideSmoothness.
    if (m_fullSettings && !a.HideSmoothness)
    {
        // The stored value is a fraction: the range 0.0 to 0.2 is 0 % to 20 %, and the default
        // 0.01 is 1 %.
        auto* binding = new ZeValueBindingPercent(ZeValueRef<double>(&a.Smoothness), 0.0, 0.2, 0.01);
        ZeKnob* knob = SideKnob(view, "Smoothness", "Smoothness", binding,
                                "<name>Smoothness</name> makes the analyzer smooth out the curve, so it contains less "
                                "bumping up and down. It approximates the energy in each frequency and the resulting "
                                "graph should be easier to understand.");
        React<&W::OnAnalyzerSmoothnessChanged>(this, knob);
        PostChangeOnEvent(knob->ChangeEvent);
    }
    React<&W::OnAnalyzerLookChanged>(this,
                                     SideKnob(view, "Opacity", "Opacity", Opacity(&a.Alpha, a.DefaultAlpha),
                                              "<name>Opacity</name> controls the opacity of all analyzer graphs."));
    React<&W::OnAnalyzerLookChanged>(
        this, SideKnob(view, "Rainbow opacity", "Opacity", Opacity(&a.RainbowAlpha, 0.6),
                       "<name>Rainbow opacity</name> controls the opacity of the rainbow graph, if enabled."));
    // The value is the bottom of the display in whole dB, so -60 shows 60 dB of range and -180 the
    // most. Its reaction passes the graph settings on without a set-up of the analysis, since only
    // the display changes.
    auto* resolution = new ZeValueBindingInt(ZeValueRef<int32_t>(&a.ResolutiondB), -180, -30, -60);
    resolution->SetFormat(Text("{+0.2} dB"));
    React<&W::OnAnalyzerViewRangeChanged>(
        this,
        SideKnob(view, "Resolution", "Resolution", resolution,
                 "<name>Resolution</name> defines the vertical range on the display. The human auditory system has "
                 "a resolution of about 90dB and the relevant range is usually less than 60dB. However you may want "
                 "to use a higher resolution to check for technical problems - aliasing, distortion etc."));

    ZePanel* analysis = AddCaptionedPanel(page, "Analysis", "Analysis");
    new ZeLayoutGrid(analysis, 2);
    const int32_t sources = a.GetOfferedSourceCount();
    // An analyzer that offers no source gets no selector at all, and Source was already set to 0
    // in the constructor.
    if (sources > 0)
    {
        const bool input = (a.CapabilityFlags & 0x04) != 0;
        // The binding reads as many names as there are sources, so the list chosen must be at
        // least that long: six names in the first, three in the others. With three sources, bit
        // 0x04 set gives the input list, otherwise the side-chain list.
        const char* const* names = sources == 6 ? kSourcesBoth : input ? kSourcesInput : kSourcesSide;
        auto* selector =
            new ZeSelector(analysis, Text("Source"),
                           new ZeValueBinding_NameList(ZeValueRef<int32_t>(&a.Source), names, sources), true, true);
        // Three columns put six sources in two rows, the single stages above the pairs, and three
        // sources in one row.
        selector->options |= ZeSelector::kGridMode;
        selector->columns = 3;
        ZeControlBuilder::AddWithLabel(analysis, Caption("Source"), selector);
        selector->SetHelp(
            Text("<name>Source mode</name> defines which audio stages are to be analyzed. By default both "
                 "input & output are selected and analyzed. However you may want to analyze only the "
                 "input, or the output (or the external side-chain, where available, on its own or "
                 "with the input or output)."));
        React<&W::OnAnalyzerSetupChanged>(this, selector);
        m_sourceSelector = selector;
    }
    // The channel binding supplies its own choices, so no name list is passed here. A change runs
    // the full set-up, as a change of source does.
    auto* channel =
        new ZeSelector(analysis, Text("ChannelMode"),
                       new ZeValueBinding_AnalyzerChannel(ZeValueRef<int32_t>(&a.AnalyzerChannelMode)), true, true);
    ZeControlBuilder::AddWithLabel(analysis, Caption("Channel mode"), channel);
    channel->SetHelp(Text(
        "<name>Channel mode</name> defines which channels are to be analyzed. By default all channels are merged into "
        "a mono sum (Mix mode), which is then analyzed. However you may want to analyze separate channels or display "
        "both the left and right channels separately. Please note that if two channels (for example: input & output, "
        "or input & side-chain) are displayed at the same time then mix mode is used instead of left & right mode. "
        "Similarly, when the plugin is in Surround mode then Mix mode is used.<p><p>Also please note that when the "
        "plugin is in one of the Mid / Side modes of operation, then you should read 'Left' as 'Mid' and 'Right' as "
        "'Side'.<p><p>Different analyser combinations can, of course, be saved as different named presets."));
    React<&W::OnAnalyzerSetupChanged>(this, channel);
    m_channelModeSelector = channel;

    // Six columns hold the knobs below in one row: averaging, decay, slope, gain, time resolution
    // and deharmonize. Without the full settings averaging is missing and five remain.
    AddGridBelowGap(analysis, 6);
    if (m_fullSettings)
    {
        // Averaging asks for the Apply set-up, while decay, slope, gain and deharmonize ask for
        // the lighter-named Tuning kind. Keep the kinds apart when adding a knob, as the target
        // decides by them what to redo.
        m_averagingKnob = GridKnob(
            analysis, "Averaging", "Averaging",
            new ZeValueBindingTime(ZeValueRef<double>(&a.AverageLength), 0.0, 10.0, 0.3),
            "<name>Averaging</name> makes the analyser show the mean values over a specified period of time, which "
            "makes the values \"jump up and down\" less and displays a more user-friendly value, which, of course, is "
            "not so accurate in the time-domain.");
        React<&W::OnAnalyzerSetupChanged>(this, m_averagingKnob);
    }
    m_decayKnob = GridKnob(
        analysis, "Decay", "Decay", new ZeValueBindingPercent(ZeValueRef<double>(&a.Decay), 0.0, 1.0, 0.0),
        "<name>Decay</name> controls the speed at which the magnitudes return to the minimum value (silence). It is an "
        "alternative to averaging, which affects the speed that the frequencies both gain and lose their magnitudes. "
        "With a decay of 0% the magnitude goes to the minimum immediately. With 100% it stays the same forever, so it "
        "makes it display the maximum.");
    React<&W::OnAnalyzerTuningChanged>(this, m_decayKnob);
    m_slopeKnob = GridKnob(
        analysis, "Slope", "Slope", Decibels(&a.Slope, -9.0, 9.0, 3.0),
        "<name>Slope</name> makes the analyser increase the magnitude of higher frequencies, since they are typically "
        "lower in energy. 3dB per octave is a typical value, which makes pink noise horizontal as pink noise contains "
        "equal energy in each octave. Therefore if you set slope to 3dB, the response would be the same for the FFT "
        "and 1/3 octave graphs.");
    React<&W::OnAnalyzerTuningChanged>(this, m_slopeKnob);
    m_gainKnob = GridKnob(analysis, "Gain", "Gain", Decibels(&a.Gain, -48.0, 48.0, 0.0),
                          "<name>Gain</name> makes all frequencies change magnitude by the specified amount. This has "
                          "no meaning when normalization is enabled.");
    React<&W::OnAnalyzerTuningChanged>(this, m_gainKnob);
    ZeKnob* time = GridKnob(
        analysis, "Time resolution", "TimeResolution",
        new ZeValueBindingPercent(ZeValueRef<double>(&a.TimeResolution), 0.0, 1.0, 0.0),
        "<name>Time resolution</name> improves the time resolution, but lowers the spectral resolution. This is "
        "typically useful for more scientific analyses, where the signal is moving quickly and you need to follow its "
        "movements quickly. This is often advantageous for sonograms with very high FFT sizes.");
    // Does not go through RunSetup like the neighbouring knobs: its reaction calls the target's
    // ApplyTimeResolution with the analyzer's lock held.
    React<&W::OnAnalyzerTimeResolutionChanged>(this, time);
    m_deharmonizeKnob = GridKnob(
        analysis, "Deharmonize", "Deharmonize",
        new ZeValueBindingPercent(ZeValueRef<double>(&a.Deharmonize), 0.0, 1.0, 0.0),
        "<name>Deharmonize</name> tries to remove harmonics in the content and leave only fundamentals. This may help "
        "you find the dominant frequencies in the signal.");
    React<&W::OnAnalyzerTuningChanged>(this, m_deharmonizeKnob);

    new ZeSideLayout(analysis, 2);
    // This box goes into the side strip opened just before, below the knobs. Changing it asks for
    // the same Apply set-up as a new source.
    React<&W::OnAnalyzerSetupChanged>(this, AddCheck(analysis, "SuperResolution", "Super-resolution mode",
                                                     &a.SuperResolution, FrameworkText("FA_SuperResolution")));
    AddCheck(analysis, "EnableWhenHidden", "Enable when hidden", &a.EnableWhenHidden,
             Text("<name>Enable when hidden</name> causes the analysis engine to continue processing the signal even "
                  "when the GUI is hidden. Otherwise the sonogram is stopped, therefore will not be immediately "
                  "available when the GUI is shown again."));
    AddCheck(analysis, "UsePeakMax", "Global normalization", &a.UsePeakMax, FrameworkText("F_AnalyzerNormalizeGlobal"));
}

void ZeAnalyzerSettingsWindow::BuildAdvancedPage()
{
    ZeSpectralAnalyzer& a = *m_analyzer;
    using W = ZeAnalyzerSettingsWindow;
    ZePanel* page = AddPage("Advanced", "Advanced",
                            "<name>Advanced panel</name> contains more advanced settings controlling the scientific "
                            "parameters of the audio analysis.");

    ZePanel* peaks = AddCaptionedPanel(page, "PeakDetection", "Peak detection");
    new ZeLayoutGrid(peaks, 4);
    m_peakDetectionKnob = GridKnob(
        peaks, "Peak detection", "PeakDetection",
        new ZeValueBindingPercent(ZeValueRef<double>(&a.PeakDetection), 0.0, 1.0, 0.0),
        "<name>Peak detection</name> tries to the remove skirts of separate sinusoids letting you view the frequencies "
        "contained in your audio material. This may be handy when performing more scientific analyses.");
    // The threshold is relative to the loudest level, so its range ends at 0: with the default of
    // -40 and a maximum of -10 dB, the limit lies at -50 dB.
    m_peakThresholdKnob =
        GridKnob(peaks, "Peak threshold", "PeakDetectionThreshold", Decibels(&a.PeakDetectionThreshold, -100, 0, -40),
                 "<name>Peak threshold</name> defines the level below the maximum which is used for peak detection. "
                 "You can use this to control which peaks get through and to get rid of small insignificant ones.");
    React<&W::OnAnalyzerTuningChanged>(this, m_peakThresholdKnob);

    ZePanel* scientific = AddCaptionedPanel(page, "Scientific", "Scientific settings");
    new ZeLayoutGrid(scientific, 4);
    // The returned switcher has no reaction yet. The callers attach one, and they differ: overlap
    // asks for Apply, the FFT size for NewFFTSize and the window type for Tuning.
    const auto addSwitcher = [&](const char* caption, const char* id, ZeValueBinding* binding, const char* help)
    {
        auto* switcher = new ZeSwitcher(scientific, Text(id), binding, true, true);
        ZeControlBuilder::AddWithLabel(scientific, Caption(caption), switcher);
        switcher->SetHelp(Text(help));
        return switcher;
    };
    // The field stores the exponent, not the factor: 0 to 12 stand for 1x to 4096x, and the
    // default 2 is 4x.
    auto* overlap = new ZeValueBinding_PowerOfTwo(ZeValueRef<int32_t>(&a.OverlapPow), 0, 12, 2);
    overlap->SetFormat(Text("{0}x"));
    m_overlapSwitcher = addSwitcher(
        "Overlap", "Overlap", overlap,
        "<name>Overlapping</name> makes the analyser perform multiple FFT processing on the same data which results "
        "in better precision at the cost of higher CPU impact. With higher overlapping the response also speeds up.");
    React<&W::OnAnalyzerSetupChanged>(this, m_overlapSwitcher);
    // Again an exponent: 10 to 18 stand for 1024 to 262144 samples, and the default 12 is 4096.
    m_fftSizeSwitcher = addSwitcher(
        "FFT size", "FFTSize", new ZeValueBinding_PowerOfTwo(ZeValueRef<int32_t>(&a.FFTSizePow), 10, 18, 12),
        "<name>FFT size</name> defines FFT processing block size. It basically controls the resolution. However for "
        "higher resolution in bass content it is recommended to use super-resolution mode instead as it keeps the "
        "quick response in higher frequencies.");
    React<&W::OnAnalyzerFFTChanged>(this, m_fftSizeSwitcher);
    m_windowTypeSwitcher = addSwitcher(
        "Window type", "WindowType", new ZeValueBinding_AnalyzerWindow(ZeValueRef<int32_t>(&a.WindowType)),
        "<name>Window type</name> defines the type of window used to pre-process the source samples. This has several "
        "consequences for the frequency response, but it is a little scientific parameter. If you do not have "
        "specific requirements you can just leave this set to its default.");
    React<&W::OnAnalyzerTuningChanged>(this, m_windowTypeSwitcher);
    new ZeSideLayout(scientific, 2);
    AddCheck(scientific, "MaximizedSmoothing", "Analytical smoothing", &a.MaximizedSmoothing,
             Text("<name>Analytical smoothing</name> switch activates a more complicated smoothing algorithm, which "
                  "provides more accurate results, however it may require much more CPU power. Unlike normal "
                  "smoothing this method doesn't change the proportions of frequencies with higher magnitudes. It is "
                  "useful mostly for technical analysis and for most musical signals it is often better to use the "
                  "default smoothing method."));
    // Shares the reaction of the FFT size, so switching between logarithmic and linear averaging
    // also asks the target for the NewFFTSize set-up.
    React<&W::OnAnalyzerFFTChanged>(
        this, AddCheck(scientific, "LogarithmicAveraging", "Logarithmic averaging", &a.LogAveraging,
                       Text("<name>Logarithmic averaging</name> switch activates averaging in logarithmic mode, hence "
                            "decibels. If you disable it, linear averaging will be used.")));

    ZePanel* appearance = AddCaptionedPanel(page, "Appearance", "Appearance");
    new ZeLayoutGrid(appearance, 4);
    // The axis and grid colours take the first two mirrors, because this page is built before the
    // graphs page.
    ZeControlBuilder::AddWithLabel(appearance, Caption("Axis color"),
                                   AddColorButton(appearance, "AxisColor", &a.AxisColor));
    ZeControlBuilder::AddWithLabel(appearance, Caption("Grid color"),
                                   AddColorButton(appearance, "GridColor", &a.GridColor));
}

// Builds the settings of one graph: an enable button in the caption that also folds the panel, one
// or two colours, and the values of its style. The flag and the style are parts of the analyzer
// and are edited in place.
ZePanel* ZeAnalyzerSettingsWindow::AddGraphPanel(ZeControl* parent, const char* name, bool showHelp, bool* enabled,
                                                 ZeAnalyzerGraphStyle& style, bool twoColors, int32_t styleIndex)
{
    using W = ZeAnalyzerSettingsWindow;
    auto* panel = new ZePanel(parent, Text(name), true);
    panel->SetCaption(Text(name), 2);
    // The panel gets a copy of the state, not a link to the flag, so the enable handler below has
    // to set it again after each change.
    panel->SetCollapsed(ZeBoolBinding::Value(!*enabled));
    (new ZeSideLayout(parent, 2))->AddControl(panel);
    new ZeSideLayout(panel, 2);
    ZeCaptionButton* enable =
        ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(enabled), panel, false, Caption("Enable"));
    // Index 0 to 4 is a graph and 5 the comparison. The handler keeps a reference to this entry,
    // which is valid because the links are a member array; a second panel with the same index
    // would take over the entry of the first.
    GraphPanelLink& link = m_graphLinks[styleIndex];
    link.panel = panel;
    link.enabled = enabled;
    enable->ChangeEvent.AddHandler(this,
                                   [this, &link](ZeControlEventArgs&)
                                   {
                                       // The button is bound to the flag itself, so the flag
                                       // already has its new value here: switched on gives
                                       // collapsed = false and opens the panel.
                                       link.panel->SetCollapsed(ZeBoolBinding::Value(!*link.enabled));
                                       OnAnalyzerEnableChanged();
                                   });
    panel->AddCaptionButton(enable);
    const auto colorButton = [&](const char* id, uint32_t* field, const char* helpKey)
    {
        // Each call takes one more mirror from the fixed array, so further colours here count once
        // per graph panel.
        ZeControl* button = AddColorButton(panel, id, field);
        button->SetHelp(FrameworkText(helpKey));
        (new ZeSideLayout(panel, 2))->AddControl(button);
    };
    // Ids count from 1 and the style's fields from 0: "Color2" edits Color1 and "Color1" edits
    // Color0. The comparison has no second colour and skips this button.
    if (twoColors)
        colorButton("Color2", &style.Color1, "F_AnalyzerColor2");
    colorButton("Color1", &style.Color0, "F_AnalyzerColor1");
    new ZeLayoutGrid(panel, 3);
    // The help texts are the same for all graphs, so the caller asks for them on the first panel
    // only and the others get an empty text. The colour buttons do not use this and carry their
    // help on every panel.
    const auto help = [showHelp](const char* text) { return showHelp ? Text(text) : ZeString(); };
    const auto check = [&](const char* id, const char* caption, bool* field, const char* text)
    { React<&W::OnAnalyzerLookChanged>(this, AddCheck(panel, id, caption, field, help(text))); };
    // Joins three steps for a labelled value: the button, its label in the grid, and the reaction
    // that passes the look on to the target and repaints the window.
    const auto value = [&](const char* id, const char* label, ZeValueBinding* binding, const char* text)
    {
        auto* button = new ZeValueButton(panel, Text(id), binding, true);
        ZeControlBuilder::AddWithLabel(panel, Caption(label), button);
        button->SetHelp(help(text));
        React<&W::OnAnalyzerLookChanged>(this, button);
    };
    check("ShowPeaks", "Peaks", &style.Peaks,
          "<name>Peaks</name> enables detection of frequencies with the highest magnitudes. Frequencies which are at "
          "most 20dB lower than the maximum are displayed, and there may be at most 8 of them. Please note that this "
          "feature requires additional CPU power. ");
    value("LineAlpha", "Line opacity", Opacity(&style.Line, 1.0),
          "<name>Line opacity</name> controls the opacity of the graph outline.");
    check("ShowColorValues", "Micro-sonogram", &style.ShowColorValues,
          "<name>Micro-sonogram</name> displays a small single-state sonogram at the bottom of the graph. This may "
          "help you compare relevant frequencies, because it is usually easier to compare colors than graph values.");
    // A whole number from 1 to 10, so the outline cannot be removed by its width; the line opacity
    // beside it goes down to 0.
    value("LineWidth", "Line width", new ZeValueBindingInt(ZeValueRef<int32_t>(&style.LineWidth), 1, 10, 1),
          "<name>Line width</name> controls the width of the graph online.");
    check("ShowColorValuesFill", "Sonogram fill", &style.ShowColorValuesFill,
          "<name>Fill</name> makes the sonogram (enabled by <reference>Show sonogram</reference>) fill the whole "
          "area.");
    value("FillAlpha", "Fill opacity", Opacity(&style.Fill, 1.0),
          "<name>Fill opacity</name> controls the opacity of the graph interior fill.");
    return panel;
}

void ZeAnalyzerSettingsWindow::BuildGraphsPage()
{
    ZeSpectralAnalyzer& a = *m_analyzer;
    ZePanel* page = AddPage("Graphs", "Graphs",
                            "<name>Graphs panel</name> contains visual settings for the different graphs that you can "
                            "show in the analyzer.");
    m_graphsPage = page;
    // Bit 0x80 stands for the exchange of analyses: without it the panels get no copy button, and
    // the comparison panel with its paste button is not built.
    const bool analyses = (a.CapabilityFlags & 0x80) != 0;
    for (int32_t i = 0; i < 5; ++i)
    {
        m_graphPanels[i] = AddGraphPanel(page, kGraphNames[i], i == 0, &a.GraphEnabled[i], a.GraphStyles[i], true, i);
        if (!analyses)
            continue;
        auto* copy = new ZeCaptionButton(Text("Copy"), Caption("Copy analysis", kZeIconClipboardCopy), false,
                                         ZeBoolBinding::Value(false));
        copy->SetHelp(Text("<name><img icon=clipboardcopy> Copy analysis</name> button copies the current state of "
                           "the analysis into the system clipboard so that you can paste it into another analyzer for "
                           "comparison. Hold <control>ctrl</control> to export the analysis into a CSV file."));
        // The graph number is captured by value, since the loop variable is gone by the time of
        // the click. The control key is read at the click itself and turns the copy into a CSV
        // export.
        copy->ClickEvent.AddHandler(this, [this, i](ZeControlEventArgs&)
                                    { OnCopyAnalysis(i, (GetModifierKeys() & kModifierControl) != 0); });
        m_graphPanels[i]->AddCaptionButton(copy);
    }
    if (!analyses)
        return;
    // Uses the sixth style, next to the five of the graphs, with its own enable flag and a single
    // colour.
    m_comparisonPanel = AddGraphPanel(page, "Comparison", false, &a.ComparisonEnable, a.GraphStyles[5], false, 5);
    auto* paste = new ZeCaptionButton(Text("Paste"), Caption("Paste analysis", kZeIconClipboardPaste), false,
                                      ZeBoolBinding::Value(false));
    paste->SetHelp(Text("<name><img icon=clipboardpaste> Paste analysis</name> button pastes an analysis from the "
                        "system clipboard and displays it as a comparison. This way you can compare your analysis to "
                        "any other analysis from KorvantaProduction plugins."));
    // The paste needs no graph number: there is one comparison curve per analyzer, and a new paste
    // replaces it.
    paste->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnPasteAnalysis(); });
    m_comparisonPanel->AddCaptionButton(paste);
}

void ZeAnalyzerSettingsWindow::BuildSonogramPage()
{
    ZeSpectralAnalyzer& a = *m_analyzer;
    // The page is captioned because its palette has preset buttons, which are added at the end and
    // need the caption bar.
    ZePanel* page = AddPage(
        "Sonogram", "Sonogram",
        "<name>Sonogram panel</name> contains visual settings of the sonogram, mainly the sonogram colors. A sonogram "
        "uses a set of colors. When the particular frequency's level is at the minimum, the first color is used. When "
        "it is at the maximum, the last color is used. Otherwise it interpolates the colors in-between.",
        true);
    new ZeLayoutGrid(page, 2);
    auto* opacity = new ZeTracker(page, Text("Opacity"), Opacity(&a.SonogramAlpha, 1.0), true);
    ZeControlBuilder::AddWithLabel(page, Caption("Opacity"), opacity);
    opacity->SetHelp(Text("<name>Opacity</name> controls the opacity of the sonogram."));
    React<&ZeAnalyzerSettingsWindow::OnAnalyzerLookChanged>(this, opacity);
    // Edits the analyzer's palette in place. Loading a settings preset changes that palette
    // without passing through this control, which is why AfterLoad refreshes its buttons.
    m_colorMap = new ZeValueToColor(page, Text("Colors"), a.SonogramPalette);
    page->SetOverlayControl(m_colorMap);
    React<&ZeAnalyzerSettingsWindow::OnAnalyzerLookChanged>(this, m_colorMap);
    ZePresetBar::CreatePresetButtons(m_colorMap->GetPresets(), page, 1, false, false, true);
}

void ZeAnalyzerSettingsWindow::BuildPrefilteringPage()
{
    ZeSpectralAnalyzer& a = *m_analyzer;
    ZePanel* page = AddPage(
        "Prefiltering", "Prefiltering",
        "<name>Prefiltering panel</name> provides the optional prefiltering, which means that level of each frequency "
        "is either increased or decreased before analysis. Normally the analyzer shows scientific levels of each "
        "frequency. However you can for example use the predefined loudness curves, which makes the analyzer show how "
        "the human auditory system responds to the frequencies, so it in fact provides more accurate analysis taking "
        "into account the fact that human hearing is more complicated than the mathematical model.",
        false);
    new ZeLayoutGrid(page, 2);
    // A fraction from 0 to 1 whose default is 1, full prefiltering. The depth is kept apart from
    // the curve: a prefilter preset stores the envelope alone and leaves this value unchanged.
    auto* depth = new ZeTracker(page, Text("Depth"),
                                new ZeValueBindingPercent(ZeValueRef<double>(&a.PrefilterDepth), 0, 1, 1), true);
    ZeControlBuilder::AddWithLabel(page, Caption("Depth"), depth);
    depth->SetHelp(Text("<name>Depth</name> controls the amount of prefiltering. 100% makes the analyzer follow the "
                        "prefiltering graph precisely, 0% essentially disables this feature."));
    React<&ZeAnalyzerSettingsWindow::OnAnalyzerPrefilterChanged>(this, depth);
    m_depthTracker = depth;

    // The curve edits the analyzer's envelope in place, under the analyzer's lock.
    if (a.PrefilterEnvelope.lock == nullptr)
        a.PrefilterEnvelope.lock = a.Lock;
    // The window owns the curve and the editor only borrows it, as it does the axes. The
    // destructor therefore detaches all of them from the editor.
    m_prefilterCurve = std::make_unique<ZeEnvelopeCurve>();
    m_prefilterCurve->SetEnvelope(&a.PrefilterEnvelope, false);
    // The editor's own caption bar, between the depth tracker and the curve, carries the curve's
    // preset buttons. It takes the panel's frame: the display frame of a graph has no caption bar.
    auto* editor = new ZeGraphEditor(page, Text("Prefiltering"));
    editor->controlType = static_cast<int32_t>(ZeControlType::Panel);
    editor->SetCaption(Text("Prefiltering"), 2);
    page->SetOverlayControl(editor);
    // The axes are shared as plain pointers to the window's members and are set back to null in
    // the destructor.
    editor->xAxis = m_frequencyAxis.get();
    editor->firstAxis = m_levelAxis.get();
    editor->SetXValueFormatter(&FormatPrefilterFrequency);
    editor->SetYValueFormatter(&FormatPrefilterLevel);
    editor->AddGraph(m_prefilterCurve.get(), false);
    // The x range is given in log10 of the frequency, about 1.301 to 4.301, which is three
    // decades. Passing plain hertz would not fit the formatter, which raises 10 to the x value.
    editor->SetValueRanges(std::log10(20.0), std::log10(20000.0), -80.0, 20.0);
    editor->SetViewX(std::log10(20.0), std::log10(20000.0));
    editor->SetViewY(-80.0, 20.0);
    // The curve's edits announce themselves on the envelope, not on the editor.
    a.PrefilterEnvelope.events[0].AddHandler(this, [this](ZeEnvelope*&) { OnAnalyzerPrefilterChanged(); });
    m_prefilterEditor = editor;

    // A second preset set under its own name, so that loudness curves can be exchanged without
    // touching the other analyzer settings. Its Store covers only the envelope.
    prefilterPresets.Setup(&prefilterPresetObject, Text("ZeSpectralAnalyzerPrefilter"), this, ZeString());
    // The false selects the short path in AfterLoad: a prefilter set-up without refreshing the
    // colours, which such a preset does not contain.
    prefilterPresets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { AfterLoad(false); });
    ZePresetBar::CreatePresetButtons(prefilterPresets, editor, 1, false, false, true);
}

// [SECTION] reactions -------------------------------------------------------------------------------

void ZeAnalyzerSettingsWindow::RunSetup(ZeAnalyzerSetup kind)
{
    // The common way to the target for the set-up reactions. Without a target the changed value
    // simply stays in the analyzer.
    if (m_target != nullptr)
        m_target->SetupAnalysis(kind);
}

void ZeAnalyzerSettingsWindow::OnAnalyzerEnableChanged()
{
    // The target gets the graph settings first and the set-up second, so the analysis is prepared
    // with the graphs already switched. The look reaction stops after the first of these steps.
    if (m_target != nullptr)
        m_target->ApplyGraphSettings();
    RunSetup(ZeAnalyzerSetup::Apply);
    Invalidate();
}

void ZeAnalyzerSettingsWindow::OnAnalyzerLookChanged()
{
    // For changes that affect drawing only: colours, opacities and line widths do not make the
    // target set up the analysis again.
    if (m_target != nullptr)
        m_target->ApplyGraphSettings();
    Invalidate();
}

void ZeAnalyzerSettingsWindow::OnAnalyzerViewRangeChanged()
{
    if (m_target != nullptr)
        m_target->ApplyGraphSettings();
}

void ZeAnalyzerSettingsWindow::OnAnalyzerSetupChanged()
{
    RunSetup(ZeAnalyzerSetup::Apply);
}

void ZeAnalyzerSettingsWindow::OnAnalyzerTuningChanged()
{
    RunSetup(ZeAnalyzerSetup::Tuning);
}

void ZeAnalyzerSettingsWindow::OnAnalyzerFFTChanged()
{
    // Kept apart from the ordinary Apply so that the target can tell changes of the transform
    // itself from the rest.
    RunSetup(ZeAnalyzerSetup::NewFFTSize);
}

void ZeAnalyzerSettingsWindow::OnAnalyzerPrefilterChanged()
{
    RunSetup(ZeAnalyzerSetup::Prefilter);
}

void ZeAnalyzerSettingsWindow::OnAnalyzerSmoothnessChanged()
{
    // The analyzer recomputes its smoothing itself, so this step happens even without a target.
    // The views are repainted afterwards, when the new smoothing is in place.
    m_analyzer->SetupSmoothing();
    OnAnalyzerViewsRepaint();
}

void ZeAnalyzerSettingsWindow::OnAnalyzerTimeResolutionChanged()
{
    // The lock is held during the target's call, so ApplyTimeResolution runs with the analyzer
    // already locked by this thread. The last argument is 1 where the analyzer is changed, as here
    // and when loading a preset, and 0 where it is only read.
    ZeLockGuard guard(m_analyzer->Lock, true, 1);
    if (m_target != nullptr)
        m_target->ApplyTimeResolution();
}

void ZeAnalyzerSettingsWindow::OnAnalyzerViewsRepaint()
{
    if (m_target != nullptr)
        m_target->RepaintViews();
}

void ZeAnalyzerSettingsWindow::OnAnalyzerReset()
{
    // Held across the reset, so that the analysis does not run on states that are half cleared.
    ZeLockGuard guard(m_analyzer->Lock, true, 1);
    if (m_target != nullptr)
        m_target->ResetAnalysis();
}

// Copies the curve of a graph to the clipboard or, with ctrl, writes it to a file the user picks.
// A negative graph number stands for the first enabled graph.
void ZeAnalyzerSettingsWindow::OnCopyAnalysis(int32_t graph, bool ctrl)
{
    ZeSpectralAnalyzer& a = *m_analyzer;
    // Example: with the first two graphs off and the third on, -1 becomes 2. The loop ends at the
    // first hit because graph is then no longer negative, and with all graphs off it stays -1 and
    // is rejected below.
    if (graph < 0)
        for (int32_t i = 0; i < 5 && graph < 0; ++i)
            if (a.GraphEnabled[i])
                graph = i;
    // A graph that is switched off has no curve to offer, and the levels come from the target, so
    // without one there is nothing to copy.
    if (graph < 0 || graph >= 5 || !a.GraphEnabled[graph] || m_target == nullptr)
        return;
    // Sized for a whole curve. CopySpectrum reads ZeSpectrumAnalyzer::kPoints values from it, so
    // that count must not exceed 1024.
    float curve[1024];
    {
        // The braces limit the lock to fetching and smoothing. The curve is a local copy, so the
        // slower clipboard and file work can go on without holding up the analysis.
        ZeLockGuard guard(a.Lock, true, 0);
        if (!m_target->GetGraphCurve(graph, curve))
            return;
        // The file holds the levels as the views show them: smoothed along the smoothness curve.
        if (ctrl)
            a.SmoothCurve(curve);
    }
    // The dialog runs outside the lock: the analysis goes on while the user picks a file.
    if (ctrl)
        ZeSaveAnalysisAsCSV(this, curve);
    else
        CopySpectrum(curve);
}

void ZeAnalyzerSettingsWindow::OnPasteAnalysis()
{
    // The order matters: the paste fills the comparison curve and switches it on, and the graph
    // settings passed on next then include the new flag.
    PasteSpectrum(*m_analyzer, m_target);
    if (m_target != nullptr)
        m_target->ApplyGraphSettings();
    Invalidate();
}

// Asks for a file and writes the curve to it. The curve is read after the dialog has closed, so it
// must be a copy that the running analysis does not change.
void ZeSaveAnalysisAsCSV(ZeControl* owner, const float* curve)
{
    ZeFileTypeFilterList filters;
    filters.Add(Text("CSV files"), Text("csv"));
    ZeString path;
    // A cancelled dialog ends here without a message, and nothing is written.
    if (!ZeSelectFile(owner, Text("SaveAnalysisAsCSV"), true, Text("Save analysis as CSV"), &filters, ZeString(), path))
        return;
    try
    {
        ZeSpectralAnalyzer::WriteAnalysisCSV(path, curve);
    }
    catch (const ZeException& e)
    {
        // A file that cannot be written is reported to the user and does not reach the event code.
        // Exceptions of other types still pass through.
        ShowErrorBox(owner, ZeContentPtr(e.GetMessage(), 0), ZeString());
    }
}

// [SECTION] presets ---------------------------------------------------------------------------------

void ZeAnalyzerSettingsWindow::SettingsPresets::Store(ZeStoreContext& context)
{
    ZeSpectralAnalyzer& a = *window.m_analyzer;
    // One function serves both directions: saving reads the analyzer and locks with 0, loading
    // writes to it and locks with 1. The lock is released before the load's follow-up runs in
    // AfterLoad.
    ZeLockGuard guard(a.Lock, true, context.IsSaving() ? 0 : 1);
    a.Store(context);
}

void ZeAnalyzerSettingsWindow::PrefilterPresets::Store(ZeStoreContext& context)
{
    ZeSpectralAnalyzer& a = *window.m_analyzer;
    ZeLockGuard guard(a.Lock, true, context.IsSaving() ? 0 : 1);
    // Stores the envelope alone, under the same lock rule as the settings presets. The envelope is
    // the object that the curve editor works on, so a loaded shape replaces what the editor is
    // editing.
    a.PrefilterEnvelope.Store(context, true);
}

// Brings the window and the target in line after a preset has written to the analyzer behind the
// controls. True stands for a settings preset, false for a prefilter preset.
void ZeAnalyzerSettingsWindow::AfterLoad(bool settings)
{
    if (settings)
    {
        // The buttons show the mirrors, not the analyzer, and would otherwise keep the colours
        // from before the load. Writing the mirrors directly also avoids running each button's
        // change handler; the target is told once, below.
        for (int32_t i = 0; i < m_colorCount; ++i)
        {
            ColorMirror& mirror = m_colors[i];
            mirror.color = ZeColor::FromUInt32(*mirror.field);
            mirror.button->Invalidate();
        }
        // Null until the sonogram page has been built.
        if (m_colorMap != nullptr)
            m_colorMap->RefreshButtons();
        if (m_target != nullptr)
            m_target->ApplyGraphSettings();
        // Runs once for the whole preset, after the graph settings have been passed on, in the
        // same order as in OnAnalyzerEnableChanged.
        RunSetup(ZeAnalyzerSetup::Apply);
    }
    else
        RunSetup(ZeAnalyzerSetup::Prefilter);
    Invalidate();
    // A load does not go through the single controls, so the window posts its own change event for
    // those who listen to it, naming itself as the source.
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
}

// [SECTION] the analyzer's spectra on the clipboard ----------------------------------------------------------

void ZeAnalyzerSettingsWindow::CopySpectrum(const float* values)
{
    ZeXMLElement root(ZeString("ZeAnalyzerSpectrum"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    // StoreSpectrumCurve both saves and loads and therefore takes a pointer it may write through.
    // The copy keeps the caller's const values out of its reach.
    std::vector<float> copy(values, values + ZeSpectrumAnalyzer::kPoints);
    ZeSpectralAnalyzer::StoreSpectrumCurve(copy.data(), save);
    // The spectrum travels as an XML element, which PasteSpectrum reads back with the same
    // StoreSpectrumCurve, so both ends share one format.
    ZeClipboard::SetXML(root, true);
}

// Loads the clipboard's spectrum into the analyzer's comparison curve. It takes the analyzer and
// target as arguments and uses nothing else of a window.
void ZeAnalyzerSettingsWindow::PasteSpectrum(ZeSpectralAnalyzer& analyzer, ZeAnalyzerSettingsTarget* target)
{
    ZeXMLElement root;
    try
    {
        // Failure is expected here, since the clipboard may hold something quite different. It is
        // treated as an empty element and not reported to the user.
        ZeClipboard::GetXML(root);
    }
    catch (...)
    {
        // A clipboard that holds no element leaves the comparison curve as it was.
        root.Clear();
    }
    // Zero, the absence of the saving flag, turns the same store function into a load.
    ZeStoreContext load{0, &root};
    ZeSpectralAnalyzer::StoreSpectrumCurve(analyzer.ComparisonCurve, load);
    // The comparison is switched on whatever the clipboard held; after a failed read it shows the
    // curve it had before.
    analyzer.ComparisonEnable = true;
    // The analysis takes the comparison at its next set-up, whoever pasted it.
    if (target != nullptr)
        target->SetupAnalysis(ZeAnalyzerSetup::Tuning);
}
