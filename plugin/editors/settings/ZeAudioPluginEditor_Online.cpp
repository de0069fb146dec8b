// The editor side of ZeAudioPlugin's settings: the settings window, the Contact and Menu menus, and
// the online asks (update check, note, data update and platform report) started from the editor.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeDateTime.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/presets/ZeSubmitDialogs.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/editors/settings/ZePluginSettingsWindow.h"
#include "plugin/editors/window/ZeCompanionLaunch.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "plugin/settings/ZePluginOnline.h"
#include "plugin/settings/ZePluginSettingsFiles.h"
#include "plugin/settings/ZePluginSettings_Internal.h"
#include "style/ZeVellumar.h"

#include <memory>

// When set, this receives the finished developer window instead of the window being run modally;
// see RunDeveloperTestWindow.
std::function<void(ZeAudioPlugin& plugin, ZeControl& window)> ZeAudioPluginEditor::s_developerTestWindow;

using ze::detail::JoinTexts;

namespace
{
constexpr int32_t kPlainText = 24;
/// The caption-row place of the Update and Tutorial notices: after the buttons at the default 0.
constexpr int16_t kNoticeButtonPosition = 10;

ZeContentPtr Text(const ZeString& text)
{
    return ZeContentPtr(text, kPlainText);
}

ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kPlainText);
}

/// The web address without its scheme ("www.example.com").
ZeString WithoutScheme(const ZeString& address)
{
    const int32_t at = address.Find(ZeString("://"));
    return at >= 0 ? address.Mid(at + 3, address.Length() - at - 3) : address;
}

/// The update check: its reply is shown over the editor at the frame tick after it arrived.
class UpdateCheckTask final : public ZePluginOnlineTask
{
public:
    // Settings and product name are copied when the task is made, so Work needs nothing from the
    // plug-in while it runs beside the GUI.
    UpdateCheckTask(ZeAudioPlugin& plugin, const ZePluginOnlineSettings& settings)
        : m_plugin(plugin)
        , m_settings(settings)
        , m_product(plugin.GetName())
    {
    }
    // Stopped here and not left to the base destructor: by then this class's members and its Work
    // override would already be gone while the worker might still use them.
    ~UpdateCheckTask() override { Stop(); }

protected:
    // Only stores the reply. Showing it is left to Finish, because message boxes belong to the GUI
    // side.
    void Work() override { m_reply = ZeRunUpdateCheck(m_settings, m_product); }
    void Finish() override
    {
        // The editor may have been closed since the check was started, so its window is looked up
        // now and the owner can be null.
        ZeControl* owner = m_plugin.GetEditor() != nullptr ? m_plugin.GetEditor()->GetEditorWindow() : nullptr;
        switch (m_reply.kind)
        {
        case ZeUpdateCheckReply::Kind::Failed: ShowErrorBox(owner, Text(kZeServerConnectionFailure), ZeString()); break;
        case ZeUpdateCheckReply::Kind::NotNewer: ShowInformationBox(owner, Text(kZeNoUpdatesFound), ZeString()); break;
        case ZeUpdateCheckReply::Kind::Newer: OnNewer(owner); break;
        }
    }

private:
    void OnNewer(ZeControl* owner)
    {
        // The version named in the reply takes the place of {0}; nothing is opened unless the user
        // agrees.
        const ZeString question =
            ZeFormatter(ZeString("There is a newer version {0} available. Would you like to open ZeTrovalin and "
                                 "update?\nIn that case, close your DAW in order for the installation to run "
                                 "properly."))
                .AddString(m_reply.version)
                .GetText();
        // The installer program has no Linux form: "Yes" opens the downloads page instead.
        if (AskQuestion(owner, Text(question), true, ZeString()))
            ZeOpenPluginWebLink(JoinTexts({m_settings.webAddress, ZeString("/downloads")}));
    }

    ZeAudioPlugin& m_plugin;
    ZePluginOnlineSettings m_settings;
    ZeString m_product;
    // Written by Work and read by Finish, which runs after it.
    ZeUpdateCheckReply m_reply;
};

