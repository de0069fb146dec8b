// ZeBandMenu and the band menu's actions of ZeAudioPluginMB: expand, copy and paste of the band
// settings, resets, default bands and the limits set from the analyzer.
#include "hosting/editors/multiband/ZeBandMenu.h"

#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/multiband/ZeAnalyzerButtons.h"
#include "hosting/editors/multiband/ZeAnalyzerSettingsWindow.h"
#include "hosting/editors/multiband/ZeAnalyzerView.h"
#include "hosting/editors/multiband/ZeBandGraph.h"
#include "hosting/editors/multiband/ZeEditorTexts_Internal.h"
#include "hosting/editors/multiband/ZeValueToColor.h"
#include "hosting/multiband/ZeAudioPluginMB.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

namespace
{
// The base-10 logarithm of 20. Band limits are handled as logarithms of a frequency, and this is
// the value at the left end of the graph in LimitAtPixel.
constexpr double kLog20 = 1.3010299956639813;

using ze::detail::multiband::Caption;
using ze::detail::multiband::Text;

/// Asks the question while confirmations are on; a ticked "Never show this window again." with
/// Yes turns them off and saves the configuration. True to go on.
bool Confirm(ZeAudioPluginMB& plugin, ZeControl* owner, const ZeString& question)
{
    // With confirmations off the action goes ahead unasked. The flag is a static member, so
    // turning it off for one plug-in instance silences the question for the others that share it.
    if (!ZeAudioPlugin::s_confirmationEnabled)
        return true;
    bool never = false;
    // A refusal returns before the tick is looked at, so ticking the box and then declining leaves
    // confirmations on.
    if (!AskQuestionNeverAgain(owner, ZeContentPtr(question, 0), never, true, ZeString()))
        return false;
    if (never)
    {
        // The flag changes before the save, so the configuration is written with confirmations
        // already off.
        ZeAudioPlugin::s_confirmationEnabled = false;
        plugin.SavePluginConfiguration();
    }
    return true;
}

/// The layout that the window's controls go into (its last one).
ZeLayout* CurrentLayout(ZeControl* window)
{
    // There must be at least one layout, since an empty list would give index -1. The panel
    // builders rely on the window's vertical layout being the last one; the rows they create
    // belong to the panels and so don't displace it.
    return window->layouts[window->layouts.Count() - 1];
}

// Creates a panel with caption and help and appends it to the given layout. Panels therefore
// appear in the order of the calls. The caller still has to give the panel a layout of its own for
// its controls.
ZePanel* CaptionedPanel(ZeControl* parent, ZeLayout* layout, const char* id, const char* caption, const ZeString& help)
{
    auto* panel = new ZePanel(parent, Text(id), true);
    panel->SetCaption(Text(caption), 2);
    panel->SetHelp(help);
    layout->AddControl(panel);
    return panel;
}
} // namespace

// [SECTION] actions of the editor -------------------------------------------------------------------------------

void ZeAudioPluginMBEditor::ToggleExpandBand(int32_t band)
{
    // A menu can be built for no band (index -1), and the band count can have shrunk since the
    // menu was opened, so an index outside the current bands is ignored.
    if (band < 0 || band >= m_plugin.BandCount)
        return;
    if (m_plugin.ExpandedBand == band)
    {
        // -1 stands for no expanded band. Expansion and solo are changed together: with band 2
        // expanded, a call for band 2 sets ExpandedBand to -1 and takes its solo off, and the next
        // call sets both again.
        m_plugin.ExpandedBand = -1;
        m_plugin.SetSolo(band, false);
    }
    else
    {
        m_plugin.ExpandedBand = band;
        m_plugin.SetSolo(band, true);
    }
    // The graph is set up again after either branch so that it shows the new expansion state.
    InitBandGraph();
}

