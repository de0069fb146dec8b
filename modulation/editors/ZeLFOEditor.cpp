// ZeLFOEditor: construction of the modulator window, its refreshes and the target actions.
//
// [SECTION] opening and closing
// [SECTION] construction
// [SECTION] refreshes
// [SECTION] actions
// [SECTION] the plug-in editor's modulator menu entries
#include "modulation/editors/ZeLFOEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "core/ZeException.h"
#include "core/ZeFrameworkGlobals.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "graphs/panels/ZeLevelDetectorPanel.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/bindings/ZeValueBinding.h"
#include "gui/bindings/ZeValueBindingEnum.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeWindows.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZeModulatorDetectors.h"
#include "modulation/editors/ZeEditorRows.h"
#include "modulation/editors/ZeLFOMeters.h"
#include "modulation/editors/ZeLearnActions.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <utility>

const char* const ZeLFOEditor::kModeNames[5] = {"Normal", "Follower", "Envelope", "Random", "Pitch"};

namespace
{
constexpr int32_t kExclusive = 1;
/// The kind each tab stands for when the plug-in has no audio input.
constexpr int32_t kInputlessModes[3] = {0, 2, 3};

ZeString Latin(const char* text)
{
    return ZeString::FromLatin1(text);
}

std::vector<std::pair<const ZeAudioPlugin::ZeLFO*, ZeLFOEditor*>>& OpenEditors()
{
    static std::vector<std::pair<const ZeAudioPlugin::ZeLFO*, ZeLFOEditor*>> editors;
    return editors;
}

ZeButton* AddButton(ZeControl* parent, ZeLayout* row, const char* id, int32_t icon, const char* help)
{
    ZeContentPtr content(icon < 0 ? Latin(id) : ZeString(), 24);
    if (icon >= 0)
        content.Edit().SetIcon(icon);
    auto* button = new ZeButton(parent, Latin(id), content);
    button->SetHelp(Latin(help));
    row->AddControl(button);
    return button;
}

// What the list and the "Parameter" button show of a target: its own name, else its display name.
ZeString TargetText(const ZeParameterLink& link)
{
    return link.GetName().IsEmpty() ? link.GetTargetDisplayName() : link.GetName();
}

// The settings of each mode's page, in the order they show.
std::vector<ZeValueParameter*> PageParameters(ZeAudioPlugin::ZeLFO& m, int32_t mode)
{
    switch (mode)
    {
    case 0: return {&m.Frequency, &m.AutomatedValue, &m.PitchModulation, &m.TransientModulation};
    case 1:
        return {&m.m_follower.LFOModulation, &m.m_follower.Attack,   &m.m_follower.Release,
                &m.m_follower.Hold,          &m.m_follower.LevelMin, &m.m_follower.LevelMax};
    case 2:
        return {&m.m_envelope.LFOModulation,  &m.m_envelope.ThresholdOn,     &m.m_envelope.ThresholdOff,
                &m.m_envelope.DetectorAttack, &m.m_envelope.DetectorRelease, &m.m_envelope.DetectorHold};
    case 3: return {&m.m_random.LFOModulation, &m.m_random.Speed, &m.m_random.Smoothness};
    default: return {&m.m_pitch.LFOModulation, &m.m_pitch.MinFrequency, &m.m_pitch.MaxFrequency, &m.m_pitch.Speed};
    }
}
} // namespace

// [SECTION] opening and closing ------------------------------------------------------------------------

ZeLFOEditor* ZeLFOEditor::Find(const ZeAudioPlugin::ZeLFO* modulator) noexcept
{
    for (const auto& entry : OpenEditors())
        if (entry.first == modulator)
            return entry.second;
    return nullptr;
}

ZeLFOEditor* ZeLFOEditor::Open(ZeAudioPlugin::ZeLFO& modulator, int32_t target)
{
    if (ZeLFOEditor* open = Find(&modulator))
    {
        open->HideWindow();
        open->CloseWindow();
        delete open;
    }
    auto* editor = new ZeLFOEditor(modulator.GetIndex(), modulator, target);
    editor->ShowWindow();
    return editor;
}

void ZeLFOEditor::CloseAll(const ZeAudioPlugin* plugin)
{
    std::vector<ZeLFOEditor*> closing;
    for (const auto& entry : OpenEditors())
        if (entry.second->m_plugin == plugin)
            closing.push_back(entry.second);
    for (ZeLFOEditor* editor : closing)
    {
        editor->HideWindow();
        editor->CloseWindow();
        delete editor;
    }
}

// [SECTION] construction -------------------------------------------------------------------------------

ZeLFOEditor::ZeLFOEditor(int32_t index, ZeAudioPlugin::ZeLFO& modulator, int32_t target)
    : ZeControl(ze::detail::DialogRootFor(ZeAudioPluginEditor::Of(modulator.GetPlugin())->GetEditorWindow()),
                ZeString("Modulator_Editor"))
    , m_plugin(modulator.GetPlugin())
    , m_modulator(modulator)
    , m_index(index)
{
    ZeControl* parent = ZeAudioPluginEditor::Of(m_plugin)->GetEditorWindow();
    if (parent != nullptr)
        module = parent->module;
    controlType = 2;
    ZeString caption("Modulator ");
    caption.Append(ZeString::FromInteger(index + 1));
    InitializeAsWindow(parent, caption);
    minimalClientSize.width = 300;
    flags.saveSubControlState = false;
    SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_Modulator")));
    BuildCaptionButtons();
    AddCloseButton(ZeContentPtr());
    try
    {
        // The mode panel and the parameters panel side by side.
        BuildModePanel();
        (new ZeSideLayout(this, 0))->AddControl(modePanel);
        BuildParametersPanel();
        (new ZeSideLayout(this, 0))->AddControl(parametersPanel);
        modulator.OnChange.AddHandler(this, [this](ZeLinkOwnerEventArgs<ZeAudioPlugin::ZeLFO>&)
                                      { UpdateParameterList(true); });
        SelectModeTab();
        if (target >= 0)
            m_selected = target;
        UpdateParameterList(true);
        flags.minimalSizeValid = false;
    }
    catch (...)
    {
        // The meters' views lie in this window's controls, which go with the failed window.
        modulator.GetMeters(0).Destroy();
        modulator.GetMeters(1).Destroy();
        throw;
    }
    // Listed last: a window whose building failed is never found as open.
    OpenEditors().emplace_back(&modulator, this);
}