/// The note's submission: posted on the worker, its outcome shown over the editor afterwards.
class NoteTask final : public ZePluginOnlineTask
{
public:
    // Everything the request needs is captured here, the current local year included, so the
    // worker reads neither the dialog nor the plug-in.
    NoteTask(ZeAudioPlugin& plugin, const ZePluginOnlineSettings& settings, const ZeString& subject,
             const ZeString& email, const ZeString& text)
        : m_plugin(plugin)
        , m_settings(settings)
        , m_subject(subject)
        , m_email(email)
        , m_text(text)
        , m_year(ZeDateTime::GetLocalTime().date.year)
    {
    }
    // As in UpdateCheckTask, the worker has to stop before the texts it posts are destroyed.
    ~NoteTask() override { Stop(); }

protected:
    void Work() override { m_reply = ZeSubmitPluginNote(m_settings, m_subject, m_email, m_text, m_year); }
    void Finish() override
    {
        ZeControl* owner = m_plugin.GetEditor() != nullptr ? m_plugin.GetEditor()->GetEditorWindow() : nullptr;
        // A refusal shows the message that came with the reply; every outcome other than posted or
        // refused is reported as a connection failure.
        if (m_reply.kind == ZeNoteReply::Kind::Posted)
            ShowInformationBox(owner, Text("Your note has successfully been posted."), ZeString());
        else if (m_reply.kind == ZeNoteReply::Kind::Refused)
            ShowErrorBox(owner, Text(m_reply.message), ZeString());
        else
            ShowErrorBox(owner, Text(kZeServerConnectionFailure), ZeString());
    }

private:
    ZeAudioPlugin& m_plugin;
    ZePluginOnlineSettings m_settings;
    ZeString m_subject;
    ZeString m_email;
    ZeString m_text;
    int32_t m_year;
    ZeNoteReply m_reply;
};

/// Drops the finished tasks, then starts the new one as a background thread of the plug-in.
void StartTask(std::vector<std::unique_ptr<ZeThread>>& threads, std::unique_ptr<ZeThread> task)
{
    // Without this sweep the list would grow by one finished task with each check or note.
    std::erase_if(threads,
                  [](const std::unique_ptr<ZeThread>& thread)
                  {
                      // The list belongs to the plug-in and can hold other kinds of thread: those
                      // fail the cast and stay, as do online tasks still at work.
                      const auto* online = dynamic_cast<const ZePluginOnlineTask*>(thread.get());
                      return online != nullptr && online->IsDone();
                  });
    // The list owns the task before it starts, so a failing push_back cannot leave a running
    // thread without an owner.
    threads.push_back(std::move(task));
    threads.back()->Start();
}

/// The settings window whose close is being handled (GUI thread).
ZeControl* g_closingSettings = nullptr;

// Indexed by menu value minus 16 in OnContactMenu, so the order must stay that of the entries 16,
// 17 and 18 in FillContactMenu.
const char* const kSocialPrefixes[3] = {"https://www.facebook.com/", "https://twitter.com/",
                                        "https://www.youtube.com/user/"};
} // namespace

// ---- the settings window ------------------------------------------------------------------------

ZeControl* ZeAudioPluginEditor::CreateSettingsPanel(ZeControl* parent)
{
    // The caller takes ownership; OpenPluginSettingsWindow puts the result straight into a
    // unique_ptr.
    return new ZePluginSettingsWindow(parent, &m_plugin);
}