// Sets one band's or all bands' gain or panorama to 0 and has the crossover take the new values.
// Only the variant for all bands asks first; a single band is reset at once.
void ZeAudioPluginMBEditor::ResetBandValue(int32_t band, bool panorama, bool all)
{
    if (all && !Confirm(m_plugin, m_bandGraphView,
                        Text(panorama ? "Are you sure you want to reset the panorama of all bands?"
                                      : "Are you sure you want to reset the input gain of all bands?")))
        return;
    // Runs over MaxBands rather than BandCount, so a reset of all bands also covers those not in
    // use at the moment, and a band added later doesn't bring back an old value. A single band of
    // -1 matches no index and changes no parameter.
    for (int32_t i = 0; i < m_plugin.MaxBands; ++i)
    {
        if (!all && i != band)
            continue;
        ZeDoubleParameter& p = panorama ? *m_plugin.BandPanoramas[i] : *m_plugin.BandGains[i];
        // Zero is the neutral value, but it is clamped into the parameter's range: a range of 1 to
        // 5 would give 1, a range of -24 to 24 gives 0.
        p.SetValue(std::clamp(0.0, p.GetMinimum(), p.GetMaximum()));
        p.NotifyChange(true, false, true);
    }
    // Done once after the loop, so resetting all bands rebuilds the crossover a single time
    // instead of once per band.
    m_plugin.ReInitializeCrossover(true, true);
    InitBandGraph();
}

// Replaces the current bands by the given number of default ones. The question comes before any
// lock is taken, so nothing waits on the locks while the dialog is open.
void ZeAudioPluginMBEditor::CreateDefaultBands(int32_t count)
{
    if (!Confirm(m_plugin, m_bandGraphView,
                 ZeFormatter(Text("Are you sure you want to clear the current band settings and create {0} default "
                                  "bands?"))
                     .AddInteger(count)
                     .GetText()))
        return;
    {
        // The new band count and the crossover built for it have to change as one step under both
        // locks; otherwise another thread could meet a crossover that doesn't fit the count. The
        // block ends here on purpose: latency, announcements and the graph are updated after the
        // locks are released.
        ZeAudioPluginMB::BothLocks locks(m_plugin);
        m_plugin.SetBandCount(count, true);
        m_plugin.ReInitializeCrossover(true, true);
    }
    // The latency is worked out only now because it has to reflect the crossover just rebuilt.
    m_plugin.UpdateLatency();
    m_plugin.AnnounceActiveBands();
    InitBandGraph();
}

// Converts a horizontal position in the band graph view into a band limit. It needs an existing
// BandGraph and uses the mapping as it is at the time of the call.
double ZeAudioPluginMBEditor::LimitAtPixel(int32_t x) const
{
    // The mapping gives 0 at the left end and 1 at the right, spread over three decades: 0 gives
    // 1.301 (20), 0.5 gives 2.801 (about 632) and 1 gives 4.301 (20000). Positions outside the
    // graph are not clipped here, so callers have to limit the result themselves.
    return kLog20 + 3.0 * BandGraph->mapping.DataX(x);
}

// Copies the analysis curve to the clipboard, or saves it as CSV when Ctrl is held. The clicked
// control serves to read the modifier keys and to own the save dialog; with null the curve is
// simply copied.
void ZeAudioPluginMBEditor::CopyCrossoverAnalysis(ZeControl* clicked)
{
    if (clicked != nullptr && (clicked->GetModifierKeys() & kModifierControl) != 0)
    {
        SaveCrossoverAnalysisAsCSV(clicked);
        return;
    }
    float curve[ZeSpectrumAnalyzer::kPoints];
    // When there is no curve to be had the clipboard keeps its content, as the buffer is not
    // filled then and must not be used.
    if (m_plugin.GetCrossoverCurve(curve))
        ZeAnalyzerSettingsWindow::CopySpectrum(curve);
}

void ZeAudioPluginMBEditor::SaveCrossoverAnalysisAsCSV(ZeControl* owner)
{
    float curve[ZeSpectrumAnalyzer::kPoints];
    // The curve is fetched before any saving starts, so without an analysis the user isn't asked
    // for a file.
    if (m_plugin.GetCrossoverCurve(curve))
        ZeSaveAnalysisAsCSV(owner, curve);
}

