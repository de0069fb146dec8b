// ZeAudioPlugin's channel-mode and oversampling caption buttons, the channel-mode menu with its
// rows per channel range, and the global surround and ambisonics switches.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/ZeButton.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/channels/ZeChannelModes.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Keeps the channel-mode and oversampling buttons in step with the plug-in and carries a click
// through to a settings window or a new channel mode. A click on the channel-mode button builds a
// list of entries, shows it as a menu and hands the picked number to OnChannelModeMenu, so
// BuildChannelModeMenu and that method must agree on the numbers: 10 to 13 for settings and global
// switches, 100 plus the mode for a mode. Each caption can appear on a toolbar button and on a
// caption button, either of which may be absent, and the refresh methods serve both. The static
// hooks here, when set, replace the built-in settings windows.
std::function<void(ZeAudioPlugin& plugin)> ZeAudioPluginEditor::s_showOversamplingSettings;
// The second argument is the menu value of the picked settings row, 10 for surround or 12 for
// ambisonics.
std::function<void(ZeAudioPlugin& plugin, int32_t which)> ZeAudioPluginEditor::s_showSurroundSettings;

namespace
{
constexpr uint8_t kCaptionOption = 24;
constexpr int32_t kMinimalButtonWidth = 32;

/// The standard icon of a name, 0 for a name that has none.
int32_t IconNamed(const char* name)
{
    // The match is exact and case-sensitive. Since 0 is also the index of the first icon, a caller
    // cannot tell an unknown name from that icon.
    for (int32_t i = 0; i < kZeStandardIconCount; ++i)
        if (std::strcmp(ZeStandardIconNames[i], name) == 0)
            return i;
    return 0;
}

ZeAudioPlugin::MenuEntry Entry(const char* caption, const char* help, const char* icon, int32_t value)
{
    ZeAudioPlugin::MenuEntry entry;
    entry.caption = ZeString::FromLatin1(caption);
    entry.help = ZeString::FromLatin1(help);
    entry.icon = IconNamed(icon);
    entry.value = value;
    return entry;
}

ZeAudioPlugin::MenuEntry Separator()
{
    // An entry with no field filled in stands for the dividing line.
    return ZeAudioPlugin::MenuEntry{};
}

// This and the three texts below hold markup, so OnChannelModeMenu sets them with SetSTMLText
// rather than as plain text.
constexpr char kSurroundOn[] =
    "<b>Surround support has just been activated.</b><p><p>Please restart your host. It may also be necessary to let "
    "it rescan your plugins. From now on the plugins will provide at most 8 inputs and 8 outputs if available. If the "
    "plugin or host starts malfunctioning, it is possible that your host is not capable of correct surround "
    "processing and you may need to disable the surround option.";
constexpr char kSurroundOff[] =
    "<b>Surround support has just been deactivated.</b><p><p>Please restart your host. It may also be necessary to let "
    "it rescan your plugins. From now on the plugins will provide at most 2 inputs, 2 side-chain inputs (if "
    "available) and 2 outputs.";
constexpr char kAmbisonicsOn[] =
    "<b>Ambisonics support has just been activated.</b><p><p>Please restart your host. It may also be necessary to "
    "let it rescan your plugins. From now on the plugins will provide at most 64 inputs and 64 outputs if available. "
    "If the plugin or host starts malfunctioning, it is possible that your host is not capable of correct ambisonics "
    "processing and you may need to disable the ambisonics option.";
constexpr char kAmbisonicsOff[] =
    "<b>Ambisonics support has just been deactivated.</b><p><p>Please restart your host. It may also be necessary to "
    "let it rescan your plugins. From now on the plugins will provide at most 2/8 inputs, 2/8 side-chain inputs (if "
    "available) and 2/8 outputs.";

/// A caption button with an empty text, its help from the key, at least 32 wide.
ZeCaptionButton* ToolButton(const char* id, const char* helpKey)
{
    auto* button =
        new ZeCaptionButton(ZeString::FromLatin1(id), ZeContentPtr(ZeString(), kCaptionOption), false, ZeBoolBinding());
    button->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString::FromLatin1(helpKey)));
    button->layoutRatioX = 0;
    // There is no upper limit on the width because the real caption is filled in later and its
    // length varies with the chosen mode or factor.
    button->maxWidth = INT_MAX;
    return button;
}
} // namespace

// [SECTION] buttons ---------------------------------------------------------------------------------------

ZeCaptionButton* ZeAudioPluginEditor::CreateChannelModeButton(ZeControl* window)
{
    // A null result means the option hides the button; m_channelModeButton is then left as it was.
    if (!m_plugin.GetEditorOptions().showChannelModeButton)
        return nullptr;
    ZeCaptionButton* button = ToolButton("ChannelMode", "F_ChannelMode");
    button->minimalWidth = 32;
    button->ClickEvent.AddHandler(this,
                                  [this](ZeControlEventArgs&) { RunEditorAction([this] { ShowChannelModeMenu(); }); });
    window->AddCaptionButton(button);
    // The member must be set before the refresh below, which returns early on a null button and
    // would leave the caption empty.
    m_channelModeButton = button;
    ActualiseChannelModeButton();
    return button;
}