ZeLFOEditor::~ZeLFOEditor()
{
    m_advancedWindow.reset();
    // The meters live in the modulator; their views go with this window's controls.
    m_modulator.GetMeters(0).Destroy();
    m_modulator.GetMeters(1).Destroy();
    auto& editors = OpenEditors();
    editors.erase(std::remove_if(editors.begin(), editors.end(), [this](const auto& e) { return e.second == this; }),
                  editors.end());
}

void ZeLFOEditor::Run(const std::function<void()>& action)
{
    ZeAudioPluginEditor::Of(m_plugin)->RunEditorAction([this, &action] { ZeRunAsUndoStep(m_plugin, action); });
}

void ZeLFOEditor::BuildCaptionButtons()
{
    auto* random =
        new ZeCaptionButton(ZeString("Random"), ZeContentPtr(ZeString("Random"), 24), false, ZeBoolBinding());
    random->SetHelp(Latin("<name><img icon=randomize/> Random</name> button generates random settings. Presets and "
                          "randomization do not change the set of targets. Hold Shift to undo the previous "
                          "randomization."));
    random->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                  { Run([this] { Randomize((GetModifierKeys() & kModifierShift) != 0); }); });
    AddCaptionButton(random);
    ZePresetManager& presets = m_modulator.GetPresets();
    presets.CreatePresetButtons(this, 0, false, false, true);
    presets.AddClipboardButtons(this);
    presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { Refresh(); });
    presets.OnRandomized.AddHandler(this, [this](ZePresetEventArgs&) { Refresh(); });
    struct Flag
    {
        const char* id;
        const char* text;
        bool* flag;
        const char* help;
    } flags_[] = {{"AutomationR", " R ", &m_modulator.AutomationR,
                   "<name>R</name> button enables automation read of the modulator's settings."},
                  {"AutomationW", " W ", &m_modulator.AutomationW,
                   "<name>W</name> button enables automation write of the modulator's settings."}};
    for (const Flag& f : flags_)
    {
        auto* button =
            new ZeCaptionButton(Latin(f.id), ZeContentPtr(Latin(f.text), 24), false, ZeBoolBinding::Outside(f.flag));
        button->SetHelp(Latin(f.help));
        AddCaptionButton(button);
    }
    ZeContentPtr enable(ZeString("Enable"), 24);
    enable.Edit().SetIcon(kZeIconEnable);
    // The switch shows the modulator's "Enabled": a click writes it, and a change made elsewhere
    // (the editor's modulator panel, an undo, a preset) shows at the next frame.
    m_enabledShown = m_modulator.Enabled.IsOn();
    auto* enabled = new ZeCaptionButton(ZeString("Enable"), enable, false, ZeBoolBinding::Outside(&m_enabledShown));
    enabled->switchable = true;
    enabled->SetHelp(m_modulator.Enabled.GetHelpText());
    enabled->ClickEvent.AddHandler(this,
                                   [this](ZeControlEventArgs&)
                                   {
                                       if (m_modulator.Enabled.SetOn(m_enabledShown))
                                           m_modulator.OnEnabledChanged();
                                       Invalidate();
                                   });
    AddCaptionButton(enabled);
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.AddHandler(this, [this, enabled](ZeTimerEventArgs&)
                                      { enabled->SetSwitched(m_modulator.Enabled.IsOn()); });
}