namespace
{
/// The crossover analyzer's settings window acts on the plug-in's analysis and band graph view.
class CrossoverAnalyzerTarget final : public ZeAnalyzerSettingsTarget
{
public:
    explicit CrossoverAnalyzerTarget(ZeAudioPluginMB& plugin)
        : m_plugin(plugin)
    {
    }
    // Fetches the editor through the plug-in at every call instead of keeping a pointer to it; the
    // plug-in reference is the only state of this class, so separate instances behave alike.
    void ApplyGraphSettings() override { ZeAudioPluginMBEditor::Of(m_plugin).ConfigureBandGraph(); }
    void RepaintViews() override
    {
        // A switch of the normalisation shows at once, also while the analysis is paused.
        if (ZeAnalyzerView* view = ZeAudioPluginMBEditor::Of(m_plugin).GetBandGraphView())
        {
            // The shared maximum is refreshed before the repaint, because the view would otherwise
            // be drawn once more with the scale of the old normalisation.
            view->UpdateSharedMaximum();
            view->Invalidate();
        }
    }
    // The crossover analysis takes all its settings at every set-up, whichever form is asked for.
    void SetupAnalysis(ZeAnalyzerSetup) override
    {
        // The analysis is set up first and the graph configured second, so the graph picks up the
        // analysis as it is after the change.
        m_plugin.SetupCrossoverAnalysis();
        ZeAudioPluginMBEditor::Of(m_plugin).ConfigureBandGraph();
    }
    void ApplyTimeResolution() override
    {
        // Passes on the one changed value without a complete set-up of the analysis.
        m_plugin.CrossoverAnalysis->SetTimeResolution(m_plugin.CrossoverAnalyzer.TimeResolution);
    }
    // Starts the analysis over through the same set-up as SetupAnalysis, but leaves the graph's
    // configuration alone since no setting has changed.
    void ResetAnalysis() override { m_plugin.SetupCrossoverAnalysis(); }
    bool GetGraphCurve(int32_t graph, float* curve) override { return m_plugin.GetCrossoverCurve(curve, graph); }

private:
    ZeAudioPluginMB& m_plugin;
};
} // namespace

// Returns the one target kept by the editor, created at the first call. The menu's analyzer
// buttons hold its address in their handlers, so it must stay the same object for as long as those
// buttons exist.
ZeAnalyzerSettingsTarget& ZeAudioPluginMBEditor::GetCrossoverAnalyzerTarget()
{
    if (!m_crossoverTarget)
        m_crossoverTarget = std::make_unique<CrossoverAnalyzerTarget>(m_plugin);
    return *m_crossoverTarget;
}

// Opens the settings window with no target and then hands it one of its own. The window owns that
// instance, so it doesn't depend on the target the editor keeps for the menu's buttons.
void ZeAudioPluginMBEditor::OpenCrossoverAnalyzerSettings(ZeControl* owner)
{
    ZeAnalyzerSettingsWindow* window =
        ZeAnalyzerSettingsWindow::Open(owner, &m_plugin.CrossoverAnalyzer, true, nullptr);
    window->AdoptTarget(std::make_unique<CrossoverAnalyzerTarget>(m_plugin));
}

void ZeAudioPluginMBEditor::AddModulatorMenuItems(ZeMenu& menu)
{
    // The four variants get the item numbers 10 to 13, so the code that receives the choice finds
    // the variant by taking 10 away. The numbers must not collide with those of the items already
    // in the menu.
    menu.AddSeparator();
    for (int32_t variant = 0; variant < 4; ++variant)
        menu.AddItem(new ZeMenuItem(ZeString::FromUTF8(ZeAudioPluginMB::GetBandModulationCaption(variant)),
                                    ZeString::FromUTF8(ZeAudioPluginMB::GetBandModulationDescription(variant)),
                                    kZeIconRandomize, 10 + variant));
}

// [SECTION] the window -------------------------------------------------------------------------------------------

template <class F> void ZeBandMenu::Guarded(F action)
{
    // Button handlers run their action through this so that a failure ends in a message instead of
    // leaving the event handler. Only ZeException is caught; other exceptions pass through. The
    // action runs before the call returns, which is why callers can capture by reference in it.
    try
    {
        action();
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 0), ZeString());
    }
}

// Builds the complete window but doesn't show it; ShowAtMouse does that. The band and the click
// position are stored as given and are read again when a button is pressed.
ZeBandMenu::ZeBandMenu(ZeControl* parent, ZeAudioPluginMB* plugin, int32_t band, ZePoint click)
    : ZeControl(ze::detail::DialogRootFor(parent), Text("BandMenu"))
    , m_plugin(plugin)
    , m_band(band)
    , m_click(click)
{
    // The parent may be null, in which case the module is left as the base class set it.
    if (parent != nullptr)
        module = parent->module;
    controlType = 2;
    // Bands count from 0 inside the code and from 1 for the user, so band 0 is titled as band 1.
    InitializeAsWindow(parent, ZeFormatter(Text("Band {0} configuration")).AddInteger(band + 1).GetText());
    const ZeString help = ZeFrameworkGlobals::Get().GetText(Text("F_BandMenu"));
    if (!help.IsEmpty())
        SetHelp(help);
    // The panels one below the other, each with its buttons in a row.
    ZeLineLayout::ZeLineLayout_Vertical(this);
    // The vertical layout has to exist before these calls, as each builder adds its panel to the
    // window's last layout. The order here is the order on screen.
    BuildBandPanel(this);
    BuildDefaultBandsPanel(this);
    BuildClipboardPanel(this);
    BuildResetPanel(this);
    BuildCrossoverPanel(this);
    BuildAnalyzerPanel(this);
    // Comes last because it works on the slope and parameter controls that BuildCrossoverPanel has
    // stored.
    UpdateCrossoverControls();
}

