// The multiband plug-in's editor: the band graph view, the band panels, the master panel, the
// global controls, and the band graph's events.
#include "hosting/multiband/ZeAudioPluginMB.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeAlphaMask.h"
#include "graphs/ZeGraphAxis.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/multiband/ZeAnalyzerSettingsWindow.h"
#include "hosting/editors/multiband/ZeAnalyzerView.h"
#include "hosting/editors/multiband/ZeBandGraph.h"
#include "hosting/editors/multiband/ZeBandMenu.h"
#include "hosting/editors/multiband/ZeMultibandMeterSet.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// These are the base-10 logarithms of 20 and 20000. The frequency axis runs in this scale, so
// equal distances are equal ratios: the middle of the range, about 2.801, is about 632 Hz and not
// 10010 Hz.
constexpr double kLog20 = 1.3010299956639813;
constexpr double kLog20000 = 4.301029995663981;

ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

/// The parts one after the other.
template <class... T> ZeString Cat(const T&... parts)
{
    // The fold over the comma operator appends from left to right, so the parts keep the order of
    // the arguments; with no parts the string stays empty.
    ZeString s;
    (s.Append(parts), ...);
    return s;
}

// The prefix decides the form: "Band" with 3 gives the panel id Band3, and "Band " with 3 gives
// its caption Band 3.
ZeString Numbered(const char* prefix, int32_t n)
{
    return Cat(Text(prefix), ZeString::FromInteger(n));
}

// Undoes the logarithm of the frequency axis: a position of 3 is shown as 1000 Hz.
void FrequencyText(ZeString& text, ZeGraphEditor*, double value)
{
    text = FormatFrequency(std::pow(10.0, value));
}

// The axis position is squared before it is formatted, so the middle of the 0 to 1 axis passes
// 0.25 on to FormatDecibels.
void SquaredDecibelText(ZeString& text, ZeGraphEditor*, double value)
{
    text = FormatDecibels(value * value);
}

// Rounds to whole percent, so 0.256 is shown as 26%; on the panorama axis, which runs from -1 to
// 1, the left half comes out negative.
void PercentText(ZeString& text, ZeGraphEditor*, double value)
{
    text = Cat(ZeString::FromDouble(value * 100.0, 0), Text("%"));
}

// The value is in decibels already, as on the gain axis from -24 to 24, and is written without
// conversion.
void GainText(ZeString& text, ZeGraphEditor*, double value)
{
    ZeFormatter format(Text("{+0.2} dB"));
    format.AddDouble(value);
    text = format.GetText();
}

/// The Level crossover's level display: the current "CrossoverLevelValue" (0 to 1 across the plot,
/// as the x axis reads) as a light band from the plot's left edge with a line at the value.
class LevelDisplay final : public ZeGraph
{
public:
    // Only a reference is kept, so the parameter has to outlive the display, and each paint reads
    // its current value.
    explicit LevelDisplay(const ZeDoubleParameter& value) noexcept
        : m_value(value)
    {
    }
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override
    {
        const ZeRect& p = editor.plotRect;
        // The clamp keeps the band and the line within the plot. In a plot from x = 100 to 300 a
        // value of 0.25 puts the line at 150; at 0 the band has no width and the line lies on the
        // left edge.
        const double v = std::clamp(m_value.GetValue(), 0.0, 1.0);
        const int32_t x = p.x1 + static_cast<int32_t>(std::lround(v * (p.x2 - p.x1)));
        drawer.FillRectangle(ZeRect{p.x1, p.y1, x, p.y2}, ZeColor::FromRGBA(255, 255, 255, 40), BlendMode::AlphaBlend);
        drawer.Line(ZePoint{x, p.y1}, ZePoint{x, p.y2}, ZePen{ZeColor::FromRGBA(255, 255, 255, 160)});
    }

private:
    const ZeDoubleParameter& m_value;
};

ZeContentPtr IconCaption(const char* caption, int32_t icon)
{
    return icon > 0 ? ZeContentPtr_LiteralIcon(caption, icon, 1, 24) : ZeContentPtr(Text(caption), 24);
}

/// A push caption button whose click runs the action.
template <class F>
ZeCaptionButton* PushButton(ZeControl* owner, const char* id, ZeContentPtr content, const char* help,
                            ZeEventReceiver* receiver, F action)
{
    // The action is copied into the handler, so whatever it captured by value, such as a band
    // index, stays valid after the caller's loop has moved on.
    auto* button = new ZeCaptionButton(Text(id), content, false, ZeBoolBinding::Own());
    button->SetHelp(Text(help));
    button->ClickEvent.AddHandler(receiver, [action](ZeControlEventArgs&) { action(); });
    owner->AddCaptionButton(button);
    return button;
}
} // namespace

// [SECTION] band graph -------------------------------------------------------------------------------------------

ZeAudioPluginMBEditor::ZeAudioPluginMBEditor(ZeAudioPluginMB& plugin)
    : ZeAudioPluginEditor(plugin)
    , m_plugin(plugin)
{
    // The graph has to exist before InitBandGraph fills it. There is no view yet at this point, so
    // the parts that deal with the view are skipped.
    ConnectBandGraph();
    InitBandGraph();
    // The graph view and an open band menu follow the crossover type, after the plug-in rebuilt the
    // crossover.
    for (ZeChoiceParameter* choice : {&m_plugin.CrossoverTypeChoice, &m_plugin.CrossoverModeChoice})
        choice->OnChange.AddHandler(this,
                                    [this](ZeParameterEventArgs&)
                                    {
                                        ConfigureBandGraph();
                                        if (m_bandMenu)
                                            m_bandMenu->UpdateCrossoverControls();
                                    });
}