void ZeAudioPluginEditor::OpenPluginSettingsWindow()
{
    // The container stands in when the editor has no window of its own. Both can be missing, which
    // is why the key test below checks the parent first.
    ZeControl* parent = GetEditorWindow();
    if (parent == nullptr)
        parent = GetEditorContainer();
    constexpr uint8_t kAllThree = kModifierControl | kModifierShift | kModifierAlt;
    // Comparing with the whole mask demands all three keys at once; Control and Shift without Alt
    // still open the normal settings.
    if (ZeGetGlobalSettings().testFeatures && parent != nullptr && (parent->GetModifierKeys() & kAllThree) == kAllThree)
    {
        RunDeveloperTestWindow();
        return;
    }
    // The new window is created before the old one is touched, so a failure here leaves the window
    // shown so far in place.
    std::unique_ptr<ZeControl> window(CreateSettingsPanel(parent));
    DeleteSettingsWindow();
    m_settingsWindow = window.release();
    // The handler captures this pointer by value to tell its own window from one that has replaced
    // it in m_settingsWindow later.
    ZeControl* shown = m_settingsWindow;
    shown->NotifyEvent.AddHandler(this,
                                  [this, shown](ZeControlEventArgs&)
                                  {
                                      // Notifications also arrive while the window is still
                                      // visible. Only the one that finds it hidden, and still the
                                      // current settings window, counts as its close.
                                      if (m_settingsWindow != shown || shown->flags.visible)
                                          return;
                                      // The window stays alive while its own close is handled: a
                                      // rebuild of the editor must not delete it under its event.
                                      ZeControl* const before = g_closingSettings;
                                      // While this is set, DeleteSettingsWindow leaves the window
                                      // alone. The former value is kept and put back, rather than
                                      // null, so that nested closes unwind correctly.
                                      g_closingSettings = shown;
                                      try
                                      {
                                          // Result 3 makes this call rebuild the editor, which is
                                          // the case the guard exists for.
                                          OnPluginSettingsClosed(shown->modalResult);
                                      }
                                      catch (...)
                                      {
                                          // The mark must also go when the handler throws;
                                          // otherwise DeleteSettingsWindow would keep refusing to
                                          // delete this window.
                                          g_closingSettings = before;
                                          throw;
                                      }
                                      g_closingSettings = before;
                                  });
    // Shown last, when the close handler is already in place, so no close can be missed.
    shown->ShowWindow();
}

void ZeAudioPluginEditor::DeleteSettingsWindow()
{
    // A window whose close is being handled stays in m_settingsWindow, because its event code is
    // still running on it.
    if (m_settingsWindow == nullptr || m_settingsWindow == g_closingSettings)
        return;
    std::unique_ptr<ZeControl> old(m_settingsWindow);
    // Cleared before CloseWindow: if closing notifies the handler, the comparison with
    // m_settingsWindow fails and the close is not taken for one made by the user. The local
    // unique_ptr deletes the window at the end of the function.
    m_settingsWindow = nullptr;
    old->CloseWindow();
}

void ZeAudioPluginEditor::OnPluginSettingsClosed(int32_t modalResult)
{
    // Only result 3 recreates the plug-in window. The two buttons are refreshed afterwards in
    // every case, so after a rebuild they are brought up to date on the new editor.
    if (modalResult == 3)
        ReCreatePluginWindow(true);
    ActualiseChannelModeButton();
    ActualiseOversamplingButton();
}

void ZeAudioPluginEditor::RunDeveloperTestWindow()
{
    // The window is built from this table: one panel per row number, one button per tool. A click
    // passes the tool's caption to the editor kit, which carries the tool out.
    struct Tool
    {
        // Tools of the same row must stand next to each other, because a new panel starts whenever
        // the number changes.
        int32_t row;
        // Both the button's text and the key passed to RunDeveloperTool, so rewording a caption
        // also changes which tool is asked for.
        const char* caption;
        bool highlighted;
    };
    static const Tool kTools[] = {
        {1, "Save test", false},
        {1, "Test", true},
        {1, "Test all plugins", true},
        {2, "Screenshots", true},
        {2, "Screenshots (no processing)", true},
        {2, "Screenshots (small)", false},
        {3, "Screenshots all plugins", true},
        {3, "Screenshots all plugins (small)", false},
        {4, "Documentation", true},
        {4, "Documentation all plugins", true},
        {5, "Resave presets", false},
        {5, "Resave presets all plugins", false},
        {5, "Detach devices and resave presets", false},
        {6, "Create zesettings for all devices", false},
        {6, "Create zesettings for all devices all plugins", false},
        {6, "Autogain all device presets", false},
        {7, "Fix assignables", false},
        {7, "Fix assignables for all devices", false},
        {7, "Fix assignables for all devices all plugins", false},
    };
    ZeControl* editor = GetEditorWindow() != nullptr ? GetEditorWindow() : GetEditorContainer();
    auto window = std::make_unique<ZeControl>(ze::detail::DialogRootFor(editor), ZeString("Test"));
    ZeMakePluginWindow(*window, editor, ZeString("Test"));
    ZePanel* row = nullptr;
    // Starts at 0 while the first tool has row 1, so the first pass always makes a panel and row
    // is never null when a button needs it.
    int32_t rowNumber = 0;
    for (const Tool& tool : kTools)
    {
        if (tool.row != rowNumber)
        {
            rowNumber = tool.row;
            row = new ZePanel(window.get(), ZeString(), false);
            (new ZeSideLayout(window.get(), 2))->AddControl(row);
            // The buttons are added through row->layouts[0], so no other layout may be put into
            // the row ahead of this one.
            new ZeLineLayout(row, 0);
        }
        ZeContentPtr content(ZeString::FromUTF8(tool.caption), kPlainText);
        if (tool.highlighted)
        {
            // The green of recommended answers.
            content.Edit().textColor = ZeColor::FromRGBA(0, 127, 27, 255);
            content.Edit().textColorIndex = -1;
        }
        auto* button = new ZeButton(row, ZeString(), content);
        button->minimalClientSize.height = 32;
        if (tool.highlighted)
            button->SetFont(5);
        // The handler keeps only the pointer. That works because the captions are string literals,
        // which outlive the window and its buttons.
        const char* caption = tool.caption;
        button->ClickEvent.AddHandler(
            this,
            [this, caption](ZeControlEventArgs&)
            {
                RunEditorAction([this, caption]
                                { ZePluginEditorKit::Get().RunDeveloperTool(m_plugin, ZeString::FromUTF8(caption)); });
            });
        row->layouts[0]->AddControl(button);
    }
    // The window is destroyed when this function returns, with or without the hook, so a hook must
    // finish with the reference before it returns.
    if (s_developerTestWindow)
        s_developerTestWindow(m_plugin, *window);
    else
        window->RunModal();
}