ZeBandMenu::~ZeBandMenu() = default;

void ZeBandMenu::ShowAtMouse()
{
    // Without a native window there is nothing to show; the controls still exist and can be
    // reached through FindControl.
    if (!flags.hasNativeWindow)
        return;
    ShowWindow();
}

// Searches the whole tree below the menu with an explicit stack, not just the direct children. The
// menu itself never counts as a hit, even if its own id is asked for.
ZeControl* ZeBandMenu::FindControl(const char* id) const
{
    const ZeString wanted = Text(id);
    std::vector<const ZeControl*> stack{this};
    while (!stack.empty())
    {
        const ZeControl* c = stack.back();
        stack.pop_back();
        if (c != this && c->id == wanted)
            return const_cast<ZeControl*>(c);
        // The last child pushed is taken first, so among controls with the same id the hit need
        // not be the one created first. Ids meant for lookup should be unique.
        for (const ZeControl* child : c->children)
            stack.push_back(child);
    }
    return nullptr;
}

void ZeBandMenu::BuildBandPanel(ZeControl* window)
{
    ZeAudioPluginMB& mb = *m_plugin;
    // The counts are read once, so the enabled states made from them don't follow later changes of
    // the band count while this menu stays open.
    const int32_t n = mb.BandCount;
    const int32_t m = mb.MaxBands;
    ZePanel* panel = CaptionedPanel(window, CurrentLayout(window), "Bands", "Band management",
                                    Text("<name>Band management panel</name> contains basic features to create, "
                                         "delete and manipulate bands."));
    ZeLineLayout* line = ZeLineLayout::ZeLineLayout_Horizontal(panel);
    // Adds a button to the row and returns it, so that the handler can be attached in the same
    // expression. Inserting needs room (n < m); deleting, expanding and auto-setting need more
    // than one band.
    const auto add = [&](ZeButton* button, bool enabled, const char* helpText)
    {
        button->SetHelp(Text(helpText));
        button->SetEnabled(enabled);
        line->AddControl(button);
        return button;
    };
    const int32_t b = m_band;
    // Makes the handler for either insert button. Band and side are captured by value because the
    // handler runs long after this function has returned.
    const auto insert = [this, b](bool first)
    {
        return [this, b, first](ZeControlEventArgs&)
        {
            Guarded(
                [&]
                {
                    ZeAudioPluginMB& p = *m_plugin;
                    // The split lies inside the band, so the limits stay in order.
                    double v = ZeAudioPluginMBEditor::Of(p).LimitAtPixel(m_click.x);
                    // Limit b - 1 is the band's lower edge and limit b its upper one; the first
                    // band has no lower and the last no upper limit. With limits 2.0 and 3.0
                    // around band 1, a click at 0.9 of the graph gives 4.001 and is pulled back to
                    // 3.0, a click at 0.1 gives 1.601 and becomes 2.0.
                    if (b > 0)
                        v = std::max(v, p.BandLimits[b - 1]->GetValue());
                    // Uses the band count at the time of the click, not the one the menu was built
                    // with, so that a limit beyond the last band in use isn't taken as an edge.
                    if (b + 1 < p.BandCount)
                        v = std::min(v, p.BandLimits[b]->GetValue());
                    p.InsertBand(b, v, first);
                });
        };
    };
    add(new ZeButton(panel, Text("InsertBefore"), Caption("Insert", kZeIconLeft)), n < m,
        "<name><img icon=left> Insert left</name> button inserts a new band to the left of the currently-selected "
        "band (the last one that you clicked on).")
        ->ClickEvent.AddHandler(this, insert(true));
    add(new ZeButton(panel, Text("InsertAfter"), Caption("Insert", kZeIconRight)), n < m,
        "<name><img icon=right> Insert right</name> button inserts a new band to the right of the currently-selected "
        "band (the last one that you clicked on).")
        ->ClickEvent.AddHandler(this, insert(false));
    add(new ZeButton(panel, Text("Delete"), Caption("Delete band", kZeIconDelete)), n > 1,
        "<name><img icon=delete> Delete</name> button deletes the currently-selected band (the last one that you "
        "clicked on).")
        ->ClickEvent.AddHandler(this, [this, b](ZeControlEventArgs&) { Guarded([&] { m_plugin->DeleteBand(b); }); });
    auto* expand = add(new ZeButton(panel, Text("Expand"), Caption("Expand band")), n > 1,
                       "<name>Expand band</name> button soloes (or unsoloes) the band that you clicked on and disables "
                       "the crossover temporarily, so that you can audition what the settings of this band would do "
                       "to the entire signal, without any of the other bands having any affect.");
    expand->switchable = true;
    // A menu built for no band (the manual's picture) shows no band expanded.
    expand->SetSwitched(b >= 0 && mb.ExpandedBand == b);
    expand->ClickEvent.AddHandler(this, [this, b](ZeControlEventArgs&)
                                  { Guarded([&] { ZeAudioPluginMBEditor::Of(*m_plugin).ToggleExpandBand(b); }); });
    add(new ZeButton(panel, Text("Autoset"), Caption("Auto-set limits by analyzer")), n > 1,
        "<name>Auto-set limits by analyzer</name> button adjusts the band limits using the current analyzer state, "
        "so that there's approximately the same signal level in each band. It is often useful to increase the "
        "averaging in the analyzer settings, so that the analysis doesn't 'jump' that quickly.")
        ->ClickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&) { Guarded([&] { m_plugin->AutoSetLimitsByAnalyzer(); }); });
}