ZeAudioPluginMBEditor::~ZeAudioPluginMBEditor()
{
    // The plug-in outlives its editor: the sonogram this editor took away is the analysis' again.
    if (m_sonogramWithdrawn)
        m_plugin.CrossoverAnalyzer.CapabilityFlags |= 1;
}

// Both controls are bound to flags that live in the plug-in, so they are told to take over the
// current values. Either may be null: the panel exists only with a collapsible band editor, the
// button only for a master that can be disabled.
void ZeAudioPluginMBEditor::OnStateLoaded()
{
    if (m_crossoverPanel != nullptr)
        m_crossoverPanel->ApplyCollapsedState();
    if (m_masterEnable != nullptr)
    {
        m_masterEnable->Apply();
        m_masterEnable->InvalidateOwner();
    }
}

// Without an editor window nothing changes, not even the stored selection. With a window that is
// not shown, the selection and the panels follow, while the meters, the graph and the notification
// are left out. A band of -1 selects none and hides all band panels. The index is not checked
// here, so callers bring it into range first.
void ZeAudioPluginMBEditor::SelectBand(int32_t band)
{
    if (!m_plugin.HasEditorWindow())
        return;
    m_plugin.SelectedBand = band;
    BandGraph->SelectedBand = band;
    ShowSelectedBandPanel();
    if (!m_plugin.IsEditorShown())
        return;
    // A selection can follow a change of the bands in use or of the crossover type that has not
    // reached the meters and the graph yet.
    if (ZeMultibandMeterSet* bandMeters = ZeMultibandMeterSet::Of(m_plugin))
        bandMeters->ShowBandMeters();
    ConfigureBandGraph();
    m_plugin.NotifyValuesChanged();
}

// The graph's events are folded into one handler by a number that OnBandGraphEvent switches on.
// Both band movement events share number 1, since gain and panorama are announced together there.
void ZeAudioPluginMBEditor::ConnectBandGraph()
{
    BandGraph = std::make_unique<ZeBandGraph>();
    ZeBandGraph& g = *BandGraph;
    const auto on = [this](ZeEvent<ZeBandGraphEventArgs>& event, int32_t what)
    { event.AddHandler(this, [this, what](ZeBandGraphEventArgs& args) { OnBandGraphEvent(what, args); }); };
    on(g.LimitMoved, 0);
    on(g.BandMoved, 1);
    on(g.BandMoved2, 1);
    on(g.GainReset, 2);
    on(g.PanoramaReset, 3);
    on(g.SelectionChanged, 4);
    on(g.MenuRequest, 5);
    on(g.SwitchClicked, 6);
}

// The graph works on the plug-in's own parameters, handed over in InitBandGraph. A movement
// therefore only has to be announced here, while a reset sets the value itself first.
void ZeAudioPluginMBEditor::OnBandGraphEvent(int32_t what, const ZeBandGraphEventArgs& args)
{
    const int32_t i = args.index;
    const bool band = i >= 0 && i < m_plugin.BandCount && i < m_plugin.MaxBands;
    switch (what)
    {
    // There is one limit fewer than there are bands: with 4 bands the indices 0 to 2 are accepted.
    case 0:
        if (i >= 0 && i + 1 < m_plugin.BandCount)
            m_plugin.BandLimits[i]->NotifyChange(true, false, true);
        break;
    case 1:
        if (band)
        {
            m_plugin.BandGains[i]->NotifyChange(true, false, true);
            m_plugin.BandPanoramas[i]->NotifyChange(true, false, true);
        }
        break;
    case 2:
    case 3:
        if (band)
        {
            ZeDoubleParameter& p = what == 2 ? *m_plugin.BandGains[i] : *m_plugin.BandPanoramas[i];
            // Zero is the neutral value, but a parameter whose range leaves it out gets the
            // nearest end: a range of 1 to 10 resets to 1.
            p.SetValue(std::clamp(0.0, p.GetMinimum(), p.GetMaximum()));
            p.NotifyChange(true, false, true);
        }
        break;
    // Brings the index into range, where -1 stands for no band: with 4 bands, 7 becomes 3 and -5
    // becomes -1.
    case 4: SelectBand(std::max(-1, std::min(m_plugin.BandCount - 1, i))); break;
    case 5: OnBandGraphMenu(args.point); break;
    case 6:
        if (band)
            OnBandSwitchClicked(i, args.kind);
        break;
    default: break;
    }
}

