// ZePluginSettingsWindow: the plug-in's "Settings" window with the GUI & Style panel, the instance,
// interpolation and sampler panels and the global settings panels.
#pragma once

#include "controls/ZeCheckBox.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>

class ZeAudioPlugin;
class ZeButton;
class ZeLineLayout;
class ZePanel;
class ZeStatic;
class ZeWindowsModule;

/// Makes the control (constructed under the dialog root of parent) a top-level window over parent's
/// window with the caption, its module taken from parent, above a "Close" button row.
void ZeMakePluginWindow(ZeControl& window, ZeControl* parent, const ZeString& caption);

/// The help text that opens with "<name>" name "</name>" in the settings window; empty when none.
ZeString ZePluginSettingsHelp(const char* name);

/// The settings window's frame: a top-level window "PluginSettings" captioned "Settings" over the
/// plug-in's editor, two columns ("Left", "Right"), the GUI & Style panel in the left column and
/// the global settings panels in the right one, above a "Close" button (modal result 1). Its check
/// boxes and value controls bind straight to the process-wide settings, so a change is in effect at
/// once; the change handlers write the settings file back.
///
/// The plug-in is not owned and must outlive the window. The style window it opens is owned by it.
/// GUI thread; failures of the style and file actions are shown in error boxes where the handlers
/// catch them.
class ZePluginSettingsWindowBase : public ZeControl
{
public:
    ZePluginSettingsWindowBase(ZeControl* parent, ZeAudioPlugin* plugin);
    ~ZePluginSettingsWindowBase() override;

    /// The style window ended (its modal result tells Ok from Cancel).
    virtual void OnStyleWindowClosed(ZeControl* window) = 0;
    /// Re-creates and re-applies the module's style after its configuration file changed.
    virtual void ApplyStyleChoice() = 0;
    /// "Default style": with Ctrl (after a question) every product's style files go; the window ends
    /// with modal result 3 so that the opener rebuilds the editor.
    virtual void RevertToDefaultStyle();

    void OnStyleButton();
    /// Writes a random style, colour scheme and default colours as "RandomStyle" into this
    /// software's own "StyleSettingsV13.cfg", then applies it.
    void OnStyleRandomize();
    void OnSelectStyleAsDefault();
    /// Saves "GPU.xml".
    void OnGlobalSettingChanged();
    /// Saves "GPU.xml" and repaints every window.
    void OnColorizationChanged();
    /// "Please restart the host for this option to take effect." over the control's window.
    void ShowRestartNotice(ZeControl* control);

    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }
    ZeControl* GetStyleWindow() const noexcept { return m_styleWindow.get(); }
    ZePanel* GetLeftColumn() const noexcept { return m_left; }
    ZePanel* GetRightColumn() const noexcept { return m_right; }
    ZeControl* GetStylePanel() const noexcept { return m_stylePanel; }
    ZePanel* GetPluginSettingsPanel() const noexcept { return m_pluginSettings; }
    ZePanel* GetSystemSettingsPanel() const noexcept { return m_systemSettings; }
    ZePanel* GetAdvancedSettingsPanel() const noexcept { return m_advancedSettings; }
    ZePanel* GetCompatibilitySettingsPanel() const noexcept { return m_compatibilitySettings; }

    /// A check box row (a top side layout of its own) in the panel, bound to the byte; the help is
    /// the text of the name (or the built-in text of a key starting "F_").
    ZeCheckBox* AddCheckRow(ZeControl* panel, const char* id, const char* caption, uint8_t* byte, const char* help);
    /// A captioned panel of the window (caption type 2, no vertical layout ratio, placement 4) at the
    /// end of the column.
    ZePanel* AddSettingsPanel(ZePanel* column, const char* id, const char* caption, const char* help);
    /// A button row in the panel; the buttons after the first go into the same row.
    ZeButton* AddButton(ZeControl* panel, ZeControl* rowOf, const char* caption, int32_t minimalHeight,
                        const char* help);
    /// The GUI module whose style the window changes (null when none).
    ZeWindowsModule* GetStyleModule() const;

protected:
    /// The editor window's size told to the host.
    void ResizeHostEditor();

    ZeAudioPlugin* m_plugin;
    ZePanel* m_left = nullptr;
    ZePanel* m_right = nullptr;
    ZeControl* m_stylePanel = nullptr;
    ZePanel* m_pluginSettings = nullptr;
    ZePanel* m_systemSettings = nullptr;
    ZePanel* m_advancedSettings = nullptr;
    ZePanel* m_compatibilitySettings = nullptr;
    ZeLineLayout* m_leftLayout = nullptr;
    ZeLineLayout* m_rightLayout = nullptr;
    std::unique_ptr<ZeControl> m_styleWindow;
};

/// The settings window of every plug-in: the frame's panels plus the plug-in configuration rows of
/// the GUI & Style panel, the cache clearing, the "Plugin settings", "Smart interpolation" and
/// "Sampler" panels and the plug-in's rows of the global panels. GUI thread.
class ZePluginSettingsWindow : public ZePluginSettingsWindowBase
{
public:
    /// The block sizes of the five smart-interpolation options, largest first.
    static constexpr int32_t kInterpolationSizes[5] = {2048, 256, 32, 8, 1};

    ZePluginSettingsWindow(ZeControl* parent, ZeAudioPlugin* plugin);
    ~ZePluginSettingsWindow() override;

    void OnStyleWindowClosed(ZeControl* window) override;
    void ApplyStyleChoice() override;
    void RevertToDefaultStyle() override;

    /// Saves the shared plug-in configuration.
    void OnPluginConfigurationChanged();
    /// Asks, then deletes every "winstate" file below the user data folder.
    void ClearWindowSettingsCache();
    void OnSampleAccurateEventsChanged();
    void OnInterpolationNormal();
    void OnInterpolationRendering();
    void OnPlatformReportChanged();
    void OnSampleRootChanged();
    void OnLoadingThreadsChanged();
    void OnSetDefaultSettings();
    void OnResetDefaultSettings();
    void OnBenchmark();
    void OnSystemInfo();
    /// The STML text "System info" shows: the build, the machine and each instruction set the
    /// processor offers (green) or lacks (red).
    static ZeString GetSystemInfoText();

    ZeCheckBox* GetSampleAccurateBox() const noexcept { return m_sampleAccurate; }
    ZeCheckBox* GetPlatformReportBox() const noexcept { return m_platformReport; }
    ZeRadioGroup& GetInterpolationGroup(int32_t column) noexcept { return m_interpolation[column & 1]; }
    ZePanel* GetSamplerPanel() const noexcept { return m_sampler; }

private:
    void BuildPluginPanel();
    void BuildInterpolationPanel();
    void BuildSamplerPanel();
    void AddGlobalRows();

    ZeCheckBox* m_sampleAccurate = nullptr;
    ZeCheckBox* m_hqSinc = nullptr;
    ZeCheckBox* m_synchronizePhase = nullptr;
    ZeCheckBox* m_platformReport = nullptr;
    ZeRadioGroup m_interpolation[2];
    ZeControl* m_sampleRootPath = nullptr;
    ZePanel* m_sampler = nullptr;
    uint8_t m_sampleAccurateValue = 0;
    uint8_t m_platformReportValue = 0;
    uint8_t m_customGUIValue = 0;
};