void ZeLFOEditor::BuildModePanel()
{
    modePanel = new ZePanel(this, ZeString("LFOMode"), true);
    modePanel->SetCaption(Latin("Mode"), 2);
    // Without an audio input only the kinds that need none have a tab: Normal, Envelope and Random.
    m_audioInput = m_plugin->GetInputBusCount() > 0;
    static const char* const kInputlessNames[3] = {"Normal", "Envelope", "Random"};
    auto* binding = m_audioInput ? new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m_modulator.Mode), kModeNames, 5)
                                 : new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m_modeTab), kInputlessNames, 3);
    auto* mode = new ZeSwitcher(modePanel, ZeString("Mode"), binding, true, true);
    mode->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Run([this] { OnModeChanged(); }); });
    (new ZeSideLayout(modePanel, 2))->AddControl(mode);
    for (int32_t m = 0; m < 5; ++m)
    {
        auto* page = new ZePanel(modePanel, Latin(kModeNames[m]), false);
        auto* grid = new ZeLayoutGrid(page, 4);
        for (ZeValueParameter* parameter : PageParameters(m_modulator, m))
            parameter->CreateLabel(page, grid, true, false);
        if (m == 1 || m == 2 || m == 4)
            AddFeedbackChannel(page);
        if (m == 1 || m == 2)
            AddAdvancedDetectorSettings(page, grid, m == 2);
        if (m == 1)
            AddProjectionPanel(page, true, m_modulator.m_follower.Project, m_modulator.m_follower.Phase,
                               m_modulator.m_follower.IntervalSize);
        else if (m == 2)
            AddProjectionPanel(page, true, m_modulator.m_envelope.Project, m_modulator.m_envelope.Phase,
                               m_modulator.m_envelope.IntervalSize);
        else if (m == 3)
            AddProjectionPanel(page, false, m_modulator.m_random.Project, m_modulator.m_random.Phase,
                               m_modulator.m_random.IntervalSize);
        if (m == 1)
            AddMeterPanel(page, 0);
        else if (m == 2 && m_plugin->GetInputBusCount() > 0)
            AddMeterPanel(page, 1);
        if (m == 2)
        {
            // The envelope generator's editor fills what the rows and panels leave of the page; it
            // edits the generator under its lock (the plug-in's processing lock). Its own caption
            // strip carries its custom shape, percussive, sync and preset buttons.
            page->SetOverlayControl(new ZeADSREditor(page, ZeString("ADSR"), &m_modulator.m_envelope.adsr, nullptr));
        }
        if (m == 0)
        {
            auto* set = new ZeButton(page, ZeString("SetFrequency"), ZeContentPtr(Latin("Set frequency"), 24));
            set->SetHelp(Latin("<name>Set frequency</name> button sets the frequency to the speed the modulator ran "
                               "at, so that a synchronised modulator keeps its speed without the sync."));
            set->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Run([this] { SetFrequency(); }); });
            (new ZeSideLayout(page, 3))->AddControl(set);
        }
        modePanel->SetOverlayControl(page);
        pages.push_back(page);
    }
}

void ZeLFOEditor::AddAdvancedDetectorSettings(ZeControl* page, ZeLayoutGrid* grid, bool envelope)
{
    m_modulator.PitchModulation.CreateLabel(page, grid, true, false);
    m_modulator.TransientModulation.CreateLabel(page, grid, true, false);
    static const char* const kTransientModes[] = {"Enhanced", "Basic", "Enhanced (attack only)", "Basic (attack only)"};
    static const char* const kReleaseModes[] = {"Manual",   "Automatic", "Automatic fast",
                                                "Linear 1", "Linear 2",  "Opto"};
    // The two modes on rows of their own: their longest items need the width of the page.
    auto* modes = new ZePanel(page, ZeString("DetectorModes"), false);
    auto* rows = new ZeLayoutGrid(modes, 2);
    (new ZeSideLayout(page, 2))->AddControl(modes);
    auto labelled = [&](const char* id, const char* label, ZeValueBinding* binding, const ZeString& help)
    {
        auto* switcher = new ZeSwitcher(modes, Latin(id), binding, true, true);
        switcher->SetHelp(help);
        auto* caption = new ZeStatic(modes, ZeString(), ZeContentPtr(Latin(label), 24));
        rows->AddControl(caption);
        rows->AddControl(switcher);
        return switcher;
    };
    labelled("TransientMode", "Transient mode",
             new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m_modulator.TransientMode), kTransientModes, 4),
             Latin("<name>Transient mode</name> controls the way in which the transients are detected. "
                   "<value>Enhanced</value> mode uses an advanced algorithm that detects the transients more "
                   "precisely, <value>Basic</value> mode is faster and simpler, and the attack-only modes react "
                   "only to the rising edge of each transient, ignoring its decay."));
    int32_t& releaseMode = envelope ? m_modulator.m_envelope.ReleaseTimeMode : m_modulator.m_follower.ReleaseTimeMode;
    auto* release = labelled("ReleaseTimeMode", "Release mode",
                             new ZeValueBinding_NameList(ZeValueRef<int32_t>(&releaseMode), kReleaseModes, 6),
                             ZeFrameworkGlobals::Get().GetText(ZeString("D_ReleaseMode")));
    // The level detector takes the new mode (the modulator compares what its kind uses).
    release->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_modulator.ConfigureDetectors(); });
    auto* advanced = new ZeButton(page, ZeString("Advanced"), ZeContentPtr(Latin("Advanced detector settings"), 24));
    (new ZeSideLayout(page, 2))->AddControl(advanced);
    advanced->clickEvent.AddHandler(this,
                                    [this](ZeControlEventArgs&) { Run([this] { OnAdvancedDetectorSettings(); }); });
    advancedButtons[envelope ? 1 : 0] = advanced;
}

void ZeLFOEditor::OnAdvancedDetectorSettings()
{
    ZeModulatorDetectors& detectors = m_modulator.EnsureLevelDetector();
    // The earlier window goes first: its equalizer editor must be released before a new one takes
    // the same equalizer over.
    ZeControl* anchor = advancedButtons[m_modulator.Mode == 2 ? 1 : 0];
    m_advancedWindow.reset();
    m_advancedWindow = std::make_unique<ZeLevelDetectorPanel>(this, ZeString("AdvancedDetectorSettings"),
                                                              &detectors.GetLevelDetector(),
                                                              &detectors.GetAdvancedSettings(), &detectors.GetFilter());
    m_advancedWindow->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDetectorSettingsChanged(); });
    if (anchor != nullptr)
        m_advancedWindow->PlaceBelow(anchor);
    m_advancedWindow->ShowWindow();
}

void ZeLFOEditor::OnDetectorSettingsChanged()
{
    // A custom shape may have changed without any setting: the detector is set up again in any case.
    if (ZeModulatorDetectors* detectors = m_modulator.GetDetectors())
    {
        ZeLockGuard guard(m_modulator.GetLock(), true, 1);
        detectors->InvalidateLevel();
    }
    m_modulator.ConfigureDetectors();
}