// Fills the graph's lists anew with pointers to the plug-in's parameters. It has to run again when
// a mute changes, because that decides which pointers a band's record gets. The lists hold only
// the bands in use, and never more than MaxBands.
void ZeAudioPluginMBEditor::InitBandGraph()
{
    ZeBandGraph& g = *BandGraph;
    g.limits.clear();
    g.bands.clear();
    g.switches.clear();
    const int32_t count = std::min(m_plugin.BandCount, m_plugin.MaxBands);
    for (int32_t i = 0; i + 1 < count; ++i)
        g.limits.push_back(m_plugin.BandLimits[i].get());
    for (int32_t i = 0; i < count; ++i)
    {
        const bool muted = m_plugin.BandMutes[i]->IsOn();
        ZeBandGraph::Band record;
        // A muted band hands over neither gain nor panorama, so the graph has no value of it to
        // move.
        record.gain = muted ? nullptr : m_plugin.BandGains[i].get();
        record.panorama = muted ? nullptr : m_plugin.BandPanoramas[i].get();
        record.color = ZeBandGraph::BandColor(i);
        g.bands.push_back(record);
        // The second number is the switch kind: 0 mute, 1 solo, 2 bypass. OnBandSwitchClicked and
        // the icon array use the same numbers. A solo is a plain flag and not a parameter, so it
        // goes into the last field, and its address has to stay valid while the graph holds it.
        g.switches.push_back(ZeBandGraph::Switch{i, 0, m_plugin.BandMutes[i].get(), nullptr});
        g.switches.push_back(ZeBandGraph::Switch{i, 1, nullptr, &m_plugin.BandSolos[i]});
        g.switches.push_back(ZeBandGraph::Switch{i, 2, m_plugin.BandBypasses[i].get(), nullptr});
    }
    // The band count may have shrunk since the selection was made: with SelectedBand 5 and 3 bands
    // left, band 2 is selected.
    SelectBand(std::max(-1, std::min(m_plugin.BandCount - 1, m_plugin.SelectedBand)));
    // SelectBand leaves early without a shown editor, so the meters are brought up to date here in
    // any case.
    if (ZeMultibandMeterSet* bandMeters = ZeMultibandMeterSet::Of(m_plugin))
        bandMeters->ShowBandMeters();
    if (m_bandGraphView != nullptr)
        m_bandGraphView->Invalidate();
}

// Sets up the view for the current crossover type from the ground: graphs, axes, formatters and
// flags first go back to a common state, then the type's case changes what differs. Leftovers of
// the previous type would otherwise stay. It runs for type changes, selections and a new editor,
// so it has to give the same result when repeated.
void ZeAudioPluginMBEditor::ConfigureBandGraph()
{
    ZeAnalyzerView* view = m_bandGraphView;
    if (view == nullptr)
        return;
    // The axes and the level display are made once and kept by the editor, because the view only
    // holds plain pointers to them and is given them again at each call.
    if (!m_gainAxis)
    {
        m_gainAxis = std::make_unique<ZeGraphAxis>(-24.0, 24.0, 12, Text("dB"));
        m_frequencyAxis = ZeGraphAxis::ZeGraphAxis_Frequency(20, 20000);
        m_decibelAxis = ZeGraphAxis::ZeGraphAxis_Decibel(0);
        m_panoramaAxis = ZeGraphAxis::ZeGraphAxis_Balance();
        m_midSideAxis = ZeGraphAxis::ZeGraphAxis_MidSide();
        m_percentAxis = std::make_unique<ZeGraphAxis>();
        m_percentAxis->AddPercentLines(0, 100, 20);
        m_levelDisplay = std::make_unique<LevelDisplay>(m_plugin.CrossoverLevelValue);
    }
    view->RemoveAllGraphs(false, false);
    // The analyzer's graphs come back below only for the frequency crossovers.
    view->FollowEngineFrames(false);
    view->AddGraph(BandGraph.get(), false);
    BandGraph->LimitsShown = true;
    view->SetYValueFormatter(&GainText);
    view->firstAxis = m_gainAxis.get();
    // The band gains keep the left scale; the analyzer's curves, shown for the frequency
    // crossovers, read their levels on the right one.
    view->levelOnSecondAxis = false;
    view->secondAxis = nullptr;
    view->flagsB &= static_cast<uint8_t>(~ZeGraphEditor::kB_SecondAxisShown);
    view->flagsB |= ZeGraphEditor::kB_HorizontalGrid;
    view->SetY2ValueFormatter(nullptr);
    const auto along =
        [view](double minimum, double maximum, ZeGraphAxis* axis, void (*text)(ZeString&, ZeGraphEditor*, double))
    {
        // The vertical range stays at -24 to 24 dB for all crossover types, matching the gain
        // axis; only the horizontal meaning changes.
        view->SetValueRanges(minimum, maximum, -24.0, 24.0);
        view->SetXValueFormatter(text);
        view->xAxis = axis;
    };
    // Only a frequency crossover shows the analysis behind its bands, and with it the sonogram: over
    // the others the analysis offers none, and its "Sonogram" button says why.
    ZeSpectralAnalyzer& analysis = m_plugin.CrossoverAnalyzer;
    const int32_t type = m_plugin.CrossoverTypeChoice.GetIndex();
    // The range test relies on the four frequency types being consecutive, from Analog to Hybrid,
    // and has to agree with the case labels below.
    const bool frequencyAxis = type >= ZeAudioPluginMB::Analog && type <= ZeAudioPluginMB::Hybrid;
    // The flag remembers that the bit was set and was cleared here. Going from Analog to Level and
    // back clears it and then restores it, while an analysis that never had the bit does not gain
    // it.
    if (!frequencyAxis && (analysis.CapabilityFlags & 1) != 0)
    {
        analysis.CapabilityFlags &= static_cast<uint8_t>(~1);
        m_sonogramWithdrawn = true;
    }
    else if (frequencyAxis && m_sonogramWithdrawn)
    {
        analysis.CapabilityFlags |= 1;
        m_sonogramWithdrawn = false;
    }
    // A notice that is already set is kept.
    if (analysis.SonogramNotice.IsEmpty())
        analysis.SonogramNotice = Text("The sonogram is shown with the crossover types Analog, Analog LP, Linear-phase "
                                       "and Hybrid only.");
    switch (type)
    {
    case ZeAudioPluginMB::Analog:
    case ZeAudioPluginMB::AnalogLP:
    case ZeAudioPluginMB::LinearPhase:
    case ZeAudioPluginMB::Hybrid:
    {
        along(kLog20, kLog20000, m_frequencyAxis.get(), &FrequencyText);
        // The analysis says how its levels are labelled over the frequency axis.
        view->SetYValueFormatter(analysis.LevelAxisTexts ? &GainText : nullptr);
        // The flag has to be set before AddBandGraphs, because ActualiseGraphs, reached from
        // there, makes the level scale and sets the second axis only if it finds the flag on.
        if (analysis.SecondLevelAxis)
        {
            view->levelOnSecondAxis = true;
            view->SetY2ValueFormatter(&GainText);
            if (!analysis.GridWithSecondAxis)
                view->flagsB &= static_cast<uint8_t>(~ZeGraphEditor::kB_HorizontalGrid);
        }
        // The analyzer's graphs follow the band graph in the list, and the sonogram listens to the
        // engine again if the settings show it.
        AddBandGraphs(*view);
        break;
    }
    case ZeAudioPluginMB::Level:
        along(0.0, 1.0, m_decibelAxis.get(), &SquaredDecibelText);
        view->AddGraph(m_levelDisplay.get(), false);
        break;
    case ZeAudioPluginMB::Spectrum: along(0.0, 1.0, m_decibelAxis.get(), &SquaredDecibelText); break;
    case ZeAudioPluginMB::Panorama: along(-1.0, 1.0, m_panoramaAxis.get(), &PercentText); break;
    case ZeAudioPluginMB::MidSide: along(0.0, 1.0, m_midSideAxis.get(), &PercentText); break;
    case ZeAudioPluginMB::Parallel:
    case ZeAudioPluginMB::Serial:
        // These types have no boundaries between bands along the axis, so the limits are hidden;
        // the common part above shows them again for the other types.
        BandGraph->LimitsShown = false;
        along(0.0, 1.0, m_percentAxis.get(), &PercentText);
        break;
    case ZeAudioPluginMB::TonalTransient: along(0.0, 1.0, m_percentAxis.get(), &PercentText); break;
    default: break; // the reserved types add nothing more
    }
    // The plot area is worked out last, when the axes and their flags have their final values.
    view->UpdatePlotArea();
    view->Invalidate();
}