// ---- online workers of the editor ---------------------------------------------------------------

bool ZeAudioPluginEditor::SubmitPlatformReport(bool send)
{
    // The facts are gathered on the calling thread in both modes. With send off, the answer of
    // ZeSubmitPlatformReport is returned directly and no thread starts; with send on, a thread
    // gets copies of the work to do and the result is true whatever becomes of the request.
    ZePlatformFacts facts;
    facts.pluginName = m_plugin.GetName();
    const ZePluginOnlineSettings settings = ZeGetPluginOnlineSettings();
    facts.version = settings.version;
    ZeAudioPlugin* top = &m_plugin;
    // The host is asked for at the outermost plug-in: for a plug-in C inside B inside A, the loop
    // ends at A.
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    // Without a host interface the format number and host text keep their defaults, and the report
    // is still made.
    if (ZeAudioPluginInterface* host = top->GetHostInterface())
    {
        facts.interfaceNumber = ParsePluginFormat(host->m_hostTexts[0]);
        facts.hostText = MakeAlphanumericId(host->m_hostTexts[1]);
    }
    // The style is named only when there is an editor window and its style is a ZeVellumar.
    if (ZeControl* editor = GetEditorWindow())
        if (auto* style = dynamic_cast<ZeVellumar*>(editor->GetStyle()))
            facts.styleText = MakeAlphanumericId(style->GetStyleName());
    const ZeString path = ZeModuleUserDataFile(ZeString("PlatformReport.xml"));
    if (!send)
        return ZeSubmitPlatformReport(facts, path, false, settings);
    StartTask(m_plugin.GetBackgroundThreads(), std::make_unique<ZePlatformReportThread>(facts, path, settings));
    return true;
}

