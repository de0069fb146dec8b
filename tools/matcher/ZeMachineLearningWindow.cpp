// ZeMachineLearningWindow: the window's controls, its presets, and the Start, Stop, progress and
// result handlers that keep it in step with the matcher.
#include "tools/matcher/ZeMachineLearningWindow.h"

#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/panel/ZeToggleButton.h"
#include "plugin/editors/settings/ZePluginSettingsWindow.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/bindings/ZeEditorBindings.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"
#include "tools/matcher/ZeParameterMatcher.h"

#include <algorithm>
#include <utility>

namespace
{
// Reads a literal as UTF-8, so a caption or help text with characters beyond ASCII must be stored
// in that encoding in the source.
ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

// The list of open windows by plug-in, which Find searches. The constructor adds an entry and the
// destructor takes it out, so a pointer found here belongs to a living window. It has no lock, so
// windows have to be opened, looked up and destroyed on one thread.
std::vector<std::pair<const ZeAudioPlugin*, ZeMachineLearningWindow*>>& OpenWindows()
{
    static std::vector<std::pair<const ZeAudioPlugin*, ZeMachineLearningWindow*>> windows;
    // Handed out by reference because the constructor and destructor change the list itself; a
    // copy would lose their changes.
    return windows;
}

/// The help texts of the window's controls, by caption.
struct Help
{
    // The lookup key, which has to match the caption passed to HelpFor character for character.
    const char* caption;
    const char* text;
};
// Kept as plain character pointers, so a ZeString is made just for the entry that is looked up.
// When a caption changes in Build or BuildSettingsPanels it has to change here too, otherwise its
// control ends up with an empty help text and no error.
const Help kHelp[] = {
    {"Dry input", "<name>Dry input</name> contains path to the test signal, which produced the <reference>Ideal "
                  "output</reference> when you processed it somehow."},
    {"Ideal output",
     "<name>Ideal output</name> contains path to the desired output and machine learning will try to approximate."},
    {"Analysis", "<name>Analysis panel</name> contains parameters of the actual machine learning process."},
    {"Threads",
     "<name>Threads</name> controls the number of threads running parallel. Each thread is like a separate black "
     "box looking for the best solution. When you stop the processing itself, you can click on the results each of "
     "them produced and select the one you like the most."},
    {"Attempts", "<name>Attempts</name> defines the number of blind guesses each thread performs. Each of these "
                 "attemps tries a completely random set of parameters. After this blind run is finished, each thread "
                 "starts to improve the best settings by modifying each parameter. The time you can let this running "
                 "is not limited and usually the longer the better, but at some point the threads may stop improving "
                 "and at that moment there's no point in leaving this running."},
    {"Remove beginning",
     "<name>Remove beginning</name> lets you remove an initial part of both audio files. There may be some "
     "incorrectnesses before both processors 'settle' in the beginning, this way you can remove them. You may also "
     "use to shorten the audio files, which in effect makes the learning faster, but potentially less accurate."},
    {"Ignore beginning",
     "<name>Ignore beginning</name> makes the learning ignore part of the beginning when comparing the resulting "
     "audio signals. There may be some incorrectnesses before both processors 'settle' in the beginning, this way "
     "you can remove them."},
    {"Max length", "<name>Max length</name> lets you limit the length of the audio being processed, which in effect "
                   "makes the learning faster, but potentially less accurate."},
    {"Comparison",
     "<name>Comparison panel</name> contains parameters of the comparison algorithm, which says how the 2 signals are "
     "different. If this is not set properly, you may expect bogus results or each thread just confusingly running in "
     "circles with huge difference levels leading to nonsense."},
    {"Level compensation",
     "<name>Level compensation</name> controls the learning tries ignore level of the signals. In most cases this is "
     "essential, since scientifically level may produce the biggest difference of the entire processing chain and "
     "unless you set it manually or you want to explicitly learn parameters controlling the output level, you should "
     "try some of the algorithms."},
    {"Norm", "<name>Norm</name> controls the arithmetic power used to compare numbers in the comparison algorithms. "
             "Higher norm penalizes higher differences. In other words, if individual haywire peak differences are a "
             "problem, increase the value. If you are more interested in the overall shape, lower the value."},
    {"Maximize",
     "<name>Maximize</name> processes both signals with running maximum - each sample is replaced with the maximum "
     "from itself and several preceding samples. This could make the comparison robust agains some decaying tails in "
     "the signals caused by some subfrequency filtering for example."},
    {"Threshold", "<name>Threshold</name> makes the algorithms ignore all values below this limit and consider them "
                  "0. This will make the algorithm focus on louder signals and frequencies."},
    {"Power", "<name>Power</name> is used in <reference>Peak-level log difference</reference> mode and controls yet "
              "another norm. Highly experimental."},
    {"Average / Maximum",
     "<name>Average / Maximum</name> controls whether the average difference is more important than the maximum "
     "difference or the other way around. It is not implemented for the <reference>Spectrum</reference> mode."},
    {"FFT smoothing", "<name>FFT smoothing</name> is for <reference>Spectrum</reference> mode only and controls "
                      "gaussian smoothing applied on the spectrums. This will make it ignore smaller pitch "
                      "differences."},
    {"FFT normalize min",
     "<name>FFT normalize min</name> is for <reference>Spectrum</reference> mode only and controls the threshold for "
     "normalization. The spectrum comparison needs to know the range of frequencies, which may unfortunately vary a "
     "lot. This then defines the minimum above which everything is normalized into 0..1."},
    {"FFT min frequency", "<name>FFT min frequency</name> is for <reference>Spectrum</reference> mode only and makes "
                          "it ignore all frequencies below this value."},
    {"FFT size", "<name>FFT size</name> is for <reference>Spectrum</reference> mode only and controls the FFT size. "
                 "Higher sizes provide higher spectral resolution, lower values provide time resolution."},
    {"Log-scale spectrum comparison",
     "<name>Log-scale spectrum comparison</name> is for <reference>Spectrum</reference> mode only and makes the "
     "comparison performed in logarithmic domain. That should to some extent compensate for the fact, that computers "
     "'hear' the audio differently."},
    {"Spectrum compare dB",
     "<name>Spectrum compare dB</name> is for <reference>Spectrum</reference> mode only and makes it compare the "
     "logarithms of the magnitudes instead of linear magnitudes. This way the difference may follow the natural view "
     "of \"loudness\" better."},
    {"Parameters to learn",
     "<name>Parameters to learn</name> contains the list of defined multiparameters the learning is allowed to "
     "control. The fact that MPs are used instead of say actual plugin parameters lets you also control the range of "
     "the values and you can even exploit the transformation shapes to say focus on specific values."},
};

// Walks the table from the top and returns the text of the first entry with that caption. The
// string_view makes the comparison go by characters; comparing the two pointers would depend on
// where the literals happen to lie in memory.
ZeString HelpFor(const char* caption)
{
    for (const Help& help : kHelp)
        if (std::string_view(help.caption) == caption)
            return Text(help.text);
    // An unknown caption is not an error. "Comparison mode" has no entry and takes this way out;
    // BuildSettingsPanels gives it its help afterwards.
    return ZeString();
}

/// The id of a setting: its caption without blanks and slashes.
ZeString IdFor(const char* caption)
{
    // Edited in place: "Dry input" becomes "Dryinput".
    ZeString id = Text(caption);
    id.KeepAlphanumeric();
    return id;
}

} // namespace

