// ZeScreenshotGenerator: the screenshot series, the settings of a picture set, and the runs over
// all plug-ins for screenshots and documentation.
#include "tools/ZeScreenshotGenerator.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatScanner.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "core/threads/ZeThread.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "presets/ZePresetManager.h"
#include "style/ZeStyle.h"
#include "style/ZeVellumar.h"
#include "tools/ZeDocumentationGenerator.h"
#include "tools/maintenance/ZeProcessingSettingsGuard.h"
#include "tools/render/ZePluginOfflineTools.h"
#include "tools/render/ZePluginRenderTest.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

// While this is empty, `GetListPath` answers "screenshots.xml" in the per-user data folder; a path
// set here replaces it for every reader of the list.
ZeString ZeScreenshotGenerator::s_listPath;
// Number of 20 ms pauses `LetTheEditorRun` takes before a picture, so 100 steps wait at least 100
// x 20 ms = 2 s. With 0 the editor's messages are not pumped there at all.
int32_t ZeScreenshotGenerator::s_settleSteps = 100;

namespace
{
ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

// Upper limit of a series over all styles. The configured style is moved to the front before the
// list is cut, so it is kept however long the list is.
constexpr int32_t kMaximumStyles = 13;

// The shared editor module goes first; otherwise the module is taken from the plug-in's open
// editor window. Null when there is no such window or its module is of another class, so callers
// have to test the result.
ZeWindowsModule* EditorModule(ZeAudioPlugin& plugin)
{
    if (ZeAudioPluginEditor::s_editorModule)
        return ZeAudioPluginEditor::s_editorModule;
    ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    return editor ? dynamic_cast<ZeWindowsModule*>(editor->module) : nullptr;
}

/// The installed styles, the module's own first, at most 13; only the first unless all.
ZeArray<ZeString> SeriesStyles(ZeWindowsModule& module, bool all)
{
    ZeArray<ZeString> names;
    if (auto* style = dynamic_cast<ZeStyle*>(module.GetStyle()))
        style->ListStyles(names);
    // A module that runs the built-in style without style files has that one (named or not: an
    // empty "Style" keeps the built-in style).
    if (names.Count() == 0 && module.GetStyle() != nullptr)
    {
        auto* vellumar = dynamic_cast<ZeVellumar*>(module.GetStyle());
        names.Add(vellumar ? vellumar->GetStyleName() : ZeString());
    }
    // The fallback above adds a name, even an empty one, whenever the module has a style. This is
    // therefore reached only by a module without any style, and callers may use element 0 of the
    // result.
    if (names.Count() == 0)
        throw ZeException(ZeString(), Text("No styles are available."));
    ZeXMLElement configuration;
    try
    {
        module.LoadStyleConfiguration(configuration);
        const ZeString current = configuration.GetAttributeString(Text("Style"), ZeString());
        // Starts at 1 because a match at index 0 is already in place. With A, B, C and the
        // configured style "c", C goes to the front; a configured style that is not in the list
        // leaves the order alone.
        for (int32_t i = 1; i < names.Count(); ++i)
            if (names[i].EqualsNoCase(current))
                names.Move(i, 0);
    }
    catch (const ZeException&)
    {
        // No configuration yet: the list's own order.
    }
    ZeArray<ZeString> chosen;
    for (int32_t i = 0; i < names.Count() && i < (all ? kMaximumStyles : 1); ++i)
        chosen.Add(names[i]);
    return chosen;
}

/// One picture configuration ("RandomStyle").
std::unique_ptr<ZeXMLElement> MakeConfiguration(ZeAudioPlugin& plugin, const ZeString& style, double resize,
                                                const ZeXMLElement* settings, int32_t easy, int32_t edit)
{
    auto q = std::make_unique<ZeXMLElement>(Text("RandomStyle"));
    // Both flags have three states: negative leaves the attribute out, 0 stores false, anything
    // else stores true. A missing attribute lets the picture loop decide: the easy picture when
    // the plug-in has multi-parameters, and the edit picture in any case.
    if (easy >= 0)
        q->SetAttribute(ZeHashedString(Text("EASY")), ZeVariant(easy != 0));
    if (edit >= 0)
        q->SetAttribute(ZeHashedString(Text("EDIT")), ZeVariant(edit != 0));
    q->SetAttribute(ZeHashedString(Text("Style")), ZeVariant(style));
    // Read while the configurations are being built, which happens before any of them is applied,
    // so all pictures of a series carry the colour scheme the plug-in had at its start.
    q->SetAttribute(ZeHashedString(Text("ColorScheme")), ZeVariant(plugin.GetColorSchemeIndex()));
    q->SetAttribute(ZeHashedString(Text("SetDefaultColors")), ZeVariant(true));
    q->SetAttribute(ZeHashedString(Text("Resize")), ZeVariant(resize));
    // The attribute holds the element's own text. Without an element it is left out, and the
    // picture loop then keeps the plug-in's present settings instead of calling
    // `ApplyScreenshotSettings`.
    if (settings)
        q->SetAttribute(ZeHashedString(Text("PluginSettings")), ZeVariant(settings->GetValue().ToString()));
    return q;
}

int32_t IntAttribute(const ZeXMLElement& element, const char* name, int32_t fallback)
{
    // A missing attribute and an empty one both give the fallback, while an explicit "0" is a real
    // value and switches the option off.
    const ZeString text = element.GetAttributeString(Text(name), ZeString());
    return text.IsEmpty() ? fallback : ZeVariant(text).ToInt();
}

/// The editor's own updates for the settle time, or the test loop played through the plug-in
/// with the editor pumped between its blocks.
void LetTheEditorRun(ZeAudioPlugin& plugin, bool processAudio)
{
    // A missing loop file is no error: the function then falls through to the settle time, as if
    // no audio had been asked for.
    if (processAudio && ZeFile::FileExists(ZePluginOfflineTools::GetTestLoopPath(), false))
    {
        ZePluginOfflineTools::PlayTestLoop(plugin);
        return;
    }
    for (int32_t i = 0; i < ZeScreenshotGenerator::s_settleSteps; ++i)
    {
        ZeThread::Sleep(20);
        // The window is asked for again at each step, because handling its messages can close or
        // replace it.
        if (ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow())
            editor->ProcessMessages();
    }
}

/// The registry's plug-ins that the list names, one line each (: OK, : No settings found,
/// MAIN EXCEPTION: ...); the step does the work for an entry.
ZeString RunOverListedPlugins(ZeAudioPlugin& current, const ZePluginFactoryRegistry& registry, const char* text,
                              const std::function<void(ZeAudioPlugin& plugin, ZeXMLElement& entry)>& step)
{
    // May be null. The run then goes on without a progress dialog, and the results reach the
    // caller only as the returned text.
    ZeControl* editor = ZeAudioPluginEditor::Of(current).GetEditorWindow();
    // The pictures show the devices' custom GUIs, left on in the global configuration even when
    // the question below ends the run.
    current.SetDeviceCustomGUIEnabled(true);
    if (ZeGetGlobalSettings().secretFeatures &&
        !AskQuestion(editor, ZeContentPtr(Text("Secret features are enabled, are you sure you want to continue?"), 0),
                     false, ZeString()))
        return ZeString();
    ZeWindows::IgnoreScreenLimits();
    // The plug-in lock is taken before the process lock here and in the other runs of this file.
    // Keep that order: two threads taking the same pair in opposite orders can block each other
    // for good.
    ZeLockGuard locked(current.GetPluginLock(), true, 1);
    ZeLockGuard processing(current.GetProcessLock(), true, 1);
    // Declared after the locks, so it is destroyed before they are released and the settings are
    // put back while both are still held.
    ZeProcessingSettingsGuard state(current);
    std::unique_ptr<ZeProcessingDialog> dialog;
    if (editor)
    {
        // The range is the number of registry entries, listed or not, which is why progress
        // advances before the test that skips a plug-in.
        dialog = std::make_unique<ZeProcessingDialog>(editor, ZeContentPtr(Text(text), 0), 0.0,
                                                      double(registry.GetCount()), 0.0, false, 1, ZeString());
        dialog->Show();
    }
    ZeString results;
    try
    {
        // Must outlive the loop, since each entry handed to the step is a pointer into this tree.
        ZeXMLElement list;
        list.LoadFromFile(ZeScreenshotGenerator::GetListPath());
        for (int32_t i = 0; i < registry.GetCount(); ++i)
        {
            const ZeString name = registry.GetName(i);
            if (dialog)
                dialog->AdvanceProgress(1.0, 0, false);
            results.Append(name);
            // `GetSubItem` answers the element that the preceding `HasSubItem` found, so the two
            // calls belong together with no other lookup on the list between them.
            ZeXMLElement* entry = list.HasSubItem(name) ? list.GetSubItem() : nullptr;
            if (entry == nullptr)
            {
                results.Append(Text(": No settings found\n"));
                continue;
            }
            // A failure inside belongs to one plug-in: it becomes a line of the results and the
            // loop goes on. The outer handler deals with what ends the whole run, such as a list
            // that cannot be loaded.
            try
            {
                if (dialog)
                    dialog->SetText(ZeContentPtr(name, 0), 0, true);
                std::unique_ptr<ZeAudioPlugin> plugin = registry.CreatePluginForHost(name, nullptr);
                if (!plugin)
                    throw ZeException(ZeString(),
                                      ZeFormatter(Text("Plugin '{0}' could not be created.")).AddString(name));
                // The name is the default for the picture files' names, so a plug-in that brings
                // none takes the one it is registered under.
                if (plugin->GetName().IsEmpty())
                    plugin->SetName(name);
                plugin->InitializePlugin();
                step(*plugin, *entry);
                // Torn down before it goes, so that at most one extra plug-in lives at a time.
                plugin->ShutdownPlugin();
                plugin.reset();
                results.Append(Text(": OK\n"));
            }
            catch (const ZeException& failure)
            {
                results.Append(Text("MAIN EXCEPTION: ")).Append(failure.GetMessage()).Append(Text("\n"));
            }
        }
    }
    catch (const ZeException& failure)
    {
        results.Append(Text("MAIN EXCEPTION: ")).Append(failure.GetMessage()).Append(Text("\n"));
    }
    // The progress dialog is closed before the results open over the same editor window.
    dialog.reset();
    if (!results.IsEmpty() && editor)
        ShowTextDialog(editor, Text("Generating finished with following results"), results);
    return results;
}
} // namespace