void ZeAudioPluginEditor::StartOnlineWorkers(ZeControl* window)
{
    // Nested and hosted plug-ins stop here, so opening their editors sends no requests and adds no
    // notice buttons.
    if (m_plugin.IsHostedSubPlugin() || m_plugin.GetParent() != nullptr)
        return;
    const ZePluginOnlineSettings settings = ZeGetPluginOnlineSettings();
    // The report tells the maker about this machine: it waits until the user has switched it on,
    // and a missing switch is never written as on.
    ZeXMLElement shared;
    // This configuration serves twice: for the report switch just below and for the hidden update
    // version further down.
    m_plugin.LoadPluginConfiguration(shared);
    // Tested from left to right: with the switch off or no web address, no facts are gathered. The
    // call with false then acts as the gate, and only if it returns true does the second call
    // start the sending thread.
    if (ZeReadSettingInt(shared, "PlatformReportEnabled", 0, 0, 1) != 0 && !settings.webAddress.IsEmpty() &&
        SubmitPlatformReport(false))
        SubmitPlatformReport(true);
    // This setting governs everything that follows, the Tutorial notice as well as the Update
    // notice, but not the platform report above.
    if (!ZeGetGlobalSettings().checkForUpdates)
        return;
    // The cache is read before the data update is started, so the notices below show what was
    // stored earlier. Data fetched by the new thread is first seen when the cache is loaded again.
    ZeXMLElement cache;
    ZeLoadDataUpdate(cache);
    if (ZeIsDataUpdateDue(cache) && !settings.webAddress.IsEmpty())
        StartTask(m_plugin.GetBackgroundThreads(), std::make_unique<ZeDataUpdateThread>(settings));
    // Without a window the background work has still been started; there is just no caption row
    // for the notices.
    if (window == nullptr)
        return;
    const ZeString version = cache.GetAttributeString(ZeHashedString("version"), ZeString());
    // With 2.0 running and 2.1 in the cache the button appears. Once the user hides it,
    // UpdateButtonVersion holds 2.1 and the button stays away until the cache names a different
    // newer version, such as 2.2.
    if (!version.IsEmpty() && ZeIsNewerVersion(version, settings.version) &&
        !version.EqualsNoCase(shared.GetAttributeString(ZeHashedString("UpdateButtonVersion"), ZeString())))
    {
        auto* button = new ZeCaptionButton(ZeString(), Text("Update"), false, ZeBoolBinding());
        // The notices sit after the editor's own buttons, whenever they were added.
        button->position = kNoticeButtonPosition;
        button->ClickEvent.AddHandler(this, [this, button](ZeControlEventArgs&)
                                      { RunEditorAction([this, button] { OnUpdateButtonClick(*button); }); });
        window->AddCaptionButton(button);
    }
    // A tutorial entry counts only when its plugin attribute matches this plug-in's name; the
    // pointer refers into cache, which must therefore live as long as it is used.
    ZeXMLElement* tutorial =
        cache.FindSubItemByAttribute(ZeString("tutorial"), ZeString("plugin"), ZeVariant(m_plugin.GetName()));
    if (tutorial != nullptr)
    {
        ZeXMLElement configuration;
        m_plugin.LoadGlobalConfiguration(configuration, false);
        // The address hidden by the user is kept in the global configuration, unlike the hidden
        // update version, which sits in the plug-in configuration loaded above.
        const ZeString hidden = configuration.GetAttributeString(ZeHashedString("TutorialURL"), ZeString());
        // Comparing addresses instead of storing a plain "hidden" flag lets the button return when
        // the cache brings a different tutorial.
        if (!hidden.EqualsNoCase(tutorial->GetAttributeString(ZeHashedString("url"), ZeString())))
        {
            auto* button = new ZeCaptionButton(ZeString(), Text("Tutorial"), false, ZeBoolBinding());
            button->position = kNoticeButtonPosition;
            button->ClickEvent.AddHandler(this, [this, button](ZeControlEventArgs&)
                                          { RunEditorAction([this, button] { OnTutorialButtonClick(*button); }); });
            window->AddCaptionButton(button);
        }
    }
}

void ZeAudioPluginEditor::OnUpdateButtonClick(ZeCaptionButton& button)
{
    const ZePluginOnlineSettings settings = ZeGetPluginOnlineSettings();
    // The page is opened before the question, so declining to hide the button still leads to the
    // downloads.
    ZeOpenPluginWebLink(JoinTexts({settings.webAddress, ZeString("/downloads")}));
    if (!AskQuestion(GetEditorContainer(),
                     Text("Do you want to hide the Update button until the next version is available?"), true,
                     ZeString()))
        return;
    // The whole configuration is loaded, one attribute changed and the result saved, so that the
    // other settings in it survive.
    ZeXMLElement shared;
    m_plugin.LoadPluginConfiguration(shared);
    ZeXMLElement cache;
    ZeLoadDataUpdate(cache);
    // Stores the cached version, not the running one, because StartOnlineWorkers compares this
    // attribute with the version in the cache.
    shared.SetAttribute(ZeHashedString("UpdateButtonVersion"),
                        ZeVariant(cache.GetAttributeString(ZeHashedString("version"), ZeString())));
    m_plugin.SavePluginConfigurationFile(shared);
    // Hides the button at once for this window; the saved attribute keeps it away in later ones.
    // The relayout is requested after the change of visibility so that it takes it into account.
    button.SetVisible(false);
    m_plugin.RequestEditorUpdate(m_plugin.kUpdateRelayout);
}