ZePanel* ZeLFOEditor::AddProjectionPanel(ZeControl* page, bool full, bool& project, ZeDoubleParameter& phase,
                                         ZeDoubleParameter& size)
{
    auto* panel = ZePanel::ZePanel_Caption(page, ZeString("Project"), ZeString("Projection"), 1);
    panel->SetHelp(Latin("<name>Projection panel</name> contains parameters of projection onto the LFO oscillator "
                         "shape, which takes the value generated by the modulator and puts it onto the LFO oscillator "
                         "shape. Use the Phase and Interval size to select the part of the shape that is used."));
    auto* grid = new ZeLayoutGrid(panel, full ? 2 : 4);
    if (!full)
        grid->SetRatioYOfAll(0);
    panel->flags.collapsable = true;
    panel->SetCollapsed(ZeBoolBinding::Value(true));
    ZeContentPtr enable(ZeString("Enable"), 24);
    enable.Edit().SetIcon(kZeIconEnable);
    auto* button = new ZeCaptionButton(ZeString("Enable"), enable, false, ZeBoolBinding::Outside(&project));
    button->SetHelp(Latin("<name><img icon=enable> Enable</name> button enables or disables the projection onto the "
                          "LFO oscillator shape."));
    panel->AddCaptionButton(button);
    phase.CreateLabel(panel, grid, true, false);
    size.CreateLabel(panel, grid, true, false);
    (new ZeSideLayout(page, 2))->AddControl(panel);
    projectionPanels.push_back(panel);
    return panel;
}

void ZeLFOEditor::AddMeterPanel(ZeControl* page, int32_t kind)
{
    const bool follower = kind == 0;
    auto* panel = ZePanel::ZePanel_Caption(page, ZeString("Meters"), Latin(follower ? "Level" : "Analyzer"), 1);
    panel->SetHelp(Latin(follower ? "<name>Level panel</name> contains the metering system showing the follower "
                                    "level. The orange curve is the detected level, the grey one the value of the "
                                    "modulator and the faint one the input waveform. Drag the Level Min and Level Max "
                                    "lines to set the level range that the follower maps onto its output."
                                  : "<name>Analyzer panel</name> contains the metering system showing the envelope "
                                    "level. The orange curve is the detected level, the grey one the value of the "
                                    "modulator and the faint one the input waveform. Drag the On and Off lines to set "
                                    "the thresholds of the audio trigger."));
    if (!follower)
    {
        panel->flags.collapsable = true;
        panel->SetCollapsed(ZeBoolBinding::Value(true));
    }
    (new ZeSideLayout(page, 2))->AddControl(panel);
    ZeLFOMeters& meters = m_modulator.GetMeters(kind);
    if (follower)
        meters.Build(panel, m_plugin->GetMeterLock(), m_plugin->GetSampleRate(), 250, m_modulator.m_follower.LevelMin,
                     m_modulator.m_follower.LevelMax, "Level Min", "Level Max");
    else
        meters.Build(panel, m_plugin->GetMeterLock(), m_plugin->GetSampleRate(), 0, m_modulator.m_envelope.ThresholdOn,
                     m_modulator.m_envelope.ThresholdOff, "On", "Off");
    if (!m_ticking)
        if (ZeWindows* windows = ZeWindows::Get())
        {
            m_ticking = true;
            windows->TickEvent.AddHandler(this,
                                          [this](ZeTimerEventArgs&)
                                          {
                                              m_modulator.GetMeters(0).UpdateDisplay();
                                              m_modulator.GetMeters(1).UpdateDisplay();
                                          });
        }
}

void ZeLFOEditor::AddFeedbackChannel(ZeControl* page)
{
    // Only a plug-in with audio input that reaches feedback channels (a modular plug-in's module).
    if (m_plugin->GetInputBusCount() < 1 || !m_plugin->HasFeedbackChannels())
        return;
    static const char* const kChannels[17] = {"Off", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                              "9",   "10", "11", "12", "13", "14", "15", "16"};
    m_modulator.FeedbackChannel = std::clamp(m_modulator.FeedbackChannel, 0, 16);
    auto* channel = new ZeSwitcher(
        page, ZeString("FeedbackChannel"),
        new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m_modulator.FeedbackChannel), kChannels, 17), true, true);
    ZeControl::AddWithLabel(page, ZeContentPtr(Latin("Input from feedback"), 0), channel);
}