// Opens the menu of the band under the point; a point outside the bands opens nothing. Only one
// menu exists at a time, so an earlier one is hidden and destroyed before the new one is made.
void ZeAudioPluginMBEditor::OnBandGraphMenu(ZePoint point)
{
    if (m_bandGraphView == nullptr)
        return;
    const int32_t band = BandGraph->BandAt(point);
    if (band < 0)
        return;
    if (m_bandMenu != nullptr)
    {
        m_bandMenu->HideWindow();
        m_bandMenu.reset();
    }
    // The analyzer settings window acts on the editor's view: it goes with it.
    ZeAnalyzerSettingsWindow::Close(&m_plugin.CrossoverAnalyzer);
    m_bandMenu = std::make_unique<ZeBandMenu>(m_bandGraphView, &m_plugin, band, point);
    m_bandMenu->ShowAtMouse();
}

void ZeAudioPluginMBEditor::DocumentBandMenu(ZeDocumentationContext* context)
{
    if (m_bandGraphView == nullptr || !ZeCanDocumentPopup(context))
        return;
    // A menu of its own for the page: one the user has open stays as it is.
    const auto menu = std::make_unique<ZeBandMenu>(m_bandGraphView, &m_plugin, -1, ZePoint{});
    ZeDocumentPopupWindow(*menu, context);
}

// The caller has checked the band index. The view is repainted for each kind, but the graph's
// lists are rebuilt only where they depend on the switch.
void ZeAudioPluginMBEditor::OnBandSwitchClicked(int32_t band, int32_t kind)
{
    switch (kind)
    {
    case 0:
        m_plugin.BandMutes[band]->SetOn(!m_plugin.BandMutes[band]->IsOn());
        m_plugin.BandMutes[band]->NotifyChange(true, false, true);
        // The mute is announced first, then the solos are worked out again from it, and the graph
        // is filled last, since a muted band's record carries no parameters.
        m_plugin.UpdateSolos();
        InitBandGraph();
        break;
    case 1:
    {
        m_plugin.SetSolo(band, !m_plugin.BandSolos[band]);
        InitBandGraph();
        // Switching a solo on also selects the band, so that its panel comes up; switching it off
        // leaves the selection alone.
        if (m_plugin.BandSolos[band])
            SelectBand(band);
        break;
    }
    case 2:
        // The graph's records do not depend on the bypass, so the repaint below is enough.
        m_plugin.BandBypasses[band]->SetOn(!m_plugin.BandBypasses[band]->IsOn());
        m_plugin.BandBypasses[band]->NotifyChange(true, false, true);
        break;
    default: break;
    }
    if (m_bandGraphView != nullptr)
        m_bandGraphView->Invalidate();
}