void ZeAudioPluginEditor::OnTutorialButtonClick(ZeCaptionButton& button)
{
    ZeXMLElement cache;
    ZeLoadDataUpdate(cache);
    // Declared outside the search because the address is used twice: to open the page and, if the
    // user agrees, to remember what was hidden.
    ZeString address;
    if (ZeXMLElement* tutorial =
            cache.FindSubItemByAttribute(ZeString("tutorial"), ZeString("plugin"), ZeVariant(m_plugin.GetName())))
    {
        address = tutorial->GetAttributeString(ZeHashedString("url"), ZeString());
        ZeOpenPluginWebLink(address);
    }
    // Declining returns before anything is saved, so the button stays and is offered again next
    // time.
    if (!AskQuestion(GetEditorContainer(),
                     Text("Do you want to hide the Tutorial button until a new tutorial is available?"), true,
                     ZeString()))
        return;
    ZeXMLElement configuration;
    m_plugin.LoadGlobalConfiguration(configuration, false);
    // StartOnlineWorkers compares this with the url in the cache, so it has to be the address
    // itself and not the plug-in's name.
    configuration.SetAttribute(ZeHashedString("TutorialURL"), ZeVariant(address));
    m_plugin.SaveGlobalConfiguration(configuration);
    button.SetVisible(false);
    m_plugin.RequestEditorUpdate(m_plugin.kUpdateRelayout);
}

// ---- the Contact menu ---------------------------------------------------------------------------

ZeString ZeAudioPluginEditor::GetProductPageAddress() const
{
    // The plug-in's name is appended as it stands, so it has to match the name of the page on the
    // site.
    return JoinTexts({ZeGetPluginOnlineSettings().webAddress, ZeString("/"), m_plugin.GetName()});
}

void ZeAudioPluginEditor::FillContactMenu(std::vector<MenuEntry>& entries)
{
    const ZePluginOnlineSettings settings = ZeGetPluginOnlineSettings();
    // The last argument is the value that OnContactMenu receives; each one given here needs its
    // case there.
    const auto entry = [](const char* caption, const ZeString& help, int32_t icon, int32_t value) {
        return MenuEntry{ZeString::FromUTF8(caption), help, icon, value};
    };
    const auto text = [](const char* s) { return ZeString::FromUTF8(s); };
    entries.push_back(entry("Check for updates", text("Checks the KorvantaProduction server for potential updates."),
                            kZeIconNetwork, 0));
    // An empty entry stands between the groups of the menu.
    entries.push_back(MenuEntry{});
    // A product without the maker's web address has no pages to open: offering them would name
    // no address and open nothing.
    if (!settings.webAddress.IsEmpty())
    {
        entries.push_back(entry("Home",
                                JoinTexts({text("Opens the plugin page at "), WithoutScheme(settings.webAddress)}),
                                kZeIconWww, 10));
        entries.push_back(
            entry("PDF documentation", text("Lets your browser download the PDF documentation."), kZeIconHelp, 14));
        entries.push_back(
            entry("Video tutorials", text("Opens the KorvantaProduction video tutorials page."), kZeIconVideo, 13));
    }
    // The support and social entries below are offered whether or not a web address is set.
    entries.push_back(
        entry("Contact support", text("Lets you write a message to KorvantaProduction."), kZeIconMessage, 11));
    // The help text names the same support address that MailSupport later passes to the mail
    // client.
    entries.push_back(entry(
        "Mail support",
        JoinTexts({text("Opens a new email addressed to "), settings.supportEmail, text(" in your mail client.")}),
        kZeIconMail, 12));
    entries.push_back(MenuEntry{});
    // Values 16 to 18 must stay consecutive, as OnContactMenu turns them into an index.
    entries.push_back(entry("Facebook",
                            text("Opens the KorvantaProduction Facebook page, where you can find all news, actions..."),
                            kZeIconFacebook, 16));
    entries.push_back(entry("Twitter",
                            text("Opens the KorvantaProduction Twitter page, where you can find all news, actions..."),
                            kZeIconTwitter, 17));
    entries.push_back(entry("YouTube",
                            text("Opens the KorvantaProduction YouTube channel, which contains video tutorials..."),
                            kZeIconYouTube, 18));
}