// Runs for both saving and loading a preset, with the context telling which. The path edits and
// the two check boxes hold copies outside the settings, so the paths are copied in before a save,
// and paths and check states are copied out after a load.
void ZeMachineLearningWindow::Presets::Store(ZeStoreContext& context)
{
    ZeMatcherSettings& settings = m_window.m_matcher->settings;
    if (context.IsSaving())
    {
        // A typed path stays in its edit until a save or a start, so without these two lines a
        // preset would store the paths of the last start or load.
        settings.pathDry = m_window.dryPath->GetText();
        settings.pathIdeal = m_window.idealPath->GetText();
    }
    // One call for both directions, so its place matters: after the edits are read when saving,
    // and before the controls are refreshed when loading.
    settings.Store(context);
    if (!context.IsSaving())
    {
        m_window.dryPath->SetText(settings.pathDry);
        m_window.idealPath->SetText(settings.pathIdeal);
        // The check boxes show these bytes and not the settings' bools. Left stale, a box would
        // show the state from before the load, and the next click would write a value based on it
        // into the settings.
        m_window.m_logScale = settings.logScaleSpectrum ? 1 : 0;
        m_window.m_logDifference = settings.logDifference ? 1 : 0;
        // The value controls are bound to the settings' own fields, so the loaded numbers are
        // already in place; this pass has the controls take them up.
        for (ZeControl* c : m_window.children)
            c->Actualise();
        m_window.Invalidate();
    }
}