ZeString ZeScreenshotGenerator::GetListPath()
{
    if (!s_listPath.IsEmpty())
        return s_listPath;
    return ZeModule::GetRootDataPath_File_User(Text("screenshots.xml"), false);
}

// Answers the path only; `GeneratePluginScreenshots` creates the folder before it saves into it.
ZeString ZeScreenshotGenerator::GetOutputFolder()
{
    return ZeModule::GetRootDataPath_File_User(Text("SCREENSHOTS"), false);
}

// The trimmed text has four readings: empty sets the plug-in up as it is, a leading "$" marks
// stored settings, and other text names a device if the plug-in offers any, else a preset. An
// unknown name throws. The sample rate is set first, so that each kind of setup already runs at
// 48000 Hz.
void ZeScreenshotGenerator::ApplyScreenshotSettings(ZeAudioPlugin& plugin, const ZeString& text)
{
    ZeString v = text;
    v.Trim();
    plugin.SetSampleRate(48000.0);
    if (v.IsEmpty())
        plugin.Setup();
    else if (v[0] == u'$')
    {
        // The text goes to the reader whole, with the "$" still in front.
        const std::string utf8 = v.ToUTF8();
        ZeMemoryStream stream;
        stream.Write(utf8.data(), static_cast<int64_t>(utf8.size()));
        // Writing leaves the position at the end of the stream; without going back to the start
        // the reader would find nothing.
        stream.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement settings;
        settings.LoadFromStream(stream);
        ZeStoreContext loading{0, &settings};
        plugin.Store(loading);
        plugin.Setup();
    }
    else if (plugin.OffersDevices() && plugin.GetDeviceCount() > 0)
    {
        if (!plugin.SetCurrentDevice(v, true))
            throw ZeException(ZeString(), ZeFormatter(Text("Device '{0}' has not been found.")).AddString(v));
    }
    else
    {
        ZePresetManager& presets = plugin.GetDevicePresetManager();
        // The tree is searched below, so it has to be loaded first. The collected list only points
        // into that tree, which must not be reloaded while the list is in use.
        presets.LoadXML();
        ZeArray<ZeXMLElement*> list;
        ZePresetManager::CollectPresets(presets.GetTree(), list, false);
        bool found = false;
        // The search ends at the first preset that was really applied. If `ApplyPreset` answers
        // false for a matching name, a later preset of the same name still gets its turn.
        for (int32_t i = 0; i < list.Count() && !found; ++i)
            if (list[i]->GetAttributeString(Text("name"), ZeString()).EqualsNoCase(v))
                found = presets.ApplyPreset(*list[i], ZeAudioPluginEditor::Of(plugin).GetEditorWindow());
        if (!found)
            throw ZeException(ZeString(), ZeFormatter(Text("Device '{0}' has not been found.")).AddString(v));
    }
    // Settings can be applied before an editor is shown, as `DocumentAllPlugins` does; an open one
    // is updated at once so that it shows the new state.
    if (ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow())
    {
        editor->UpdateWindow();
        editor->ProcessMessages();
    }
}