// Wraps round at the start: with 4 bands, band 0 goes to (0 + 4 - 1) % 4 = 3. Adding the count
// first keeps the remainder from turning negative. With no bands it returns early, as the
// remainder would divide by zero.
void ZeAudioPluginMBEditor::SelectPreviousBand()
{
    if (m_plugin.BandCount < 1)
        return;
    int32_t s = std::min(m_plugin.SelectedBand, m_plugin.BandCount - 1);
    if (s < -1)
        s = -1;
    SelectBand((s + m_plugin.BandCount - 1) % m_plugin.BandCount);
}

// Wraps round at the end: with 4 bands, band 3 goes to 4 % 4 = 0. With no selection, -1, it starts
// at band 0.
void ZeAudioPluginMBEditor::SelectNextBand()
{
    if (m_plugin.BandCount < 1)
        return;
    int32_t s = std::min(m_plugin.SelectedBand, m_plugin.BandCount - 1);
    if (s < -1)
        s = -1;
    SelectBand((s + 1) % m_plugin.BandCount);
}

// At most one panel is visible. The container is laid out again because the panels can differ in
// size; with fixed bands there are no panels and no container.
void ZeAudioPluginMBEditor::ShowSelectedBandPanel()
{
    for (size_t i = 0; i < m_bandPanels.size(); ++i)
        m_bandPanels[i]->SetVisible(static_cast<int32_t>(i) == m_plugin.SelectedBand);
    if (m_bandContainer != nullptr)
        m_bandContainer->RequestLayout();
}

// [SECTION] band panel actions -----------------------------------------------------------------------------------

void ZeAudioPluginMBEditor::ResetBandSettings(int32_t band)
{
    // The bound is MaxBands and not the number of bands in use, because each possible band has a
    // panel with this button.
    if (band < 0 || band >= m_plugin.MaxBands)
        return;
    if (m_plugin.s_confirmationEnabled)
    {
        bool never = false;
        // Declining leaves before the "never again" answer is looked at, so that answer is stored
        // only together with a confirmed reset.
        if (!AskQuestionNeverAgain(m_bandGraphView,
                                   ZeContentPtr(Text("Are you sure you want to reset the band settings?"), 0), never,
                                   true, ZeString()))
            return;
        if (never)
        {
            m_plugin.s_confirmationEnabled = false;
            m_plugin.SavePluginConfiguration();
        }
    }
    // As a hosted plug-in's settings load: under the host's locks (the audio thread keeps
    // processing the band meanwhile), with the after-load set-up and refresh.
    ZeStoreContext load{0, &m_plugin.DefaultBandState};
    m_plugin.BandPlugins[band]->StoreSettingsFull(load);
}

// The two buttons are bound to the flags, so the flag read here is already the state after the
// click. Switching one on takes the other off, while both may be off. The panel is repainted
// because the other button's flag changed without a click on it.
void ZeAudioPluginMBEditor::OnDryWetCompareClicked(bool hundred)
{
    if (hundred)
    {
        if (m_plugin.DryWet100)
            m_plugin.DryWet0 = false;
    }
    else if (m_plugin.DryWet0)
        m_plugin.DryWet100 = false;
    if (m_globalPanel != nullptr)
        m_globalPanel->RequestRepaint();
}

// The same rule for the second pair, the comparison of the dry amount, with flags of its own.
void ZeAudioPluginMBEditor::OnDryCompareClicked(bool hundred)
{
    if (hundred)
    {
        if (m_plugin.DryWet2100)
            m_plugin.DryWet20 = false;
    }
    else if (m_plugin.DryWet20)
        m_plugin.DryWet2100 = false;
    if (m_globalPanel != nullptr)
        m_globalPanel->RequestRepaint();
}

// [SECTION] analysis ---------------------------------------------------------------------------------------------

void ZeAudioPluginMBEditor::RefreshBandGraphView()
{
    if (m_bandGraphView == nullptr)
        return;
    // The Level crossover's display follows "CrossoverLevelValue": it is repainted at every update,
    // with or without a new spectrum.
    if (!m_bandGraphView->Refresh() && m_plugin.BuiltCrossoverType == ZeAudioPluginMB::Level)
        m_bandGraphView->Invalidate();
}

// [SECTION] layout -----------------------------------------------------------------------------------------------