// The matcher has to exist before Build runs, because the controls are bound to addresses inside
// its settings. For the same reason the matcher must not be exchanged while the window lives.
ZeMachineLearningWindow::ZeMachineLearningWindow(ZeControl* parent, ZeAudioPlugin& plugin)
    : ZeControl(ze::detail::DialogRootFor(parent), Text("MachineLearning"))
    , m_plugin(plugin)
    , m_matcher(std::make_unique<ZeParameterMatcher>(plugin))
{
    Build();
    // Registered after Build: if Build throws, the destructor does not run, and an entry made
    // earlier would stay in the list pointing at a window that was never finished.
    OpenWindows().emplace_back(&plugin, this);
    // The other half of PostNotify, which posts this event; the window is deleted when the event
    // is delivered, outside the handler that closed it.
    m_deleteEvent.AddHandler(this, [this](ZeControlEventArgs&) { delete this; });
}

ZeMachineLearningWindow::~ZeMachineLearningWindow()
{
    // The workers drive the plug-in and post to this window: they end before it goes.
    m_matcher->Stop();
    auto& windows = OpenWindows();
    // Matched by window and not by plug-in, so the entry removed is the one this object added.
    windows.erase(std::remove_if(windows.begin(), windows.end(), [this](const auto& w) { return w.second == this; }),
                  windows.end());
}

// Goes by the plug-in's address and returns null when no window is open for it; it does not create
// one. The result is valid until that window closes, since a window deletes itself.
ZeMachineLearningWindow* ZeMachineLearningWindow::Find(const ZeAudioPlugin* plugin)
{
    for (const auto& [owner, window] : OpenWindows())
        if (owner == plugin)
            return window;
    return nullptr;
}

// Keeps one window per plug-in by replacing the previous one, so a pointer from an earlier call
// dangles after this. The new window deletes itself once it has closed, so the caller must not
// delete it after that or hold on to the pointer.
ZeMachineLearningWindow* ZeMachineLearningWindow::Open(ZeAudioPlugin& plugin)
{
    // Deleted directly, not posted, so the old search is stopped and the old entry is gone before
    // the new window and its matcher are made. Find has returned by then, so the erase in the
    // destructor does not disturb its loop.
    if (ZeMachineLearningWindow* previous = Find(&plugin))
        delete previous;
    // An editor without a window of its own is represented by its container.
    ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow() != nullptr
                            ? ZeAudioPluginEditor::Of(plugin).GetEditorWindow()
                            : ZeAudioPluginEditor::Of(plugin).GetEditorContainer();
    auto* window = new ZeMachineLearningWindow(editor, plugin);
    window->ShowWindow();
    return window;
}