int32_t ZeScreenshotGenerator::GeneratePluginScreenshots(ZeAudioPlugin& plugin, const ZeString& outputName,
                                                         bool allStyles, bool doubleSize, bool processAudio,
                                                         ZeXMLElement* entry)
{
    // Held by pointer because they are taken only when the test loop will be played. Declared
    // ahead of the settings guard, they are released after it has put the settings back.
    std::unique_ptr<ZeLockGuard> locked, processing;
    if (processAudio)
    {
        locked = std::make_unique<ZeLockGuard>(plugin.GetPluginLock(), true, 1);
        processing = std::make_unique<ZeLockGuard>(plugin.GetProcessLock(), true, 1);
    }
    ZeProcessingSettingsGuard state(plugin);
    ZeControl* owner = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    ZeWindowsModule* module = EditorModule(plugin);
    // Counts the saved pictures and also numbers their files. It is returned after an error too,
    // and then tells how many pictures were finished.
    int32_t saved = 0;
    // Filled only when the caller passes no entry. The entry then points into this tree, so the
    // tree has to live as long as the entry is used.
    ZeXMLElement list;
    // The plug-in's own style configuration is kept and put back, whatever the series does.
    ZeString ownConfiguration;
    bool hadOwnConfiguration = false;
    bool configurationWritten = false;
    try
    {
        // Devices show their custom GUIs in the pictures (left on in the global configuration), and
        // the pictures keep the sizes the list asks for, larger than the screen or not.
        plugin.SetDeviceCustomGUIEnabled(true);
        ZeWindows::IgnoreScreenLimits();
        if (owner == nullptr || module == nullptr)
            throw ZeException(ZeString(), Text("The plugin has no editor."));
        if (entry == nullptr)
        {
            list.LoadFromFile(GetListPath());
            if (list.HasSubItem(plugin.GetName()))
                entry = list.GetSubItem();
        }
        const ZeArray<ZeString> styles = SeriesStyles(*module, allStyles);
        double scale = 1.0;
        // Cancels the screen's scale, so that pictures come out alike on every screen: at scale
        // 1.5 a double-size series gets 2.0 / 1.5 = 1.33, and 1.33 x 1.5 is 2 again. The lower
        // limit of 0.1 keeps the division away from zero.
        if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
            scale = std::max(0.1, system->GetScale(owner));
        const double resize = (doubleSize ? 2.0 : 1.0) / scale;
        const ZeString folder = GetOutputFolder();
        try
        {
            ZeFile::CreatePath(folder);
        }
        catch (const ZeException&)
        {
        }
        // 0 x 0 means that the editor keeps the size it opens with.
        int32_t width = 0, height = 0;
        if (entry)
        {
            const ZeString size = entry->GetAttributeString(Text("size"), Text("0,0"));
            // Both "1200,800" and "1200;800" are accepted. A pattern counts only when it yields
            // both numbers; otherwise the size stays 0 x 0, just as with a missing attribute.
            for (const char* pattern : {"{0},{1}", "{0};{1}"})
            {
                ZeFormatScanner scanner(Text(pattern), size);
                int32_t w = 0, h = 0;
                scanner.ReadInteger(w).ReadInteger(h);
                if (scanner.GetMatchCount() == 2)
                {
                    width = w;
                    height = h;
                    break;
                }
            }
        }
        const bool hasEasy = plugin.GetMultiParameterCount() > 0;
        std::vector<std::unique_ptr<ZeXMLElement>> configurations;
        bool anySettings = false;
        if (entry)
            for (ZeXMLElement* t = entry->GetFirstSubItem(); t != nullptr; t = t->GetNext())
            {
                if (!t->GetName().EqualsNoCase(Text("settings")))
                    continue;
                anySettings = true;
                // True only for the first style of a settings element, so the easy picture is
                // taken once and the other styles show the edit view. With multi-parameters,
                // styles "A,B" and no "easy" or "edit", A gets easy 1 and edit 0, B gets easy 0
                // and edit 1: one picture each.
                bool easyDefault = hasEasy;
                ZeArray<ZeString> names;
                // The element chooses its own styles: "all", a comma-separated list, or the
                // configured style when left out. The `allStyles` argument therefore matters only
                // for a plug-in without settings elements.
                const ZeString chosen = t->GetAttributeString(Text("styles"), ZeString());
                if (chosen.EqualsNoCase(Text("all")))
                    names = SeriesStyles(*module, true);
                else if (!chosen.IsEmpty())
                    chosen.Split(u',', names, ZeString());
                else
                    names.Add(styles[0]);
                for (int32_t n = 0; n < names.Count(); ++n)
                {
                    const int32_t easy = easyDefault && IntAttribute(*t, "easy", 1) != 0 ? 1 : 0;
                    const int32_t edit = IntAttribute(*t, "edit", easyDefault ? 0 : 1) != 0 ? 1 : 0;
                    configurations.push_back(MakeConfiguration(plugin, names[n], resize, t, easy, edit));
                    easyDefault = false;
                }
            }
        // Without settings elements the entry's own text serves as the settings, and both views
        // are left to their defaults. Three styles of a plug-in with multi-parameters thus give 3
        // x 2 = 6 pictures.
        if (!anySettings)
            for (int32_t n = 0; n < styles.Count(); ++n)
                configurations.push_back(MakeConfiguration(plugin, styles[n], resize, entry, -1, -1));

        const ZeString configurationPath = module->GetStyleSettingsPath(true);
        // Has to come before the loop, whose first step overwrites this very file. The stream is
        // closed at the end of the block, before that write.
        if (ZeFile::FileExists(configurationPath, false))
        {
            ZeFileStream in(configurationPath, ZeFileStream::kRead);
            std::string bytes(static_cast<size_t>(in.GetSize()), '\0');
            in.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
            ownConfiguration = ZeString::FromUTF8(bytes);
            hadOwnConfiguration = true;
        }
        for (const std::unique_ptr<ZeXMLElement>& q : configurations)
        {
            q->SaveXMLToFile(configurationPath, false);
            configurationWritten = true;
            // `GetAttribute` answers the attribute that the preceding `HasAttribute` found; the
            // same pairing is used for "EASY" and "EDIT" below.
            if (q->HasAttribute(Text("PluginSettings")))
                ApplyScreenshotSettings(plugin, q->GetAttribute().ToString());
            const bool easy = hasEasy && (!q->HasAttribute(Text("EASY")) || q->GetAttribute().ToBool());
            const bool edit = !q->HasAttribute(Text("EDIT")) || q->GetAttribute().ToBool();
            // Mode 0 is the easy view and mode 1 the edit view. Both flags set run 0 and 1, easy
            // alone runs 0, edit alone runs 1, and with neither the loop starts above its end and
            // takes no picture.
            for (int32_t mode = easy ? 0 : 1; mode <= (edit ? 1 : 0); ++mode)
            {
                plugin.GetDeviceView().deviceEditMode = mode == 1;
                module->CreateStyle(q.get());
                module->UpdateStyle(nullptr);
                plugin.GetEditorRecord().pluginToolbarCollapsed = true;
                // A new editor window, so that it paints with the style just made.
                plugin.DestroyPluginWindow();
                plugin.ShowEditor();
                // The window has just been made anew, so a pointer from before
                // `DestroyPluginWindow` must not be used for it.
                ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
                if (editor == nullptr)
                    throw ZeException(ZeString(), Text("Window has been unexpectedly closed."));
                if (width != 0 || height != 0)
                    editor->SetSize(ZeSize{width, height});
                LetTheEditorRun(plugin, processAudio);
                // Fetched once more, because the messages pumped while the editor ran can have
                // replaced the window.
                editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
                ZeBitmap shot;
                ZeDocumentationGenerator::CaptureWindow(editor, shot);
                // Two digits at least, counted through all configurations and views of one call:
                // the first file ends in "00.png", the eighth in "07.png". The next call starts at
                // 00 again.
                const ZeString number = ZeFormatter(Text("{0;02}")).AddInteger(saved).GetText();
                shot.SavePNGFile(
                    ZeFile::CombinePath(folder, ZeString(outputName.IsEmpty() ? plugin.GetName() : outputName)
                                                    .Append(number)
                                                    .Append(Text(".png"))));
                ++saved;
            }
        }
        module->ResetStyle(nullptr);
    }
    catch (const ZeException& failure)
    {
        // Failures are shown here and not passed on, so a caller sees them only in the returned
        // count. Pictures saved before the failure stay on disk.
        ShowErrorBox(owner, ZeContentPtr(failure.GetMessage(), 0), ZeString());
    }
    if (configurationWritten && hadOwnConfiguration && module)
    {
        try
        {
            const std::string bytes = ownConfiguration.ToUTF8();
            ZeFileStream out(module->GetStyleSettingsPath(true), ZeFileStream::kWrite | ZeFileStream::kCreate);
            out.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
            // Closed before the style is made again, so that the restored configuration is
            // completely written by then.
            out.Close();
            module->CreateStyle(nullptr);
        }
        catch (const ZeException& failure)
        {
            ShowErrorBox(owner, ZeContentPtr(failure.GetMessage(), 0), ZeString());
        }
    }
    return saved;
}