void ZeAudioPluginMBEditor::BuildPluginEditor(ZeControl* client)
{
    // The band graph's switch icons come from their built-in data with every build.
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        // The graph keeps a plain pointer to the mask, so the pointer is renewed as soon as a
        // rebuild has replaced the old mask.
        m_switchIcons[kind] = std::make_unique<ZeAlphaMask>();
        ZeBandGraph::LoadSwitchIcon(kind, *m_switchIcons[kind]);
        BandGraph->switchIcons[kind] = m_switchIcons[kind].get();
    }
    // The line layout takes the parameter container as one more row; the side layout leaves it what
    // the band graph does not take.
    ZeSideLayout* rows = m_plugin.LineLayoutEditor ? ZeLineLayout::ZeLineLayout_Vertical(client)
                                                   : ZeSideLayout::ZeSideLayout_Top(client);
    if (!m_plugin.FixedBands)
    {
        m_plugin.CrossoverAnalyzer.CapabilityFlags &= static_cast<uint8_t>(~0x40);
        ZeControl* viewParent = client;
        if (m_plugin.CollapsibleBandEditor)
        {
            m_crossoverPanel = new ZeCollapsiblePanel(client, Text("BandsContainer"), Text("Crossover"), 2, 2, nullptr,
                                                      nullptr, true, false);
            // The collapsed state lives in the plug-in, so it survives the editor being closed and
            // opened again.
            m_crossoverPanel->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.CollapsedBandEditor));
            viewParent = m_crossoverPanel->container;
        }
        auto* view = new ZeAnalyzerView(viewParent, &m_plugin.CrossoverAnalyzer, m_plugin.CrossoverAnalysis.get());
        // The view's constructor set a help text for an analyzer; it is replaced only if the
        // framework has one for the band editor.
        const ZeString help = ZeFrameworkGlobals::Get().GetText(Text("F_BandEditor"));
        if (!help.IsEmpty())
            view->SetHelp(help);
        // Zooming is switched off in both directions, and the zoom bars with it.
        view->flagsA &= static_cast<uint8_t>(~(ZeGraphEditor::kA_ZoomX | ZeGraphEditor::kA_ZoomY |
                                               ZeGraphEditor::kA_ZoomerXShown | ZeGraphEditor::kA_ZoomerYShown));
        // Lower than the 200 the view sets for itself, since the band panels need room below it.
        view->minimalClientSize.height = 120;
        view->UpdatePlotArea();
        if (m_crossoverPanel != nullptr)
        {
            m_crossoverPanel->container->SetOverlayControl(view);
            rows->AddControl(m_crossoverPanel);
        }
        else
            rows->AddControl(view);
        // The view repaints on every change of a band value, whoever makes it.
        const auto repaint = [view](ZeParameter& parameter)
        { parameter.OnChange.AddHandler(view, [view](auto&) { view->Invalidate(); }); };
        // The loop covers all possible bands and not only those in use, so raising the band count
        // later needs no new handlers.
        for (int32_t i = 0; i < m_plugin.MaxBands; ++i)
        {
            repaint(*m_plugin.BandGains[i]);
            repaint(*m_plugin.BandPanoramas[i]);
            repaint(*m_plugin.BandBypasses[i]);
            repaint(*m_plugin.BandMutes[i]);
        }
        for (auto& limit : m_plugin.BandLimits)
            repaint(*limit);
        view->DocumentationEvent.AddHandler(this, [this](ZeGraphDocumentArgs& args)
                                            { DocumentBandMenu(static_cast<ZeDocumentationContext*>(args.record)); });
        // Has to be stored before the next call, which returns at once while there is no view.
        m_bandGraphView = view;
        ConfigureBandGraph();
    }

    auto* parameters = new ZePanel(client, Text("PluginParametersContainer"), false);
    parameters->SetCaptionVisible(false);
    parameters->flags.transparent = true;
    if (m_plugin.LineLayoutEditor)
        rows->AddControl(parameters);
    else
        client->SetOverlayControl(parameters);
    // AttachBandControl does nothing without this layout, so it has to exist before the global and
    // master panels are attached.
    m_bandEditorLayout = ZeSideLayout::ZeSideLayout_Top(parameters);

    m_globalPanel = nullptr;
    auto* globals = new ZePanel(parameters, Text("GlobalParameters"), false);
    globals->SetCaptionVisible(false);
    BuildGlobalControls(globals);
    // The empty help leaves the text that BuildGlobalControls gave the panel.
    AttachBandControl(nullptr, globals, ZeString());

    if (m_plugin.Master)
    {
        // The plug-in's own prefix names the panel, with "Master" as the fallback.
        const ZeString title = m_plugin.MasterPrefix.IsEmpty() ? Text("Master") : m_plugin.MasterPrefix;
        auto* master = new ZePanel(parameters, Text("Master"), true);
        master->SetCaption(title, 2);
        ZeAudioPluginEditor::Of(m_plugin.Master)->BuildEmbeddedEditor(master);
        if (m_plugin.MasterCanBeDisabled)
        {
            ZeContentPtr icon = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
            // The button is bound to the plug-in's flag directly; OnStateLoaded applies it again
            // after a state was loaded. The insert at index 0 puts it before the other caption
            // buttons.
            auto* enable = ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&m_plugin.MasterEnabled),
                                                                   master, false, icon);
            enable->SetHelp(Text("<name><img icon=enable> Enable</name> button enables or disables the effect."));
            master->InsertCaptionButton(0, enable);
            m_masterEnable = enable;
        }
        AttachBandControl(nullptr, master,
                          Cat(Text("<name>"), title,
                              Text(" panel</name> contains parameters of the master effect that is processed after the "
                                   "individual bands are processed and the signal is mixed back together.")));
        m_masterPanel = master;
    }

    // The panels of an earlier build are gone by now, so the list is emptied before it is filled
    // again.
    m_bandPanels.clear();
    m_bandContainer = nullptr;
    if (!m_plugin.FixedBands)
    {
        auto* container = new ZePanel(parameters, Text("BandContainer"), false);
        container->SetCaptionVisible(false);
        container->flags.transparent = true;
        // The overlay gives all band panels the same place; ShowSelectedBandPanel then shows the
        // selected one.
        auto* overlay = new ZeOverlayLayout(container);
        parameters->SetOverlayControl(container);
        m_bandContainer = container;
        // Panels for all possible bands are built at once, whatever the current count, so that
        // changing the count or the selection only has to change which one is visible.
        for (int32_t i = 0; i < m_plugin.MaxBands; ++i)
        {
            const int32_t n = i + 1;
            auto* panel = new ZePanel(container, Numbered("Band", n), true);
            const ZeString caption = Numbered("Band ", n);
            panel->SetCaption(caption, 2);
            ZeContentPtr row;
            // The small square in the caption has the colour the band has in the graph, as both
            // take it from BandColor.
            row.Edit().SetSTMLText(Cat(Text("<tr><td width=16 valign=center><rectangle color="),
                                       ZeBandGraph::BandColor(i).ToHexString(), Text(" width=12 height=12 /></td><td>"),
                                       caption, Text("</td>")));
            panel->SetCaptionContent(row);
            ZeString help = Text("<name>Band panel</name> contains parameters of a particular band. You can select a "
                                 "band using the band editor above, just click on the band in the graph.");
            if (m_plugin.Master)
                help.Append(Text(" Processing is performed on separate bands first and the master (the combined audio "
                                 "from each band) is processed afterwards."));
            panel->SetHelp(help);
            m_bandPanels.push_back(panel);
            // The band's plug-in builds its own editor inside the panel; DestroyEditorContents has
            // to take it out again.
            ZeAudioPluginEditor::Of(m_plugin.BandPlugins[i])->BuildEmbeddedEditor(panel);
            overlay->AddControl(panel);
            panel->SetVisible(false);

            PushButton(panel, "Reset", ZeContentPtr(Text("Reset"), 24),
                       "<name>Reset</name> button loads the default settings.", this,
                       [this, i] { ResetBandSettings(i); });
            // All of these buttons are bound to the one Link flag of the plug-in, so linking is
            // common to the bands and not set for each.
            auto* link = new ZeCaptionButton(Text("Link"), ZeContentPtr(Text("Link"), 24), false,
                                             ZeBoolBinding::Outside(&m_plugin.Link));
            link->switchable = true;
            link->SetHelp(Text(
                "<name>Link</name> button enables parameter linking between bands. Every parameter change performed "
                "with this enabled changes that parameter in all bands. Please note that some more rare parameters, "
                "which are not available for assignment and automation, may not be changed. But "
                "<reference>Pasting</reference> settings from the system clipboard does not change the other bands."));
            panel->AddCaptionButton(link);
            PushButton(panel, "Prev", IconCaption("Prev", kZeIconLeft),
                       "<name><img icon=left> Left</name> button selects the previous band. If this is the first band, "
                       "it selects the last one instead. This way you can easily cycle between the bands if selecting "
                       "them in the band editor is hard because they are modulated for example.",
                       this, [this] { SelectPreviousBand(); });
            PushButton(panel, "Next", IconCaption("Next", kZeIconRight),
                       "<name><img icon=right> Right</name> button selects the next band. If this is the last band, it "
                       "selects the first one instead. This way you can easily cycle between the bands if selecting "
                       "them in the band editor is hard because they are modulated for example.",
                       this, [this] { SelectNextBand(); });
        }
    }

    // The selection is set directly, because SelectBand would ignore it without an editor window.
    // InitBandGraph below then finds 0 and keeps it.
    m_plugin.SelectedBand = 0;
    BandGraph->SelectedBand = 0;
    BandGraph->SelectedBandChanged = true;
    if (!m_plugin.FixedBands)
        InitBandGraph();
    // Called in any case, since the SelectBand inside InitBandGraph may have left before it
    // reached the panels, which were all built hidden.
    ShowSelectedBandPanel();
}