// Creates the controls in one pass and fills them from the matcher's settings and the plug-in's
// multiparameters. Later changes travel back through bindings and handlers, except for the two
// paths, which are read when a search starts or a preset is saved.
void ZeMachineLearningWindow::Build()
{
    ZeControl* editor = ZeAudioPluginEditor::Of(m_plugin).GetEditorWindow() != nullptr
                            ? ZeAudioPluginEditor::Of(m_plugin).GetEditorWindow()
                            : ZeAudioPluginEditor::Of(m_plugin).GetEditorContainer();
    ZeMakePluginWindow(*this, editor, Text("Machine learning settings"));
    flags.saveSubControlState = false;
    m_presets.Setup(&m_presetObject, Text("MachineLearningSettings"), this, ZeString());
    ZePresetBar::CreateControls(m_presets, this, 1, false);
    SetHelp(ZeFrameworkGlobals::Get().GetText(Text("F_MachineLearning")));

    struct PathSpec
    {
        const char* id;
        const char* caption;
        const char* prompt;
        // Address of the window member that receives the new edit, so one loop can build both
        // rows. dryPath and idealPath can be used once the loop has passed their row.
        ZeEdit** edit;
    } paths[] = {{"PathDry", "Dry input", "Select file to process", &dryPath},
                 {"PathIdeal", "Ideal output", "Select the desired output", &idealPath}};
    for (const PathSpec& spec : paths)
    {
        auto* row = new ZeSideLayout(this, 2);
        auto* edit = new ZeEdit(this, Text(spec.id), ZeString(), false);
        edit->SetHelp(HelpFor(spec.caption));
        edit->minimalClientSize.width = 360;
        auto* label = new ZeStatic(this, IdFor(spec.caption), ZeContentPtr(Text(spec.caption), 24));
        row->AddControl(label);
        row->AddControl(edit);
        auto* browse = new ZeButton(this, Text("Browse"), ZeContentPtr(Text("..."), 24));
        // Copied out of the row description because the click comes long after the local array is
        // gone. The pointer itself stays good, as it aims at a string literal.
        const char* prompt = spec.prompt;
        browse->clickEvent.AddHandler(
            this,
            [edit, prompt](ZeControlEventArgs&)
            {
                // Starts from the path in the edit, and the edit is changed only when the selector
                // answers true, so a cancelled selection leaves the text as it was.
                ZeString path = edit->GetText();
                if (ZeSelectFile(edit, Text("MachineLearning"), false, Text(prompt),
                                 &ZeFileTypeFilterList::AudioFiles(), ZeString(), path))
                    edit->SetText(path);
            });
        row->AddControl(browse);
        *spec.edit = edit;
    }
    dryPath->SetText(m_matcher->settings.pathDry);
    idealPath->SetText(m_matcher->settings.pathIdeal);
    BuildSettingsPanels();

    parameterList = new ZeListBox(this, Text("Parameters"));
    parameterList->SetCaption(Text("Parameters to learn"), 2);
    parameterList->SetHelp(HelpFor("Parameters to learn"));
    parameterList->itemOptions |= ZeItemControl::kItemChecks;
    parameterList->minimalClientSize.width = 220;
    // Row i stands for multiparameter i. The check handler below relies on this, so rows must not
    // be skipped, sorted or inserted here.
    for (int32_t i = 0; i < m_plugin.GetMultiParameterCount(); ++i)
    {
        ZeMultiParameter* multi = ZePluginModulation(m_plugin).GetMultiParameter(i);
        ZeListBoxItem* item = parameterList->AddText(ZeAudioPluginBase::JoinGroupText(multi->Group, multi->Name));
        item->check = multi->MachineLearningEnable ? 1 : 0;
        // The OR sets the top byte and leaves the colour bytes alone: 0x00336699 becomes
        // 0xFF336699.
        item->content.Edit().textColor = ZeColor::FromUInt32(multi->GUIColor | 0xFF000000u);
        item->content.Edit().textColorIndex = -1;
    }
    parameterList->CheckChangedEvent.AddHandler(
        this,
        [this](ZeControlEventArgs&)
        {
            // Any change of a check writes the state of the whole list back, straight into the
            // plug-in's multiparameters. The loop stops at the shorter of the two counts, as the
            // plug-in may have more or fewer multiparameters now than when the rows were made.
            for (int32_t i = 0; i < m_plugin.GetMultiParameterCount() && i < parameterList->GetItems().GetCount(); ++i)
                ZePluginModulation(m_plugin).GetMultiParameter(i)->MachineLearningEnable =
                    parameterList->GetItems().GetItem(i)->GetCheck() != 0;
        });
    SetOverlayControl(parameterList);

    auto* buttons = new ZeSideLayout(this, 3);
    auto* ok = new ZeButton(this, Text("Ok"), ZeContentPtr(Text("Ok"), 24));
    ok->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { CloseWindow(); });
    startButton = new ZeButton(this, Text("Start"), ZeContentPtr(Text("Start"), 24));
    startButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Start(); });
    stopButton = new ZeButton(this, Text("Stop"), ZeContentPtr(Text("Stop"), 24));
    stopButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Stop(); });
    // No search is running yet. From here on Start and Stop swap the enabled state of the two
    // buttons.
    stopButton->SetEnabled(false);
    for (ZeButton* button : {ok, startButton, stopButton})
        buttons->AddControl(button);

    // A row for every thread count the window offers: the count may change before a start, and
    // the rows show as their results come.
    BuildProgress(ZeMatcherSettings::MostThreads());
    OpenLog();
}