ZeString ZeScreenshotGenerator::GenerateAllPluginScreenshots(ZeAudioPlugin& current,
                                                             const ZePluginFactoryRegistry& registry, bool allStyles,
                                                             bool doubleSize)
{
    return RunOverListedPlugins(current, registry, "Generating screenshots for all plugins",
                                [allStyles, doubleSize](ZeAudioPlugin& plugin, ZeXMLElement& entry)
                                {
                                    // The entry's "name" only renames the picture files; the entry
                                    // itself was found under the plug-in's registered name.
                                    const ZeString output = entry.GetAttributeString(Text("name"), plugin.GetName());
                                    // Comes before `Setup`, so that the plug-in is set up with the
                                    // eight channels already in place.
                                    if (IntAttribute(entry, "surround", 0) != 0)
                                        plugin.SetHostChannelCount(8);
                                    plugin.SetSampleRate(48000.0);
                                    plugin.Setup();
                                    // `GeneratePluginScreenshots` refuses a plug-in without an
                                    // open editor, so a freshly created one has to show its window
                                    // first.
                                    plugin.ShowEditor();
                                    // Passing the entry saves loading the list again for every
                                    // plug-in; the test loop is always asked for in this run.
                                    GeneratePluginScreenshots(plugin, output, allStyles, doubleSize, true, &entry);
                                });
}