void ZeLFOEditor::BuildParametersPanel()
{
    parametersPanel = new ZePanel(this, ZeString("LFOParameters"), true);
    parametersPanel->SetCaption(Latin("Parameters"), 2);
    parametersPanel->layoutRatio = ZePoint{0, 100};
    parametersPanel->SetHelp(Latin("<name>Parameters panel</name> contains the list of the parameters that the "
                                   "modulator is controlling, their ranges etc."));
    auto* buttons = new ZeSideLayout(parametersPanel, 2);
    AddButton(parametersPanel, buttons, "add", 12,
              "<name><img icon=add> Add</name> button adds a parameter to the list of controlled parameters. "
              "Alternatively you can use the learn feature available by right-clicking the modulator button.")
        ->clickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    std::vector<int64_t> chosen;
                                    ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(this, &chosen, -1);
                                    std::vector<int32_t> parameters(chosen.begin(), chosen.end());
                                    Run([this, &parameters] { AddTargets(parameters); });
                                });
    AddButton(parametersPanel, buttons, "delete", 13,
              "<name><img icon=delete> Delete</name> button deletes the selected parameter from the list of "
              "controlled parameters.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Run([this] { DeleteTarget(); }); });
    learnButton = AddButton(parametersPanel, buttons, "Learn", -1,
                            "<name>Learn</name> button starts or stops the learning. Click it, then move some "
                            "parameters in the plugin, then click it again. Learning can also be accessed from the "
                            "global modulator menu.");
    learnButton->switchable = true;
    learnButton->clickEvent.AddHandler(this,
                                       [this](ZeControlEventArgs&)
                                       {
                                           Run(
                                               [this]
                                               {
                                                   if (m_modulator.IsLearning())
                                                       m_modulator.StopLearn();
                                                   else
                                                       m_modulator.StartLearn(false);
                                               });
                                           UpdateParameterList(true);
                                       });
    AddButton(parametersPanel, buttons, "up", 2,
              "<name><img icon=up> Up</name> button moves the selected parameter up one item, if possible. "
              "Moving breaks the references other parts hold to the ranges of single targets.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Run([this] { MoveTarget(-1); }); });
    AddButton(parametersPanel, buttons, "down", 3,
              "<name><img icon=down> Down</name> button moves the selected parameter down one item, if possible. "
              "Moving breaks the references other parts hold to the ranges of single targets.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Run([this] { MoveTarget(1); }); });

    parameterList = new ZeListBox(parametersPanel, ZeString("ParameterList"));
    parameterList->SetCaption(Latin("Parameter list"), 1);
    parameterList->minimalClientSize.width = 200;
    parameterList->itemOptions |= ZeItemControl::kItemChecks;
    (new ZeSideLayout(parametersPanel, 2))->AddControl(parameterList);
    parameterList->SelectionChangedEvent.AddHandler(this,
                                                    [this](ZeControlEventArgs&)
                                                    {
                                                        m_selected = parameterList->GetSelection();
                                                        UpdateParameterList(false);
                                                    });
    parameterList->CheckChangedEvent.AddHandler(this,
                                                [this](ZeControlEventArgs& args)
                                                {
                                                    const auto i = static_cast<int32_t>(args.code);
                                                    ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
                                                    if (ZeListItem* item = parameterList->GetItem(i))
                                                        if (ZeParameterLink* link = m_modulator.GetLink(i))
                                                            link->m_enabled = item->GetCheck() != 0;
                                                });
    parameterList->DoubleClickEvent.AddHandler(
        this,
        [this](ZeControlEventArgs&)
        {
            const int32_t current =
                m_modulator.GetLink(m_selected) != nullptr ? m_modulator.GetLink(m_selected)->GetTargetIndex() : -1;
            const int32_t chosen = ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(this, nullptr, current);
            Run([this, chosen] { ChooseTarget(chosen); });
        });
    settingsPanel = new ZePanel(parametersPanel, ZeString("ParameterSettings"), true);
    settingsPanel->SetCaption(Latin("Parameter Settings"), 1);
    settingsPanel->layoutRatio = ZePoint{100, 0};
    (new ZeSideLayout(parametersPanel, 2))->AddControl(settingsPanel);
    auto* restore = new ZeCheckBox(parametersPanel, ZeString("RestoreWhenDisabled"),
                                   ZeContentPtr(Latin("Restore original values when disabled"), 0),
                                   ZeCheckStateReference::Value(m_modulator.RestoreWhenDisabled ? 1 : 0));
    restore->SetHelp(Latin("<name>Restore original values when disabled</name> makes the modulator restore the "
                           "original parameter values when it is disabled by automation or modulation."));
    restore->ChangeEvent.AddHandler(this, [this, restore](ZeControlEventArgs&)
                                    { m_modulator.RestoreWhenDisabled = restore->IsChecked(); });
    (new ZeSideLayout(parametersPanel, 2))->AddControl(restore);
    // The links' range parameters come and go with the box: the plug-in's parameters are made again.
    if (ZeCheckBox* ranges = ZeAddAssignableRangesBox(parametersPanel, 2, m_modulator.ParameterRangesEnabled))
        ranges->ChangeEvent.AddHandler(this,
                                       [this, ranges](ZeControlEventArgs&)
                                       {
                                           m_modulator.ParameterRangesEnabled = ranges->IsChecked();
                                           Run([this] { ZeAudioPlugin::Reset(*m_plugin, true); });
                                       });
}

// The selected target's controls, made again for it (they bind straight to its fields).
void ZeLFOEditor::BuildSettingsPanel()
{
    settingsPanel->DeleteChildren(0);
    ZeParameterLink* link = m_modulator.GetLink(m_selected);
    auto* grid = new ZeLayoutGrid(settingsPanel, 2);
    auto label = [this, grid](const char* text, ZeControl* control)
    {
        grid->AddControl(new ZeStatic(settingsPanel, ZeString(), ZeContentPtr(Latin(text), 0)));
        grid->AddControl(control);
    };
    parameterButton = new ZeButton(settingsPanel, ZeString("Parameter"),
                                   ZeContentPtr(link != nullptr ? link->GetTargetDisplayName() : ZeString(), 24));
    parameterButton->SetHelp(Latin("<name>Parameter</name> defines the target parameter which is being modulated. "
                                   "The set contains all automatable parameters."));
    parameterButton->clickEvent.AddHandler(this,
                                           [this](ZeControlEventArgs&)
                                           {
                                               ZeParameterLink* selected = m_modulator.GetLink(m_selected);
                                               if (selected == nullptr)
                                                   return;
                                               const int32_t chosen =
                                                   ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(
                                                       this, nullptr, selected->GetTargetIndex());
                                               Run([this, chosen] { ChooseTarget(chosen); });
                                           });
    label("Parameter", parameterButton);
    nameEdit = new ZeEdit(settingsPanel, ZeString("Name"), link != nullptr ? link->GetName() : ZeString(), false);
    nameEdit->SetHelp(Latin("<name>Name</name> lets you name the parameter somehow and may be helpful in situations, "
                            "where there are many parameters being edited without obvious meanings."));
    nameEdit->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                     { Run([this] { RenameTarget(nameEdit->GetText()); }); });
    label("Name", nameEdit);
    int32_t* rangeMode = link != nullptr ? &link->m_rangeMode : &m_ownRangeMode;
    *rangeMode = std::clamp(*rangeMode, 0, 4);
    rangeModeSwitcher =
        new ZeSwitcher(settingsPanel, ZeString("RangeMode"),
                       new ZeValueBinding_NameList(ZeValueRef<int32_t>(rangeMode), kRangeModeNames, 5), true, true);
    rangeModeSwitcher->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_RangeMode")));
    rangeModeSwitcher->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { UpdateParameterList(true); });
    label("Range mode", rangeModeSwitcher);

    auto* knobRow = new ZeLayoutGrid(settingsPanel, 3);
    for (const char* caption : {"Value", "Max", "Depth"})
        knobRow->AddControl(new ZeStatic(settingsPanel, ZeString(), ZeContentPtr(Latin(caption), 0)));
    static const char* const kKnobs[3][3] = {{"Value", "Value", "F_RangeMode_Value"},
                                             {"MaxValue", "Max", "F_RangeMode_MaxValue"},
                                             {"Depth", "Depth", "F_RangeMode_Depth"}};
    ZeDoubleParameter* ranges[3] = {nullptr, nullptr, nullptr};
    if (link != nullptr)
    {
        ranges[0] = &link->m_value;
        ranges[1] = &link->m_maxValue;
        ranges[2] = &link->m_range;
    }
    for (int32_t k = 0; k < 3; ++k)
    {
        ZeValueBinding* binding = ranges[k] != nullptr ? ranges[k]->GetBinding() : nullptr;
        // Without a target the knobs show the window's own values.
        knobs[k] = binding != nullptr
                       ? new ZeKnob(settingsPanel, Latin(kKnobs[k][0]), binding, false)
                       : new ZeKnob(settingsPanel, Latin(kKnobs[k][0]),
                                    new ZeValueBindingDouble(ZeValueRef<double>(&m_ownValues[k]), 0.0, 1.0, 0.5), true);
        knobs[k]->SetHelp(ZeFrameworkGlobals::Get().GetText(Latin(kKnobs[k][2])));
        knobs[k]->ChangeEvent.AddHandler(this, [this, k](ZeControlEventArgs&) { OnRangeKnob(k); });
        knobRow->AddControl(knobs[k]);
    }
    m_invert = link != nullptr && link->m_invert ? 1 : 0;
    m_useFirstRange = link != nullptr && link->m_useFirstRange ? 1 : 0;
    invertBox = new ZeCheckBox(settingsPanel, ZeString("Invert"), ZeContentPtr(Latin("Invert"), 0),
                               ZeCheckStateReference::Outside(&m_invert));
    invertBox->SetHelp(Latin("<name>Invert</name> checkbox inverts the target parameter's range, so that minimum "
                             "becomes maximum and vice versa."));
    useFirstRangeBox =
        new ZeCheckBox(settingsPanel, ZeString("UseFirstRange"), ZeContentPtr(Latin("Use first parameter's range"), 0),
                       ZeCheckStateReference::Outside(&m_useFirstRange));
    useFirstRangeBox->SetHelp(Latin("<name>Use first parameter's range</name> makes the parameter display use the "
                                    "same range as the first parameter in the list."));
    for (ZeCheckBox* box : {invertBox, useFirstRangeBox})
    {
        (new ZeSideLayout(settingsPanel, 2))->AddControl(box);
        box->ChangeEvent.AddHandler(this,
                                    [this](ZeControlEventArgs&)
                                    {
                                        {
                                            ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
                                            if (ZeParameterLink* selected = m_modulator.GetLink(m_selected))
                                            {
                                                selected->m_invert = m_invert != 0;
                                                selected->m_useFirstRange = m_useFirstRange != 0;
                                            }
                                        }
                                        UpdateParameterList(true);
                                    });
    }
    shapeButton =
        new ZeButton(settingsPanel, ZeString("TransformationShape"), ZeContentPtr(Latin("Transformation shape"), 24));
    shapeButton->SetHelp(Latin("<name>Transformation shape</name> button displays the graph editor, which lets you "
                               "tweak the shape of the curve used to control the selected parameter. The X axis "
                               "shows the original values, the Y axis defines the results. Please note that this "
                               "takes some CPU, therefore you have to enable it using the enable button in the title "
                               "bar."));
    shapeButton->SetEnabled(link != nullptr);
    shapeButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnTransformationShape(); });
    (new ZeSideLayout(settingsPanel, 2))->AddControl(shapeButton);
    // The enabled states of the range controls.
    const bool own = m_selected == 0 || link == nullptr || !link->m_useFirstRange;
    const bool interval = link != nullptr && link->m_rangeMode == static_cast<int32_t>(ZeRangeMode::Interval);
    useFirstRangeBox->SetEnabled(m_selected > 0);
    rangeModeSwitcher->SetEnabled(own);
    knobs[0]->SetEnabled(own);
    knobs[1]->SetEnabled(own && interval);
    knobs[2]->SetEnabled(own && !interval);
}