// Builds the two panels of settings. Their controls work on the matcher's settings by address, so
// an edit takes effect in the settings at once and needs no apply step.
void ZeMachineLearningWindow::BuildSettingsPanels()
{
    ZeMatcherSettings& s = m_matcher->settings;
    auto* side = new ZeSideLayout(this, 2);
    auto* analysis = ZePanel::ZePanel_Caption(this, Text("Analysis"), Text("Analysis"), 2);
    analysis->SetHelp(HelpFor("Analysis"));
    new ZeLayoutGrid(analysis, 2);
    auto* comparison = ZePanel::ZePanel_Caption(this, Text("Comparison"), Text("Comparison"), 2);
    comparison->SetHelp(HelpFor("Comparison"));
    new ZeLayoutGrid(comparison, 2);
    side->AddControl(analysis);
    side->AddControl(comparison);

    // Makes one labelled value control. The caption serves as label and as help key, while the id
    // names the control and may differ from it: "Attempts" has the id "AttemptsToConvergence".
    const auto value = [](ZeControl* panel, const char* caption, const char* id, ZeValueBinding* binding)
    {
        auto* button = new ZeValueButton(panel, Text(id), binding, true);
        button->SetHelp(HelpFor(caption));
        ZeControlBuilder::AddWithLabel(panel, ZeContentPtr(Text(caption), 24), button);
        return button;
    };
    // The upper limit is the same MostThreads that Build passes to BuildProgress, so a thread
    // count chosen here cannot exceed the number of result buttons. Change both together.
    value(analysis, "Threads", "Threads",
          new ZeValueBindingInt(ZeValueRef<int32_t>(&s.threads), 1, ZeMatcherSettings::MostThreads(),
                                ZeMatcherSettings::DefaultThreadCount()));
    value(analysis, "Attempts", "AttemptsToConvergence",
          new ZeValueBinding_IntRangeQuadratic(ZeValueRef<int32_t>(&s.attemptsToConvergence), 0, 1000000, 10000));
    value(analysis, "Remove beginning", "RemoveBeginning",
          new ZeValueBinding_Seconds(ZeValueRef<double>(&s.removeBeginning), 0.0, 60.0));
    value(analysis, "Ignore beginning", "IgnoreBeginning",
          new ZeValueBinding_Seconds(ZeValueRef<double>(&s.ignoreBeginning), 0.0, 60.0));
    value(analysis, "Max length", "MaxLength",
          new ZeValueBinding_Seconds(ZeValueRef<double>(&s.maxLength), 0.0, 300.0));

    // The choices read and show their names (a layout's "default" is a name as well).
    const auto choice = [this, comparison](const char* caption, const char* id, ZeValueBinding* binding)
    {
        auto* switcher = new ZeSwitcher(comparison, Text(id), binding, true, true);
        switcher->SetHelp(HelpFor(caption));
        ZeControlBuilder::AddWithLabel(comparison, ZeContentPtr(Text(caption), 24), switcher);
        return switcher;
    };
    choice("Level compensation", "LevelCompensation",
           new ZeValueBinding_LevelCompensation(ZeValueRef<int32_t>(&s.levelCompensation)));
    ZeSwitcher* mode = choice("Comparison mode", "ComparisonMode",
                              new ZeValueBinding_ComparisonMode(ZeValueRef<int32_t>(&s.comparisonMode)));
    // Replaces the empty help that choice has just set, because this caption is missing from the
    // help table.
    mode->SetHelp(ZeFrameworkGlobals::Get().GetText(Text("F_MachineLearning_ComparisonMode")));
    value(comparison, "Norm", "Norm", new ZeValueBinding_DoubleQuadratic(ZeValueRef<double>(&s.norm), 1.0, 20.0, 2.0));
    value(comparison, "Maximize", "Maximize",
          new ZeValueBinding_MillisecondsQuadratic(ZeValueRef<double>(&s.maximize), 0.0, 1.0));
    value(comparison, "Threshold", "Threshold",
          new ZeValueBinding_Decibels(ZeValueRef<double>(&s.threshold), -120.0, 0.0));
    value(comparison, "Power", "Power",
          new ZeValueBinding_DoubleQuadratic(ZeValueRef<double>(&s.power), 0.1, 10.0, 1.0));
    value(comparison, "Average / Maximum", "AverageVsMaximum",
          new ZeValueBinding_Percent(ZeValueRef<double>(&s.averageVsMaximum), 0.0, 1.0));
    value(comparison, "FFT smoothing", "FFTSmoothing",
          new ZeValueBinding_DoubleQuadratic(ZeValueRef<double>(&s.fftSmoothing), 0.0, 1.0, 0.1));
    value(comparison, "FFT normalize min", "FFTNormalizeMin",
          new ZeValueBinding_Decibels(ZeValueRef<double>(&s.fftNormalizeMin), -200.0, 0.0));
    value(comparison, "FFT min frequency", "FFTMinFrequency",
          new ZeValueBindingFrequencyLog(ZeValueRef<double>(&s.fftMinFrequency), 20.0, 20000.0));
    value(comparison, "FFT size", "FFTSize", new ZeValueBinding_PowerOfTwo(ZeValueRef<int32_t>(&s.fftSize), 1, 16, 12));

    // A check box works on a byte while the setting is a bool, so each of the two options has a
    // byte beside it. Set before the boxes are created, so that they start in the right state.
    m_logScale = s.logScaleSpectrum ? 1 : 0;
    m_logDifference = s.logDifference ? 1 : 0;
    struct Box
    {
        const char* id;
        const char* caption;
        // The window's byte the box shows and changes, followed by the setting that has to agree
        // with it.
        uint8_t* state;
        bool* target;
    } boxes[] = {{"LogScaleSpectrum", "Log-scale spectrum comparison", &m_logScale, &s.logScaleSpectrum},
                 {"LogDifference", "Spectrum compare dB", &m_logDifference, &s.logDifference}};
    for (const Box& b : boxes)
    {
        auto* box = new ZeCheckBox(comparison, Text(b.id), ZeContentPtr(Text(b.caption), 0),
                                   ZeCheckStateReference::Outside(b.state));
        box->SetHelp(HelpFor(b.caption));
        (new ZeSideLayout(comparison, 2))->AddControl(box);
        // Copied from the local array, which is gone when the event fires. What they point at, the
        // window's bytes and the matcher's settings, is still there.
        uint8_t* state = b.state;
        bool* target = b.target;
        // Carries the change from box to setting only; the way back, after a preset load, is in
        // Presets::Store.
        box->ChangeEvent.AddHandler(this, [state, target](ZeControlEventArgs&) { *target = *state != 0; });
    }
}