void ZeBandMenu::BuildDefaultBandsPanel(ZeControl* window)
{
    ZePanel* panel = CaptionedPanel(window, CurrentLayout(window), "Bands", "Create default bands",
                                    Text("<name>Create default bands panel</name> lets you easily create a predefined "
                                         "set of bands. This is the easiest way to say create default plugin settings "
                                         "with 4 bands."));
    ZeLineLayout* line = ZeLineLayout::ZeLineLayout_Horizontal(panel);
    // One button per possible band count, from 1 to MaxBands; the number is both the button's id
    // and its caption. Each handler captures its own copy of k, as the loop variable is gone by
    // the time of a click.
    for (int32_t k = 1; k <= m_plugin->MaxBands; ++k)
    {
        const ZeString number = ZeString::FromInteger(k);
        auto* button = new ZeButton(panel, number, ZeContentPtr(number, 24));
        button->ClickEvent.AddHandler(this,
                                      [this, k](ZeControlEventArgs&) {
                                          Guarded([&] { ZeAudioPluginMBEditor::Of(*m_plugin).CreateDefaultBands(k); });
                                      });
        line->AddControl(button);
    }
}

void ZeBandMenu::BuildClipboardPanel(ZeControl* window)
{
    ZePanel* panel = CaptionedPanel(window, CurrentLayout(window), "Clipboard", "Clipboard",
                                    Text("<name>Clipboard panel</name> contains features to transfer band settings via "
                                         "the system clipboard. Note that as always you can paste the settings as "
                                         "text into an email or forum post for example."));
    ZeLineLayout* line = ZeLineLayout::ZeLineLayout_Horizontal(panel);
    auto* copy = new ZeButton(panel, Text("Copy bands"), Caption("Copy", kZeIconClipboardCopy));
    copy->SetHelp(Text("<name><img icon=ClipboardCopy> Copy</name> button copies the band settings into the system "
                       "clipboard. Note that the plugin band parameter settings are not copied; only the band limits, "
                       "gains and panoramas."));
    copy->ClickEvent.AddHandler(this,
                                [this, copy](ZeControlEventArgs&)
                                {
                                    // Any modifier key or mouse button held copies the compact form.
                                    const bool compact = copy->GetModifierKeys() != 0;
                                    // Building the text is inside the guard too, so if it raises
                                    // an error the clipboard is not written.
                                    Guarded([&] { ZeClipboard::SetText(m_plugin->CopyBandsText(compact)); });
                                });
    line->AddControl(copy);
    auto* paste = new ZeButton(panel, Text("Paste bands"), Caption("Paste", kZeIconClipboardPaste));
    paste->SetHelp(Text("<name><img icon=ClipboardPaste> Paste</name> button loads the band settings from the system "
                        "clipboard. Note that the plugin band parameter settings are not pasted; only band limits, "
                        "gains and panoramas."));
    paste->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                 { Guarded([&] { m_plugin->PasteBandsText(ZeClipboard::GetText()); }); });
    line->AddControl(paste);
}