// [SECTION] refreshes ----------------------------------------------------------------------------------

void ZeLFOEditor::UpdateParameterList(bool rebuild)
{
    {
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        const int32_t count = m_modulator.GetLinkCount();
        if (rebuild)
        {
            ZeArray<ZeListItem*> items;
            for (int32_t i = 0; i < count; ++i)
            {
                ZeParameterLink& link = *m_modulator.GetLink(i);
                // A link that lost its cached target name takes the target's id again.
                const int32_t target = link.GetTargetIndex();
                if (link.GetTargetName().IsEmpty() && target >= 0 && target < m_plugin->GetParameterCount())
                    link.SetTargetName(m_plugin->GetParameterID(target));
                auto* item = new ZeListBoxItem(TargetText(link));
                item->check = link.m_enabled ? 1 : 0;
                items.Add(item);
            }
            parameterList->SetItems(std::move(items), true);
        }
        m_selected = std::clamp(m_selected, 0, std::max(0, count - 1));
        if (count > 0)
            parameterList->SelectIndex(m_selected, false);
        settingsPanel->SetEnabled(count > 0);
        BuildSettingsPanel();
    }
    learnButton->SetSwitched(m_modulator.IsLearning());
    if (ZeModulatorBank* bank = m_plugin->GetModulatorBank())
        bank->UpdateModulatorsActive();
    flags.minimalSizeValid = false;
    if (flags.hasNativeWindow)
        LayoutWindow();
    parametersPanel->Invalidate();
}