void ZeAudioPluginMBEditor::AddBandGraphs(ZeAnalyzerView& view)
{
    view.AddAnalyzerGraphs();
}

// Adds a control at the end of the layout, so the order of the calls is the order on screen. An
// explicit help text wins; without one the inner control's help is taken, and if that is missing
// too, the caption keeps its own.
void ZeAudioPluginMBEditor::AttachBandControl(ZeControl* control, ZeControl* caption, const ZeString& help)
{
    if (caption == nullptr || m_bandEditorLayout == nullptr)
        return;
    if (control != nullptr)
    {
        caption->SetOverlayControl(control);
        caption->RequestLayout();
    }
    m_bandEditorLayout->AddControl(caption);
    if (!help.IsEmpty())
        caption->SetHelp(help);
    else if (control != nullptr && !control->help.IsEmpty())
        caption->SetHelp(control->help);
}

void ZeAudioPluginMBEditor::BuildGlobalControls(ZeControl* panel)
{
    m_globalPanel = panel;
    panel->SetHelp(Text("<name>Global parameters panel</name> contains global controls, which are usually relevant to "
                        "global processing performed either before the signal reaches the crossover and gets split "
                        "into bands, or after the signals are processed and summed back to the master signal."));
    // Three columns: the label, the value button, and beside a dry/wet value the small panel of its
    // two comparison buttons; a gain's value button spans the last two.
    auto* grid = new ZeLayoutGrid(panel, 3);
    // These two are shared by the lambdas below: comparePanel points them to a new panel, and
    // compare adds its buttons to whichever was made last. Each pair therefore needs its own
    // comparePanel call before its buttons.
    ZePanel* pair = nullptr;
    ZeLineLayout* line = nullptr;
    const auto value = [&](ZeDoubleParameter& parameter, const char* help, int32_t span)
    {
        parameter.SetControlKind(0x01);
        ZeControl* made = ZeParameterControls::CreateLabel(parameter, panel, grid, true, false);
        if (made != nullptr && help != nullptr)
            made->SetHelp(Text(help));
        // A gain has no comparison panel, so its button is widened to fill the row; otherwise the
        // next label would land in the free third column.
        if (made != nullptr && span > 1)
            grid->SetColumnSpan(made, span, true);
    };
    const auto comparePanel = [&]
    {
        pair = new ZePanel(panel, ZeString(), false);
        pair->SetCaptionVisible(false);
        pair->flags.transparent = true;
        line = ZeLineLayout::ZeLineLayout_Horizontal(pair);
        grid->AddControl(pair);
    };
    const auto compare =
        [&](const char* caption, const char* id, bool* flag, const ZeString& help, bool hundred, bool second)
    {
        auto* button = new ZeButton(pair, Text(id), ZeContentPtr(Text(caption), 24));
        button->switchable = true;
        // The button switches the plug-in's flag itself; the click handler only clears the
        // opposite one.
        button->BindSwitched(flag);
        button->SetHelp(help);
        button->ClickEvent.AddHandler(this,
                                      [this, hundred, second](ZeControlEventArgs&)
                                      {
                                          if (second)
                                              OnDryCompareClicked(hundred);
                                          else
                                              OnDryWetCompareClicked(hundred);
                                      });
        line->AddControl(button);
    };
    if (m_plugin.HasDryWet)
    {
        value(m_plugin.DryWet,
              m_plugin.HasDryWet2 ? "<name>Wet</name> defines the amount of processed signal passed to the output."
                                  : "<name>Dry/Wet</name> defines the ratio between dry and wet signals. 100% means "
                                    "fully processed, 0% means no processing at all.",
              1);
        // The help texts use the parameter's current name, so they match a plug-in that calls the
        // value something other than Dry/Wet.
        const ZeString name = m_plugin.DryWet.GetName(false);
        // Has to follow the value directly, so that the pair lands in the third column of the same
        // row.
        comparePanel();
        compare("  0%  ", "drywetb0", &m_plugin.DryWet0,
                Cat(Text("<name>0%</name> button makes the <reference>"), name,
                    Text("</reference> virtually 0%. You can use it for comparison.")),
                false, false);
        compare(" 100% ", "drywetb100", &m_plugin.DryWet100,
                Cat(Text("<name>100%</name> button makes the <reference>"), name,
                    Text("</reference> virtually 100%. You can use it for comparison.")),
                true, false);
    }
    // Tested apart from HasDryWet; the last argument of the compare calls sends these clicks to
    // OnDryCompareClicked.
    if (m_plugin.HasDryWet2)
    {
        value(m_plugin.DryWet2, "<name>Dry</name> defines the amount of dry signal passed to the output.", 1);
        comparePanel();
        compare("  0%  ", "drywetb20", &m_plugin.DryWet20,
                Text("<name>0%</name> button makes the <reference>Dry</reference> virtually 0%. You can use it for "
                     "comparison."),
                false, true);
        compare(" 100% ", "drywetb2100", &m_plugin.DryWet2100,
                Text("<name>100%</name> button makes the <reference>Dry</reference> virtually 100%. You can use it "
                     "for comparison."),
                true, true);
    }
    if (m_plugin.HasInputGain)
        value(m_plugin.InputGain, nullptr, 2);
    if (m_plugin.HasOutputGain)
        value(m_plugin.OutputGain, nullptr, 2);
    if (m_plugin.HasTempGain)
        value(m_plugin.TempGain, nullptr, 2);
}