bool ZeAudioPluginEditor::ShowContactMenu()
{
    std::vector<MenuEntry> entries;
    FillContactMenu(entries);
    // The choice arrives through the callback; the return value is only what ShowEntryMenu
    // reports.
    return ShowEntryMenu(entries, [this](int32_t value) { RunEditorAction([this, value] { OnContactMenu(value); }); });
}

void ZeAudioPluginEditor::OnContactMenu(int32_t value)
{
    // Read anew for the click, not carried over from the filling of the menu.
    const ZePluginOnlineSettings settings = ZeGetPluginOnlineSettings();
    switch (value)
    {
    case 0: CheckForUpdates(); break;
    case 10: ZeOpenPluginWebLink(GetProductPageAddress()); break;
    case 11: ShowContactForm(); break;
    case 12: MailSupport(); break;
    case 13: ZeOpenPluginWebLink(JoinTexts({settings.webAddress, ZeString("/tutorials/")})); break;
    case 14: OpenPDFDocumentation(); break;
    case 16:
    case 17:
    case 18:
        // Value 17 gives index 1, the second prefix, followed by the company name. The three case
        // labels keep the index within 0 to 2.
        ZeOpenPluginWebLink(JoinTexts({ZeString::FromLatin1(kSocialPrefixes[value - 16]), settings.companyName}));
        break;
    default: break;
    }
}

void ZeAudioPluginEditor::CheckForUpdates()
{
    // Returns once the task has started; its outcome is shown later by UpdateCheckTask::Finish.
    StartTask(m_plugin.GetBackgroundThreads(),
              std::make_unique<UpdateCheckTask>(m_plugin, ZeGetPluginOnlineSettings()));
}

void ZeAudioPluginEditor::ShowContactForm()
{
    const ZeContentPtr information =
        Text("You can use this form to contact KorvantaProduction directly. You can present your notes, opinions, "
             "ideas, bugs or just anything you want our people to know. This way you can help us as we would like "
             "to improve our software as much as possible!");
    auto dialog = std::make_unique<ZeNoteDialog>(GetEditorContainer(), ZeString("note"), ZeString(), information);
    // Any result other than 1 drops the text without a further question.
    if (dialog->RunModal() != 1)
        return;
    // Both texts are copied out first, since the fields go with the dialog.
    const ZeString note = dialog->GetNoteField()->GetText();
    const ZeString email = dialog->GetEMailField()->GetText();
    // The dialog is gone before the note is submitted, so the exception for an empty note is not
    // thrown across an open form.
    dialog.reset();
    SubmitContactNote(email, note);
}

void ZeAudioPluginEditor::SubmitContactNote(const ZeString& email, const ZeString& note)
{
    // Checked before a task is made, so an empty note never reaches the worker. An empty email
    // address is let through.
    if (note.IsEmpty())
        throw ZeException(ZeString(), ZeString("You did not specify any note."));
    // The suffix is upper-cased together with the name: a plug-in called "Abc" gives "ABC (CONTACT
    // FORM)".
    const ZeString subject = ze::detail::UpperAscii(JoinTexts({m_plugin.GetName(), ZeString(" (contact form)")}));
    StartTask(m_plugin.GetBackgroundThreads(),
              std::make_unique<NoteTask>(m_plugin, ZeGetPluginOnlineSettings(), subject, email, note));
}

void ZeAudioPluginEditor::MailSupport()
{
    // Success is silent, as the mail client then shows itself; only a failure needs a message.
    if (!ZeOpenPluginMail(ZeGetPluginOnlineSettings().supportEmail, m_plugin.GetName()))
        ShowInformationBox(GetEditorContainer(),
                           Text("Could not open your mail client. There is probably none configured in your system."),
                           ZeString());
}

void ZeAudioPluginEditor::OpenPDFDocumentation()
{
    // The plug-in's name is the id in the query and is appended unchanged.
    ZeOpenPluginWebLink(JoinTexts({ZeGetPluginOnlineSettings().webAddress,
                                   ZeString("/plugins/documentationpdf.php?v=11&id="), m_plugin.GetName()}));
}

// ---- the Menu button ----------------------------------------------------------------------------