void ZeBandMenu::BuildResetPanel(ZeControl* window)
{
    ZePanel* panel = CaptionedPanel(window, CurrentLayout(window), "Reset", "Reset",
                                    Text("<name>Reset panel</name> lets you reset some band parameters."));
    ZeLineLayout* line = ZeLineLayout::ZeLineLayout_Horizontal(panel);
    struct Entry
    {
        const char* caption;
        const char* id;
        const char* help;
        bool panorama;
        bool all;
    };
    // The table is static and holds only literals and flags. The last two fields select what
    // ResetBandValue does: panorama instead of gain, and all bands instead of the menu's own.
    static const Entry kEntries[] = {
        {"Gain", "Input gain",
         "<name>Gain</name> button resets the input gain of the currently-selected band (the last one that you clicked "
         "on) to 0dB.",
         false, false},
        {"Gain (all bands)", "Input gain of all bands",
         "<name>Gain (all bands)</name> button resets the input gain of all bands to 0dB.", false, true},
        {"Panorama", "Input panorama",
         "<name>Panorama</name> button resets the input panorama of the currently-selected band (the last one that "
         "you clicked on) to center.",
         true, false},
        {"Panorama (all bands)", "Input panorama of all bands",
         "<name>Panorama (all bands)</name> button resets the input panorama of all bands to center.", true, true},
    };
    for (const Entry& e : kEntries)
    {
        auto* button = new ZeButton(panel, Text(e.id), Caption(e.caption));
        button->SetHelp(Text(e.help));
        // Plain copies for the handler to capture by value, so that it doesn't depend on the
        // loop's reference.
        const bool panorama = e.panorama;
        const bool all = e.all;
        button->ClickEvent.AddHandler(
            this, [this, panorama, all](ZeControlEventArgs&)
            { Guarded([&] { ZeAudioPluginMBEditor::Of(*m_plugin).ResetBandValue(m_band, panorama, all); }); });
        line->AddControl(button);
    }
}