void ZeLFOEditor::SelectModeTab()
{
    // Without an audio input a follower or pitch kind left from elsewhere shows the Normal or the
    // Random tab; its pages are never offered.
    static constexpr int32_t kInputlessTab[5] = {0, 0, 1, 2, 2};
    const int32_t kind = std::clamp(m_modulator.Mode, 0, 4);
    m_modeTab = m_audioInput ? kind : kInputlessTab[kind];
    const int32_t mode = m_audioInput ? kind : kInputlessModes[m_modeTab];
    for (int32_t m = 0; m < static_cast<int32_t>(pages.size()); ++m)
        pages[static_cast<size_t>(m)]->flags.visible = m == mode;
    flags.minimalSizeValid = false;
    if (flags.hasNativeWindow)
        LayoutWindow();
    Invalidate();
}

void ZeLFOEditor::Refresh()
{
    UpdateParameterList(true);
    SelectModeTab();
}

// [SECTION] actions ------------------------------------------------------------------------------------

void ZeLFOEditor::OnModeChanged()
{
    {
        ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
        m_modulator.Mode =
            m_audioInput ? std::clamp(m_modulator.Mode, 0, 4) : kInputlessModes[std::clamp(m_modeTab, 0, 2)];
        // A kind that listens to the input gets its detectors set up now, not only at the plug-in's
        // next preparation, so that it follows the input from the next block on (without an audio
        // input there is nothing to set up).
        m_modulator.ConfigureDetectors();
    }
    SelectModeTab();
}

void ZeLFOEditor::SetFrequency()
{
    const double speed = m_modulator.GetIncrement();
    if (speed < 1e-10)
    {
        ShowErrorBox(this, ZeContentPtr(Latin("Please run the modulator first."), 24), ZeString("Error"));
        return;
    }
    ZeDoubleParameter& frequency = m_modulator.Frequency;
    const double hz = std::clamp(speed * m_plugin->GetSampleRate(), frequency.GetMinimum(), frequency.GetMaximum());
    if (frequency.SetValue(hz))
        frequency.NotifyChange(true, false, false);
    Invalidate();
}

void ZeLFOEditor::AddTargets(const std::vector<int32_t>& chosen)
{
    const std::vector<int32_t> parameters = ZeLinksThatFit(chosen, m_modulator.GetLinkCount());
    if (parameters.empty())
        return;
    ZeUndoStoreGuard undo(m_plugin);
    {
        ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        const bool wasOn = m_modulator.Enabled.IsOn();
        m_modulator.Enabled.SetOn(false);
        for (int32_t parameter : parameters)
        {
            const int32_t at =
                m_modulator.GetLinkCount() == 0 ? 0 : std::clamp(m_selected + 1, 0, m_modulator.GetLinkCount());
            m_modulator.AddLink(parameter);
            auto& links = m_modulator.GetLinks();
            std::unique_ptr<ZeParameterLink> taken = std::move(links.back());
            links.pop_back();
            links.insert(links.begin() + at, std::move(taken));
            m_selected = at;
        }
        m_modulator.Enabled.SetOn(wasOn);
    }
    UpdateParameterList(true);
    NotifyHost();
}

void ZeLFOEditor::DeleteTarget()
{
    if (m_modulator.GetLinkCount() == 0)
        return;
    ZeUndoStoreGuard undo(m_plugin);
    {
        ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        const int32_t at = std::clamp(m_selected, 0, m_modulator.GetLinkCount() - 1);
        ZeParameterLink& link = *m_modulator.GetLink(at);
        if (m_modulator.Enabled.IsOn() && link.m_valueBackup >= 0.0)
            m_plugin->SetParameterValue(link.GetTargetIndex(), link.m_valueBackup);
        auto& links = m_modulator.GetLinks();
        links.erase(links.begin() + at);
    }
    UpdateParameterList(true);
    NotifyHost();
}

void ZeLFOEditor::MoveTarget(int32_t step)
{
    const int32_t count = m_modulator.GetLinkCount();
    const int32_t to = m_selected + step;
    if (count < 2 || m_selected < 0 || m_selected >= count || to < 0 || to >= count)
        return;
    {
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        auto& links = m_modulator.GetLinks();
        std::swap(links[static_cast<size_t>(m_selected)], links[static_cast<size_t>(to)]);
    }
    m_selected = to;
    UpdateParameterList(true);
    NotifyHost();
}