void ZeAudioPluginEditor::FillPluginMenu(std::vector<MenuEntry>& entries)
{
    // The value given last is what OnPluginMenu switches on, so a new item needs a case there too.
    const auto add = [&entries](const char* caption, const char* help, int32_t icon, int32_t value) {
        entries.push_back(MenuEntry{ZeString::FromUTF8(caption), ZeString::FromUTF8(help), icon, value});
    };
    add("Open ZeTrovalin", "Runs ZeTrovalin, allowing you to easily download and install plugins and their addons.",
        kZeIconProcess, 910);
    // A plug-in that offers no devices gets the single item above.
    if (!m_plugin.OffersDevices())
        return;
    const ZeGlobalSettings& settings = ZeGetGlobalSettings();
    ZeControl* editor = GetEditorWindow();
    // The key is sampled while the menu is being filled, so Control must be down when the menu
    // opens. Without an editor window it counts as not pressed.
    const bool ctrl = editor != nullptr && (editor->GetModifierKeys() & kModifierControl) != 0;
    // Outside edit mode the device items need Ctrl, and the secret features or an enabled "Devices"
    // panel of the editor.
    const bool devicesPanel = m_deviceSelectorPanel != nullptr && m_deviceSelectorPanel->flags.enabled;
    // Edit mode alone is enough. Outside it, secret features without Control still return here,
    // while Control together with either of the two conditions goes on to the device items.
    if (!m_plugin.GetDeviceView().deviceEditMode && !((settings.secretFeatures || devicesPanel) && ctrl))
        return;
    if (!m_plugin.UsesDeviceList() || settings.secretFeatures)
        add("Custom GUI designer", "Displays a device custom GUI designer.", kZeIconPencil, 1006);
    // A plug-in that works from a device list can only detach its device; the items for exporting,
    // resetting and packaging are for the others.
    if (m_plugin.UsesDeviceList())
    {
        add("Detach device", "Detaches any device selection, so you can make your own devices as presets.",
            kZeIconReset, 1007);
        return;
    }
    // Left out in edit mode, unlike the items after it.
    if (!m_plugin.GetDeviceView().deviceEditMode)
        add("Store device image", "Stores current screenshot as device image.", kZeIconPencil, 1008);
    entries.push_back(MenuEntry{});
    add("Export device", "Creates a new device from current settings.", kZeIconSave, 1001);
    add("Open device folder in Explorer", "Displays the folder containing all the devices in your system browser.",
        kZeIconDirectory, 1002);
    add("Reset device info", "Clears device info. Useful when you start making a new device.", kZeIconReset, 1003);
    entries.push_back(MenuEntry{});
    add("Create product",
        "Creates a product (presets, devices, samples...), the users can install using the Install product item.",
        kZeIconSave, 1004);
    // The help of "Create product" sends users to this item, and no other menu offers it.
    add("Install product", "Installs a product file (presets, devices, samples...).", kZeIconDirectory, 900);
}

void ZeAudioPluginEditor::OnPluginMenu(int32_t value)
{
    // When set, the hook takes over every menu value, and none of the actions below run.
    if (s_pluginMenuAction)
    {
        s_pluginMenuAction(m_plugin, value);
        return;
    }
    switch (value)
    {
    case 900: InstallProduct(); break;
    case 910:
        // The companion installer when one is set up, else the maker's downloads page.
        ZeRunCompanionProgram(GetEditorWindow(), ZeString());
        break;
    case 920:
        // The refresh comes after the toggle so that it works on the new state.
        m_plugin.ToggleDeviceCustomGUI();
        m_plugin.ActualiseAfterChange();
        break;
    case 1001: ExportDevice(false); break;
    case 1002:
        // With an empty folder path the item does nothing.
        if (const ZeString folder = m_plugin.GetDeviceFolder(); !folder.IsEmpty())
            ZeFile::Execute(folder, nullptr, ZeString(), false, true);
        break;
    case 1003: m_plugin.ResetDeviceInfo(); break;
    case 1004: CreateProduct(); break;
    case 1006: ShowCustomGUIDesigner(); break;
    case 1007: m_plugin.DetachDevice(); break;
    case 1008: StoreDeviceImage(); break;
    default: break;
    }
}

bool ZeAudioPluginEditor::ShowPluginMenu()
{
    std::vector<MenuEntry> entries;
    // Filled anew at each opening, because the items depend on the Control key, edit mode and the
    // Devices panel at that moment.
    FillPluginMenu(entries);
    return ShowEntryMenu(entries, [this](int32_t value) { RunEditorAction([this, value] { OnPluginMenu(value); }); });
}
