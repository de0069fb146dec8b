// ZeMachineLearningWindow: the "Machine learning settings" window that configures, starts and
// stops a plug-in's parameter matcher and shows each instance's best result.
#pragma once

#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeButton;
class ZeFileStream;
class ZeListBox;
class ZeParameterMatcher;
class ZeEdit;

/// The non-modal window "MachineLearning" over a plug-in editor. It owns the matcher (made for the
/// plug-in, with the initial settings, when the window is made) and writes the search's log to
/// "ML log.txt" in the matcher's output folder. Closing the window, or destroying it, stops the
/// matcher and joins every worker first; a closed window deletes itself when the event queue runs
/// next. GUI thread; the plug-in must outlive the window.
class ZeMachineLearningWindow : public ZeControl
{
public:
    ZeMachineLearningWindow(ZeControl* parent, ZeAudioPlugin& plugin);
    ~ZeMachineLearningWindow() override;

    /// Opens the window for the plug-in over its editor, replacing the plug-in's previous one
    /// (whose search stops first). Answers the new window (owned by the window tree until it is
    /// closed, then deleted by its close).
    static ZeMachineLearningWindow* Open(ZeAudioPlugin& plugin);
    /// The open window of a plug-in, or null.
    static ZeMachineLearningWindow* Find(const ZeAudioPlugin* plugin);

    /// "Start": the paths into the matcher, the matcher started, the progress handler subscribed
    /// once to every instance, Start off and Stop on, one result button per record. An error is
    /// shown in the error box and leaves the window as it was.
    void Start();
    /// "Stop" (and the close request): Start on, Stop off, the result buttons of the records kept
    /// visible, the matcher stopped and its workers joined.
    void Stop();
    /// The handler of the matcher's progress: every record's text and iterations into its button,
    /// the best (the first of equal ones) in colour 3, the others in colour 0.
    void ShowProgress();
    /// A result button: its instance's best values applied to the plug-in.
    void ResultClicked(int32_t index);

    bool QueryClose() override;
    /// Every close notifies through here, also one that asks no question (an owner closing its
    /// windows): the search stops first, and the window is deleted once the close has run its
    /// course (an opening always makes a new window, so a closed one is never shown again).
    void PostNotify() override;

    ZeParameterMatcher& GetMatcher() noexcept { return *m_matcher; }
    ZeButton* startButton = nullptr;
    ZeButton* stopButton = nullptr;
    /// One per thread that the window offered when it opened, hidden until a search has records.
    std::vector<ZeButton*> resultButtons;
    ZeListBox* parameterList = nullptr;
    ZeEdit* dryPath = nullptr;
    ZeEdit* idealPath = nullptr;

private:
    /// The window's settings presets: the matcher's settings.
    class Presets final : public ZeStoredPresetObject
    {
    public:
        explicit Presets(ZeMachineLearningWindow& window)
            : m_window(window)
        {
        }
        void Store(ZeStoreContext& context) override;

    private:
        ZeMachineLearningWindow& m_window;
    };

    void OnProgressEvent(ZeParameterMatcher*& matcher);
    void Build();
    void BuildSettingsPanels();
    void BuildProgress(int32_t threads);
    void ShowResultButtons();
    void OpenLog();

    ZeAudioPlugin& m_plugin;
    std::unique_ptr<ZeParameterMatcher> m_matcher;
    Presets m_presetObject{*this};
    ZePresetManager m_presets;
    std::unique_ptr<ZeFileStream> m_log;
    /// The check boxes' bytes, kept equal to the settings' flags.
    uint8_t m_logScale = 1;
    uint8_t m_logDifference = 0;
    /// Posted by the first close; its handler deletes the window.
    ZeControlEvent m_deleteEvent;
    bool m_deletePosted = false;
};