void ZeLFOEditor::NotifyHost()
{
    // The targets' order and count decide what the modulator's host parameters stand for: the host
    // hears the values that changed with them.
    ZeAudioPluginInterface::SendAllAutomation(*m_plugin, false);
}

void ZeLFOEditor::ChooseTarget(int32_t parameter)
{
    if (parameter < 0 || m_modulator.GetLink(m_selected) == nullptr)
        return;
    {
        ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        ZeParameterLink& link = *m_modulator.GetLink(m_selected);
        if (m_modulator.Enabled.IsOn() && link.m_valueBackup >= 0.0)
            m_plugin->SetParameterValue(link.GetTargetIndex(), link.m_valueBackup);
        link.SetTarget(parameter);
    }
    UpdateParameterList(true);
}

void ZeLFOEditor::RenameTarget(const ZeString& name)
{
    {
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        ZeParameterLink* link = m_modulator.GetLink(m_selected);
        if (link == nullptr)
            return;
        link->SetName(name);
    }
    UpdateParameterList(true);
}

void ZeLFOEditor::OnRangeKnob(int32_t role)
{
    // The knob edits the target's own range parameter; its host face only has to announce it.
    auto* block = m_modulator.GetLinkParameters();
    if (block != nullptr && m_selected >= 0 && m_selected < static_cast<int32_t>(block->size()) && role >= 0 &&
        role < 3)
        (*block)[static_cast<size_t>(m_selected)].parameters[role].NotifyChange(true, false, true);
}

std::function<void(ZeControl& window)>& ZeLFOEditor::ShapeEditorShownHook() noexcept
{
    static std::function<void(ZeControl & window)> hook;
    return hook;
}

void ZeLFOEditor::OnTransformationShape()
{
    ZeParameterLink* link = m_modulator.GetLink(m_selected);
    if (link == nullptr)
        return;
    // The processing reads the shape flag at every block; a flip only has to show.
    ZeRunTransformationShapeEditor(
        this, "Modulator_TransformationShape", *link, [this] { OnShapeChanged(); },
        [this] { UpdateParameterList(false); }, ShapeEditorShownHook());
    UpdateParameterList(false);
}

void ZeLFOEditor::OnShapeChanged()
{
    ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
    if (ZeParameterLink* link = m_modulator.GetLink(m_selected))
        link->m_shapeFunction.Build(link->m_shape, false, true);
}

void ZeLFOEditor::Randomize(bool shift)
{
    if (!shift)
    {
        m_snapshot = std::make_unique<ZeXMLElement>(ZeString("LFO"));
        ZeStoreContext saving{ZeStoreContext::kSaving, m_snapshot.get()};
        m_modulator.Store(saving);
        m_snapshotValid = true;
        m_modulator.GetPresets().RunRandomizer();
    }
    else
    {
        if (!m_snapshotValid)
            return;
        m_snapshotValid = false;
        ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        ZeStoreContext loading{0, m_snapshot.get()};
        m_modulator.Store(loading);
    }
    Refresh();
}

// [SECTION] the plug-in editor's modulator menu entries ------------------------------------------------

namespace
{
std::function<void(ZeAudioPlugin&, ZeAudioPlugin::ModulationAction, int32_t, int32_t, int32_t)>& PreviousLFOAction()
{
    static std::function<void(ZeAudioPlugin&, ZeAudioPlugin::ModulationAction, int32_t, int32_t, int32_t)> previous;
    return previous;
}

void RunModulatorMenuAction(ZeAudioPlugin& plugin, ZeAudioPlugin::ModulationAction action, int32_t index, int32_t item,
                            int32_t link)
{
    ZeAudioPlugin::ZeLFO* modulator = plugin.GetModulator(item);
    switch (action)
    {
    case ZeAudioPlugin::ModulationAction::ModulatorSettings:
        if (modulator != nullptr)
            ZeLFOEditor::Open(*modulator, link);
        return;
    case ZeAudioPlugin::ModulationAction::AssignModulator:
    {
        if (modulator == nullptr)
            return;
        int32_t at = -1;
        ZeRunAsUndoStep(&plugin, [&] { at = modulator->LinkParameter(index, 0.0, 1.0); });
        // A modulator given a target goes to work.
        if (ZeModulatorBank* bank = plugin.GetModulatorBank())
            bank->SwitchModulatorOn(*modulator);
        ZeLFOEditor::Open(*modulator, at);
        return;
    }
    default: break;
    }
    // Installs in another order may chain the handlers in a ring; an action none of them takes
    // ends when it comes round to this one again.
    static thread_local bool passing = false;
    if (passing || !PreviousLFOAction())
        return;
    passing = true;
    try
    {
        PreviousLFOAction()(plugin, action, index, item, link);
    }
    catch (...)
    {
        passing = false;
        throw;
    }
    passing = false;
}
} // namespace

void ZeInstallModulatorMenuActions()
{
    using Handler = void (*)(ZeAudioPlugin&, ZeAudioPlugin::ModulationAction, int32_t, int32_t, int32_t);
    const Handler* current = ZeAudioPlugin::s_modulationMenuAction.target<Handler>();
    if (current != nullptr && *current == &RunModulatorMenuAction)
        return;
    PreviousLFOAction() = ZeAudioPlugin::s_modulationMenuAction;
    ZeAudioPlugin::s_modulationMenuAction = &RunModulatorMenuAction;
}