// Takes the editor down from the outside in: first what points at the controls, such as the
// meters, the band menu and the settings window, then the controls through the base class, and
// last the pointers kept here. The editor lock is held throughout, and the meter lock is taken
// inside it and only for the meters, an order that other code taking both has to follow.
void ZeAudioPluginMBEditor::DestroyEditorContents()
{
    ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
    {
        // The band meters forget the panel before it goes, under the lock the audio thread tries.
        ZeLockGuard meters(m_plugin.GetMeterLock(), true, 1);
        if (ZeMultibandMeterSet* bandMeters = ZeMultibandMeterSet::Of(m_plugin))
            bandMeters->ForgetBandMeters();
    }
    if (m_bandMenu != nullptr)
    {
        m_bandMenu->HideWindow();
        m_bandMenu.reset();
    }
    // The analyzer settings window acts on the editor's view: it goes with it.
    ZeAnalyzerSettingsWindow::Close(&m_plugin.CrossoverAnalyzer);
    ZeAudioPluginEditor::DestroyEditorContents();
    // The controls went with the base call, so the plain pointers are reset. The methods that test
    // them for null then do nothing until the next build. The band graph and its axes belong to
    // the editor and stay.
    m_bandGraphView = nullptr;
    m_crossoverPanel = nullptr;
    m_bandPanels.clear();
    m_bandContainer = nullptr;
    m_bandEditorLayout = nullptr;
    m_masterPanel = nullptr;
    m_masterEnable = nullptr;
    m_globalPanel = nullptr;
    // The band plug-ins and the master outlive this editor, so each is told that its embedded
    // editor is gone.
    for (auto& band : m_plugin.BandPlugins)
        ZeAudioPluginEditor::Of(band)->RemoveEmbeddedEditor();
    if (m_plugin.Master)
        ZeAudioPluginEditor::Of(m_plugin.Master)->RemoveEmbeddedEditor();
}