void ZeScreenshotGenerator::DocumentPlugin(ZeAudioPlugin& plugin, const DocumentWriter& writeDocument)
{
    // Devices are documented with their custom GUIs, and windows keep their sizes beyond the
    // screen; both stay so after the run, also when the locks below cannot be taken.
    plugin.SetDeviceCustomGUIEnabled(true);
    ZeWindows::IgnoreScreenLimits();
    ZeLockGuard locked(plugin.GetPluginLock(), true, 1);
    ZeLockGuard processing(plugin.GetProcessLock(), true, 1);
    ZeProcessingSettingsGuard state(plugin);
    ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    // Every window that the documentation is about to capture first hears the test loop, so that
    // its meters and graphs show signal (the event fires only in the manual modes).
    struct LoopWhileDocumenting
    {
        ZeAudioPlugin& plugin;
        explicit LoopWhileDocumenting(ZeAudioPlugin& p)
            : plugin(p)
        {
            // The plug-in's address is the key under which the handler is registered and later
            // removed. The handler keeps a pointer to this object, which is why copying is
            // forbidden below.
            ZeWindows::OnDocumentWindow().AddHandler(
                &plugin,
                [this](ZeControlEventArgs&)
                {
                    // Checked at every event; without the file the windows are documented
                    // silently.
                    if (ZeFile::FileExists(ZePluginOfflineTools::GetTestLoopPath(), false))
                        ZePluginOfflineTools::PlayTestLoop(plugin);
                });
        }
        // Removes everything registered under this plug-in's address, so no other handler of this
        // event that must stay should use the same key.
        ~LoopWhileDocumenting() { ZeWindows::OnDocumentWindow().RemoveHandlersOf(&plugin); }
        LoopWhileDocumenting(const LoopWhileDocumenting&) = delete;
        LoopWhileDocumenting& operator=(const LoopWhileDocumenting&) = delete;
    };
    try
    {
        if (editor == nullptr)
            throw ZeException(ZeString(), Text("The plugin has no editor."));
        if (ZeWindowsModule* module = EditorModule(plugin))
        {
            double scale = 1.0;
            if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
                scale = std::max(0.1, system->GetScale(editor));
            // Starts from the configuration in use and changes only "Resize", so the manual keeps
            // the user's style. When none can be loaded, the size is the only option set.
            ZeXMLElement options(Text("RandomStyle"));
            try
            {
                module->LoadStyleConfiguration(options);
            }
            catch (const ZeException&)
            {
            }
            // Double size whatever the screen's scale: at 1.25 this gives 2.0 / 1.25 = 1.6.
            options.SetAttribute(ZeHashedString(Text("Resize")), ZeVariant(2.0 / scale));
            module->ResetStyle(&options);
            // The window is made again after the style was reset, so that it is built at the new
            // size; its pointer has to be fetched again afterwards.
            ZeAudioPluginEditor::Of(plugin).ReCreatePluginWindow(false);
            editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
        }
        // Lives just as long as the document is being written. When the writer throws, the handler
        // is already removed by the time the error box opens.
        const LoopWhileDocumenting loop(plugin);
        // A given writer replaces the generator's whole run, including its PDF step.
        if (writeDocument)
            writeDocument(*editor);
        else
            ZeDocumentationGenerator::Run(editor);
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(editor, ZeContentPtr(failure.GetMessage(), 0), ZeString());
    }
}