// Makes the result buttons up front, hidden, and at least one even for a count of zero or less.
// ShowResultButtons later reveals as many as there are results.
void ZeMachineLearningWindow::BuildProgress(int32_t threads)
{
    auto* progress = ZePanel::ZePanel_Caption(this, Text("Progress"), Text("Progress"), 2);
    (new ZeSideLayout(this, 3))->AddControl(progress);
    new ZeLayoutGrid(progress, 4);
    for (int32_t i = 0; i < std::max(1, threads); ++i)
    {
        auto* button = new ZeToggleButton(progress, ZeString::FromInteger(i), ZeContentPtr(ZeString(), 8));
        button->SetVisible(false);
        // People count from one, the code from zero: the button labelled 1 has index 0 and passes
        // 0 to ResultClicked.
        auto* number = new ZeStatic(button, Text("Thread"), ZeContentPtr(ZeString::FromInteger(i + 1), 0));
        number->SetFont(5);
        button->clickEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { ResultClicked(i); });
        ZeLayout::GetLastLayout(progress)->AddControl(button);
        // A button's position in this vector is the index of its result in the matcher;
        // ShowResultButtons and ShowProgress depend on that.
        resultButtons.push_back(button);
    }
}

namespace
{
/// The log file of a search: the workers that find results write to it from their own threads, one
/// write at a time under the stream's own lock. Closed (and its lock released) when it goes.
class ZeLockedFileStream final : public ZeFileStream
{
public:
    using ZeFileStream::ZeFileStream;