ZeCaptionButton* ZeAudioPluginEditor::CreateOversamplingButton(ZeControl* window)
{
    ZeCaptionButton* button = ToolButton("Oversampling", "F_Oversampling");
    button->minimalWidth = 32;
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                  { RunEditorAction([this] { ShowOversamplingSettings(); }); });
    window->AddCaptionButton(button);
    m_oversamplingButton = button;
    // The button follows later changes from here on; the call after it fills in the present value,
    // which no change event would deliver.
    FollowOversamplingChoices();
    ActualiseOversamplingButton();
    return button;
}

// Hooks one refresh to all three oversampling parameters, although the caption is read from the
// normal one alone. The casts give the braced list a single element type, which the loop needs to
// deduce it.
void ZeAudioPluginEditor::FollowOversamplingChoices()
{
    // A change of the choices (the settings window, a load, the automatic first set-up) reaches
    // the buttons at the next frame tick, on the GUI thread.
    for (ZeParameter* choice : {static_cast<ZeParameter*>(&m_plugin.GetOversamplingNormalParameter()),
                                static_cast<ZeParameter*>(&m_plugin.GetOversamplingOfflineParameter()),
                                static_cast<ZeParameter*>(&m_plugin.GetHQOversamplingParameter())})
        choice->OnChange.AddHandlerUnique(this, [this](ZeParameterEventArgs&) { ActualiseOversamplingButton(); });
}

void ZeAudioPluginEditor::ActualiseChannelModeButton()
{
    if (m_toolbarChannelMode != nullptr)
    {
        // The toolbar's button changes (and the editor repaints) only when its text differs.
        const ZeString caption = m_plugin.GetChannelModeCaption();
        // The comparison ignores case, so a caption that differs only in case leaves the toolbar
        // button as it is.
        if (!m_toolbarChannelMode->GetContentHandle()->GetText().EqualsNoCase(caption))
        {
            m_toolbarChannelMode->SetContent(ZeContentPtr(caption, kCaptionOption));
            RepaintEditor();
        }
    }
    // The toolbar button is handled before this test, so an editor without the caption button
    // still gets its toolbar refreshed.
    if (m_channelModeButton == nullptr)
        return;
    m_channelModeButton->content = ZeContentPtr(m_plugin.GetChannelModeCaption(), kCaptionOption);
    m_channelModeButton->InvalidateOwner();
    RepaintEditor();
}

void ZeAudioPluginEditor::ActualiseOversamplingButton()
{
    // Clamping keeps the table lookup between entries 0 and 14: an index of -1 shows entry 0 and
    // one of 20 shows entry 14.
    const int32_t index = std::clamp(m_plugin.GetOversamplingNormalParameter().GetIndex(), 0, 14);
    const ZeString caption = ZeString::FromLatin1(m_plugin.kOversamplingItems[index]);
    if (m_toolbarOversampling != nullptr)
        m_toolbarOversampling->SetContent(ZeContentPtr(caption, kCaptionOption));
    if (m_oversamplingButton == nullptr)
        return;
    m_oversamplingButton->content = ZeContentPtr(caption, kCaptionOption);
    m_oversamplingButton->InvalidateOwner();
    RepaintEditor();
}

void ZeAudioPluginEditor::ShowOversamplingSettings()
{
    // An empty std::function tests false here; calling it without the test would throw
    // std::bad_function_call.
    if (s_showOversamplingSettings)
        s_showOversamplingSettings(m_plugin);
    else
        ShowOversamplingWindow();
}

// [SECTION] channel-mode menu -------------------------------------------------------------------------