ZeString ZeScreenshotGenerator::DocumentAllPlugins(ZeAudioPlugin& current, const ZePluginFactoryRegistry& registry,
                                                   const DocumentWriter& writeDocument)
{
    // The writer is captured by reference, which is enough because the step runs only inside this
    // call.
    return RunOverListedPlugins(current, registry, "Generating documentation for all plugins",
                                [&writeDocument](ZeAudioPlugin& plugin, ZeXMLElement& entry)
                                {
                                    const ZeXMLElement* chosen = nullptr;
                                    const ZeXMLElement* last = nullptr;
                                    // The first settings element with a "Doc" other than 0 wins,
                                    // else the last one, else the entry itself. "Doc" values 0, 1,
                                    // 2 choose the second element; 0, 0 choose the last.
                                    for (ZeXMLElement* t = entry.GetFirstSubItem(); t != nullptr; t = t->GetNext())
                                    {
                                        if (!t->GetName().EqualsNoCase(Text("settings")))
                                            continue;
                                        last = t;
                                        if (!chosen && IntAttribute(*t, "Doc", 0) != 0)
                                            chosen = t;
                                    }
                                    const ZeXMLElement& settings = chosen ? *chosen : last ? *last : entry;
                                    // Applied before the editor is shown, so the window opens with
                                    // the documented settings. A device or preset name that is not
                                    // found throws here and becomes this plug-in's line in the
                                    // results.
                                    ApplyScreenshotSettings(plugin, settings.GetValue().ToString());
                                    plugin.ShowEditor();
                                    DocumentPlugin(plugin, writeDocument);
                                });
}