    /// Appends the text and flushes it to the file, under the lock.
    void WriteLocked(const ZeString& text)
    {
        // Held across both the write and the flush, so lines from two workers cannot mix and a
        // finished entry is handed to the file before the next one begins.
        ZeLockGuard guard(m_lock, true, 1);
        WriteText(text);
        Flush();
    }

private:
    // Destroyed before the base stream is, so no worker may still be writing when the object goes.
    ZeCriticalSectionLock m_lock;
};
} // namespace

// Opens the search's log file and hooks it to the matcher's log. The file is optional: a folder or
// file that cannot be created ends in the handler below, and the window works on without it.
void ZeMachineLearningWindow::OpenLog()
{
    try
    {
        const ZeString folder = ZeParameterMatcher::GetOutputFolder();
        ZeFile::CreatePath(folder);
        auto stream = std::make_unique<ZeLockedFileStream>(ZeFile::CombinePath(folder, Text("ML log.txt")),
                                                           ZeFileStream::kWrite | ZeFileStream::kCreate);
        // Taken before the move, after which stream is empty. The callback keeps this bare
        // pointer, so m_log has to hold the stream for as long as a worker may log; the window's
        // destructor stops the matcher before any member is destroyed.
        ZeLockedFileStream* log = stream.get();
        m_log = std::move(stream);
        // Written by the worker that found a result.
        m_matcher->GetLog()->changed = [log](const ZeString& lines) { log->WriteLocked(lines); };
    }
    catch (const ZeException&)
    {
        // Without the file the log stays in the window's memory.
        m_log.reset();
    }
}

// Shows the buttons whose index lies below the matcher's result count and hides the rest: with 3
// results, buttons 0 to 2 are visible.
void ZeMachineLearningWindow::ShowResultButtons()
{
    for (size_t i = 0; i < resultButtons.size(); ++i)
        resultButtons[i]->SetVisible(static_cast<int32_t>(i) < m_matcher->GetResultCount());
}

// Hands the paths to the matcher, starts it, and then connects the progress handlers. The buttons
// are switched last, so when the matcher refuses to start, for example over an input it cannot
// use, the user sees the message and Start is still enabled for another try.
void ZeMachineLearningWindow::Start()
{
    try
    {
        m_matcher->settings.pathDry = dryPath->GetText();
        m_matcher->settings.pathIdeal = idealPath->GetText();
        m_matcher->Start();
        // The matcher stays the same from one start to the next, so the handler is added as a
        // unique one; otherwise each restart would make a progress event refresh the window once
        // more.
        m_matcher->ProgressEvent.AddHandlerUnique(this, &ZeMachineLearningWindow::OnProgressEvent);
        // The clones report their progress through events of their own, and the list is read after
        // the start so that it holds the clones of this search.
        for (ZeParameterMatcher* clone : m_matcher->GetCloneMatchers())
            clone->ProgressEvent.AddHandlerUnique(this, &ZeMachineLearningWindow::OnProgressEvent);
        startButton->SetEnabled(false);
        stopButton->SetEnabled(true);
        ShowResultButtons();
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(this, ZeContentPtr(failure.GetMessage(), 0), ZeString());
    }
    RequestRepaint();
}

// Which matcher reported does not matter, since ShowProgress goes through the results of them all.
void ZeMachineLearningWindow::OnProgressEvent(ZeParameterMatcher*&)
{
    ShowProgress();
}

// Serves the Stop button as well as QueryClose and PostNotify, so it can run several times for one
// closing and also when no search was started. Keep it repeatable.
void ZeMachineLearningWindow::Stop()
{
    startButton->SetEnabled(true);
    stopButton->SetEnabled(false);
    ShowResultButtons();
    m_matcher->Stop();
    RequestRepaint();
}