void ZeBandMenu::BuildCrossoverPanel(ZeControl* window)
{
    ZeAudioPluginMB& mb = *m_plugin;
    const ZeString help = ZeFrameworkGlobals::Get().GetText(Text("F_BandMenuCrossover"));
    ZePanel* panel = CaptionedPanel(window, CurrentLayout(window), "Crossover", "Crossover", help);
    ZeLineLayout* rows = ZeLineLayout::ZeLineLayout_Vertical(panel);
    // The type's own selector over the offered types; a choice becomes the plug-in's type and both
    // crossover choices announce their change, so the crossover is built anew.
    ZeChoiceParameter& type = mb.CrossoverTypeChoice;
    // The selector works on this member and not on the parameter itself, since the parameter can
    // hold a type that the menu doesn't offer. Types past the list appear as the last offered one:
    // with 11 offered, index 12 becomes 10. It must be set before the selector is built on it.
    m_typeIndex = std::min(type.GetIndex(), kOfferedCrossoverTypes - 1);
    auto* typeLabel = new ZeLabel(panel, Text("CrossoverTypeLabel"), ZeContentPtr(type.GetCaption(), 24), false);
    auto* typeSelector = new ZeSelector(
        panel, type.GetId(),
        new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m_typeIndex), kCrossoverTypeNames, kOfferedCrossoverTypes),
        true, true);
    // The selector has already written the choice into m_typeIndex when this runs. If SetIndex
    // reports no change, nothing is announced and the crossover isn't rebuilt for nothing.
    typeSelector->ChangeEvent.AddHandler(this,
                                         [this](ZeControlEventArgs&)
                                         {
                                             ZeAudioPluginMB& p = *m_plugin;
                                             if (!p.CrossoverTypeChoice.SetIndex(m_typeIndex))
                                                 return;
                                             p.CrossoverTypeChoice.NotifyChange(true, false, true);
                                             p.CrossoverModeChoice.NotifyChange(true, false, true);
                                         });
    rows->AddControl(typeLabel);
    rows->AddControl(typeSelector);
    m_type = typeSelector;
    auto* params = new ZePanel(panel, Text("Params"), false);
    params->SetCaptionVisible(false);
    rows->AddControl(params);
    ZeLineLayout* grid = ZeLineLayout::ZeLineLayout_Horizontal(params);
    // The controls' help comes from the framework's texts by key (none when the key has no text).
    const auto keyedHelp = [](ZeControl* control, const char* key)
    {
        const ZeString text = ZeFrameworkGlobals::Get().GetText(Text(key));
        if (control != nullptr && !text.IsEmpty())
            control->SetHelp(text);
    };
    m_slope = ZeParameterControls::CreateLabel(mb.CrossoverModeChoice, params, grid, true, false);
    keyedHelp(m_slope, "Cross_Slope");
    // The order is shared by three lists: these parameters, the help keys below and the enabled
    // flags in UpdateCrossoverControls. GetCrossoverControl hands out the same indices, so a
    // change of order has to be made in all of them. Index 5, for example, is CSSlope here and has
    // the key for the tone.
    ZeValueParameter* const crossover[7] = {&mb.CrossoverLevelValue,   &mb.CrossoverLevelSlope, &mb.CSTransientRelease,
                                            &mb.CSTransientResolution, &mb.CSSmoothing,         &mb.CSSlope,
                                            &mb.CSSpectralResolution};
    static constexpr const char* kHelpKeys[7] = {
        "Cross_Level",     "Cross_LevelSlope", "Cross_TransientRelease",  "Cross_TransientResolution",
        "Cross_Smoothing", "Cross_Tone",       "Cross_SpectralResolution"};
    for (int32_t i = 0; i < 7; ++i)
    {
        m_crossoverControls[i] = ZeParameterControls::CreateLabel(*crossover[i], params, grid, true, false);
        keyedHelp(m_crossoverControls[i], kHelpKeys[i]);
    }
    // The box shares the plug-in's switch (a two-state box writes only 0 and 1 into its byte), so it
    // shows what a load changes while the menu is open; the menu's saved window state must not
    // switch it.
    static_assert(sizeof(bool) == 1);
    // The box is a child of the window and goes into the window's layout, so it stands below the
    // crossover panel and not inside it. UpdateCrossoverControls doesn't touch it, which keeps it
    // usable with every crossover type.
    auto* sideChain = new ZeCheckBox(window, Text("FilterSideChain"), Caption("Process side-chain"),
                                     ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(&mb.FilterSideChain)));
    sideChain->flags.enableSaveState = false;
    sideChain->SetHelp(Text(
        "<name>Process side-chain</name> option makes sure the side-chain is processed by the crossover as well as "
        "the main input. If you disable this option, main input will be processed of course, but side-chain will "
        "not. This may be handy e.g. in a multiband dynamics processor, which should react to the entire signal, but "
        "process each bands individually."));
    CurrentLayout(window)->AddControl(sideChain);
}