void ZeAudioPluginEditor::BuildChannelModeMenu(ZeAudioPlugin& plugin, std::vector<MenuEntry>& list)
{
    const bool hosted = plugin.IsHostedSubPlugin();
    // A mode fits when its channel count lies within the plug-in's limits, both ends included:
    // with limits 1 and 2, a mode that processes 2 channels is listed and one that processes 6 is
    // not.
    const auto fits = [&plugin](int32_t channels)
    { return plugin.GetMinimalChannels() <= channels && plugin.GetMaximalChannels() >= channels; };
    // "All" takes whatever channels the host plug-in gives: no channel range to check.
    if (hosted)
        list.push_back(Entry(kZeAllChannelsCaption, kZeAllChannelsHelp, kZeAllChannelsIcon, 111));
    // A hosted plug-in gets modes 0 to 10 at most, values 100 to 110. That leaves 111 free for the
    // "All" row above, which OnChannelModeMenu turns into mode 11. Raising the 11 here would give
    // two rows the same value.
    const int32_t rows = hosted ? 11 : ZeChannelModeInfo::kCount;
    for (int32_t mode = 0; mode < rows; ++mode)
    {
        // The offset of 100 keeps mode rows clear of the commands 10 to 13; mode 3 becomes 103.
        // Modes that do not fit are skipped without renumbering the rest, so a value depends on
        // the mode and not on the row's position.
        const ZeChannelModeInfo& info = ZeGetChannelModeInfo(mode);
        if (fits(info.processedChannels))
            list.push_back(Entry(info.name, info.description, info.icon, 100 + mode));
    }
    // A hosted plug-in is offered no global switches or surround settings, and neither is one that
    // cannot do surround.
    if (hosted || !plugin.IsSurroundCapable())
        return;
    // Any one of the three is enough to make the surround settings row available.
    const bool surround = ZeAudioPlugin::s_surroundEnabled || ZeAudioPlugin::s_ambisonicsEnabled ||
                          plugin.GetEditorOptions().surroundAlwaysOn;
    list.push_back(Separator());
    // The settings rows need room for more than two channels and the matching requested mode.
    // Their values are commands, not modes: requested mode 11 gives a row with value 10, requested
    // mode 12 one with value 12. At most one of the two rows appears, each followed by its own
    // separator.
    if (plugin.GetMaximalChannels() > 2)
    {
        const char* settingsHelp = "Displays additional settings for the surround mode.";
        if (surround && plugin.GetRequestedMode() == 11)
        {
            list.push_back(Entry("Surround settings", settingsHelp, "settings", 10));
            list.push_back(Separator());
        }
        if (ZeAudioPlugin::s_ambisonicsEnabled && plugin.GetRequestedMode() == 12)
        {
            list.push_back(Entry("Ambisonics settings", settingsHelp, "settings", 12));
            list.push_back(Separator());
        }
    }
    // With surroundAlwaysOn the switch row is left out, while the ambisonics row below is still
    // added.
    if (!plugin.GetEditorOptions().surroundAlwaysOn)
        list.push_back(Entry(surround ? "Deactivate surround" : "Activate surround",
                             "Enables or disables global support for surround.",
                             surround ? "checkboxon" : "checkboxoff", 11));
    list.push_back(Entry(ZeAudioPlugin::s_ambisonicsEnabled ? "Deactivate ambisonics" : "Activate ambisonics",
                         "Enables or disables global support for ambisonics.",
                         ZeAudioPlugin::s_ambisonicsEnabled ? "checkboxon" : "checkboxoff", 13));
}

bool ZeAudioPluginEditor::ShowChannelModeMenu()
{
    std::vector<MenuEntry> entries;
    BuildChannelModeMenu(m_plugin, entries);
    // The pick runs through RunEditorAction just as the button's click does; the inner lambda
    // holds its own copy of the value.
    return ShowEntryMenu(entries,
                         [this](int32_t value) { RunEditorAction([this, value] { OnChannelModeMenu(value); }); });
}

// Carries out the picked menu value. Values below 100 other than 10 to 13 match no branch and do
// nothing.
void ZeAudioPluginEditor::OnChannelModeMenu(int32_t value)
{
    const auto notice = [this](const char* text)
    {
        ZeContentPtr content;
        content.Edit().SetSTMLText(ZeString::FromLatin1(text));
        ShowInformationBox(GetEditorWindow(), content, ZeString());
    };
    if (value == 10 || value == 12)
    {
        if (s_showSurroundSettings)
            s_showSurroundSettings(m_plugin, value);
        else
            RunSurroundSettingsWindow(value);
    }
    else if (value == 11)
    {
        // The old state is kept because the flag has already flipped by the time the notice text
        // is chosen. The flag is static, so the switch applies to every plug-in instance that
        // shares this class in the process.
        const bool was = m_plugin.s_surroundEnabled;
        m_plugin.s_surroundEnabled = !was;
        // Saving comes before the notice, so the new setting has been handed to the configuration
        // by the time the user is told to restart the host.
        m_plugin.SavePluginConfiguration();
        notice(was ? kSurroundOff : kSurroundOn);
    }
    else if (value == 13)
    {
        // Works as the surround switch does, on its own static flag; the surround flag is not
        // touched.
        const bool was = m_plugin.s_ambisonicsEnabled;
        m_plugin.s_ambisonicsEnabled = !was;
        m_plugin.SavePluginConfiguration();
        notice(was ? kAmbisonicsOff : kAmbisonicsOn);
    }
    else if (value >= 100)
    {
        // Undoes the offset added by BuildChannelModeMenu, so 103 selects mode 3. The mode has to
        // be set first, as the button's refresh reads the caption back from the plug-in.
        m_plugin.SetChannelMode(value - 100);
        m_plugin.UpdateLatency();
        ActualiseChannelModeButton();
    }
}