// Collects the results, finds the one with the smallest difference and rewrites the buttons'
// texts. The records are shared with the workers, so each is read under its own lock.
void ZeMachineLearningWindow::ShowProgress()
{
    try
    {
        m_matcher->GatherResults();
        const int32_t n = m_matcher->GetResultCount();
        // Starts with result 0 as the best. With no results both loops are skipped, so the index
        // is not used.
        int32_t best = 0;
        for (int32_t i = 1; i < n; ++i)
        {
            // best is always below i, so the two guards never take the same record, and the higher
            // index is locked first. Code that holds two result locks at once must keep this
            // order, or it could deadlock with this loop.
            ZeLockGuard a(m_matcher->GetResult(i).lock, true, 1);
            ZeLockGuard b(m_matcher->GetResult(best).lock, true, 1);
            // Strictly smaller, so a tie keeps the lower index: differences of 0.4, 0.2 and 0.2
            // make index 1 the best.
            if (m_matcher->GetResult(i).bestDifference < m_matcher->GetResult(best).bestDifference)
                best = i;
        }
        // Limited by the buttons as well, in case the matcher has more results than there are
        // buttons.
        for (int32_t i = 0; i < n && i < static_cast<int32_t>(resultButtons.size()); ++i)
        {
            ZeMachineLearningResult& record = m_matcher->GetResult(i);
            // Keeps the text and the iteration count of one record together while the caption is
            // put together from them.
            ZeLockGuard guard(record.lock, true, 1);
            ZeContentPtr content(
                ZeFormatter(Text("{0}\n{1} iterations")).AddString(record.text).AddInteger(record.iterations).GetText(),
                8);
            // The best result stands out by its text colour (a button keeps its contents' alignment
            // for itself).
            ZeContent& look = content.Edit();
            look.textColorIndex = i == best ? 3 : 0;
            // The complement of the flag is computed as an int; the cast brings it back to 16 bits
            // before it masks the flags.
            look.flags &= static_cast<uint16_t>(~ZeContent::kOwnerDrawOwned);
            resultButtons[static_cast<size_t>(i)]->SetContent(content);
        }
        Invalidate();
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(this, ZeContentPtr(failure.GetMessage(), 0), ZeString());
    }
}

// Brings a thread's best settings back into the plug-in when its button is clicked. The index must
// be below the matcher's result count; a click meets this because buttons without a result are
// hidden.
void ZeMachineLearningWindow::ResultClicked(int32_t index)
{
    // The first instance's worker moves the same multiparameters between its iterations, each of
    // which it runs under the plug-in's two locks.
    ZeLockGuard locked(m_plugin.GetPluginLock(), true, 1);
    // Taken after the plug-in lock; code that needs both has to take them in the same order. Both
    // are held to the end, so the worker cannot move a value between the restore and the apply.
    ZeLockGuard processing(m_plugin.GetProcessLock(), true, 1);
    // Has to come before the loop, which then applies the restored values. Multiparameters not
    // ticked for learning are left alone.
    m_matcher->RestoreBest(index);
    for (int32_t i = 0; i < m_plugin.GetMultiParameterCount(); ++i)
        if (ZeMultiParameter* multi = ZePluginModulation(m_plugin).GetMultiParameter(i); multi->MachineLearningEnable)
            multi->ApplyValue(true, false);
}

// Stops the search before asking the base class, so a close that the base refuses still leaves the
// search stopped, with Start enabled again.
bool ZeMachineLearningWindow::QueryClose()
{
    Stop();
    return ZeControl::QueryClose();
}

void ZeMachineLearningWindow::PostNotify()
{
    // Repeated here so that the search also ends when the window goes without QueryClose having
    // been asked.
    Stop();
    ZeControl::PostNotify();
    // Deleted here, the window would go under the handler that closed it (its "Ok" button).
    if (m_deletePosted)
        return;
    // Set before posting, so a second notification returns above. Two posted events would have the
    // second one reach a window that is already deleted.
    m_deletePosted = true;
    // Delivered to the handler set in the constructor, which deletes the window.
    m_deleteEvent.Post(ZeControlEventArgs{0, this, {}});
}