void ZeBandMenu::BuildAnalyzerPanel(ZeControl* window)
{
    ZeAudioPluginMB& mb = *m_plugin;
    ZeSpectralAnalyzer& analyzer = mb.CrossoverAnalyzer;
    ZePanel* panel = CaptionedPanel(window, CurrentLayout(window), "Analyzer", "Analyzer",
                                    Text("<name>Analyzer panel</name> lets you configure the fully featured integrated "
                                         "analyzer and sonogram."));
    ZeLineLayout* line = ZeLineLayout::ZeLineLayout_Horizontal(panel);
    // The analyzer's own buttons in their order: on and off, fill, sonogram, pause, normalize,
    // settings (the last with the button look). Each switch hands the settings to the analysis again
    // and repaints the band graph, the pause and normalisation switches too.
    ZeAnalyzerSettingsTarget& target = ZeAudioPluginMBEditor::Of(mb).GetCrossoverAnalyzerTarget();
    ZeAnalyzerButton_Analyzer(panel, analyzer, &target, 1);
    ZeAnalyzerButton_Fill(panel, analyzer, &target, 1);
    ZeAnalyzerButton_Sonogram(panel, analyzer, &target, 1);
    // The pause and normalize buttons take no target, so their clicks are connected by hand. The
    // braced list is evaluated from left to right, which guarantees that pause is created before
    // normalize.
    for (ZeControl* plain :
         {ZeAnalyzerButton_Pause(panel, analyzer, 1), ZeAnalyzerButton_Normalize(panel, analyzer, 1)})
        plain->ClickEvent.AddHandler(this,
                                     [&target](ZeControlEventArgs&) { target.SetupAnalysis(ZeAnalyzerSetup::Apply); });
    ZeAnalyzerButton_Settings(panel, analyzer, &target, true, true);
    auto* copy = new ZeButton(panel, Text("Copy analysis"), Caption("Copy analysis", kZeIconClipboardCopy));
    copy->SetHelp(Text("<name><img icon=ClipboardCopy> Copy analysis</name> button copies the current analysis into "
                       "the system clipboard. Hold <control>Ctrl</control> to save it as a CSV file instead."));
    // The button passes itself along so that the Ctrl key can be read from it at the time of the
    // click.
    copy->ClickEvent.AddHandler(this, [this, copy](ZeControlEventArgs&)
                                { ZeAudioPluginMBEditor::Of(*m_plugin).CopyCrossoverAnalysis(copy); });
    line->AddControl(copy);
    auto* paste = new ZeButton(panel, Text("Paste analysis"), Caption("Paste analysis", kZeIconClipboardPaste));
    paste->SetHelp(Text("<name><img icon=ClipboardPaste> Paste analysis</name> button shows the analysis from the "
                        "system clipboard as a comparison."));
    // The crossover target's set-up also hands the new comparison to the band graph.
    paste->ClickEvent.AddHandler(this, [this, crossover = &target](ZeControlEventArgs&)
                                 { ZeAnalyzerSettingsWindow::PasteSpectrum(m_plugin->CrossoverAnalyzer, crossover); });
    line->AddControl(paste);
    // The sonogram's colours, as the analyzer settings' sonogram page edits them.
    auto* colors = new ZeValueToColor(panel, Text("Colors"), analyzer.SonogramPalette);
    colors->SetHelp(Text("<name>Sonogram panel</name> contains visual settings of the sonogram, mainly the sonogram "
                         "colors. A sonogram uses a set of colors. When the particular frequency's level is at the "
                         "minimum, the first color is used. When it is at the maximum, the last color is used. "
                         "Otherwise it interpolates the colors in-between."));
    // New colours matter only for drawing, so the graph is configured again and the analysis keeps
    // running without a new set-up.
    colors->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                   { ZeAudioPluginMBEditor::Of(*m_plugin).ConfigureBandGraph(); });
    line->AddControl(colors);
}

// Brings the type selector and the enabled states in line with the plug-in's current type. It only
// reads the plug-in, so it can be called after any change of the type, including one made by this
// menu.
void ZeBandMenu::UpdateCrossoverControls()
{
    // The enabled states below are decided by the real type and not by the clipped m_typeIndex, so
    // they stay right when the selector can only show the last offered type.
    const int32_t t = m_plugin->CrossoverTypeChoice.GetIndex();
    // The selector follows a type set elsewhere (the plug-in's panel, automation, a load).
    if (m_type != nullptr && m_typeIndex != std::min(t, kOfferedCrossoverTypes - 1))
    {
        // The member is updated first, as the selector reads its value from there. After a choice
        // made in the menu itself both already agree and the selector isn't refreshed.
        m_typeIndex = std::min(t, kOfferedCrossoverTypes - 1);
        m_type->Actualise();
    }
    using MB = ZeAudioPluginMB;
    const bool analog = t == MB::Analog || t == MB::AnalogLP;
    const bool level = t == MB::Level;
    const bool spectral = t == MB::Spectrum || t == MB::TonalTransient;
    const bool transient = t == MB::TonalTransient;
    // Same order as the controls array. The level type enables indices 0 and 1, the spectrum type
    // 1, 4, 5 and 6, and the tonal and transient type 1 to 6. For the analog types all seven are
    // off and only the slope is available; for the remaining types everything is off.
    const bool enabled[7] = {level, level || spectral, transient, transient, spectral, spectral, spectral};
    if (m_slope != nullptr)
        m_slope->SetEnabled(analog);
    for (int32_t i = 0; i < 7; ++i)
        if (m_crossoverControls[i] != nullptr)
            m_crossoverControls[i]->SetEnabled(enabled[i]);
}
