// ZePluginMaintenance: preset resave and auto-gain runs, device maintenance runs, and the editor
// tools that start them.
#include "tools/maintenance/ZePluginMaintenance.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/state/ZeDevices.h"
#include "plugin/state/ZePluginPresetManager.h"
#include "presets/ZeCategorizer.h"
#include "presets/ZeCurrentPreset.h"
#include "presets/ZePresetManager.h"
#include "tools/ZeDocumentationGenerator.h"
#include "tools/ZeScreenshotGenerator.h"
#include "tools/maintenance/ZeProcessingSettingsGuard.h"
#include "tools/matcher/ZeMachineLearningWindow.h"
#include "tools/matcher/ZeParameterMatcher.h"
#include "tools/render/ZePluginRenderTest.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string_view>

void (*ZePluginMaintenance::s_fixAssignables)(ZeAudioPlugin& plugin, ZeString& report) =
    [](ZeAudioPlugin& plugin, ZeString& report) { FixAssignables(plugin, &report); };

namespace
{
ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

/// The processing dialog of a run over the editor window (none without one).
std::unique_ptr<ZeProcessingDialog> OpenDialog(ZeAudioPlugin& plugin, const ZeString& text, int32_t count, bool cancel)
{
    ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    if (editor == nullptr)
        return nullptr;
    auto dialog = std::make_unique<ZeProcessingDialog>(editor, ZeContentPtr(text, 0), 0.0, double(count), 0.0, cancel,
                                                       1, ZeString());
    dialog->Show();
    return dialog;
}

/// The plug-in's preset manager attached to the plug-in's presets (as the editor's preset bar does).
ZePresetManager& PluginPresets(ZeAudioPlugin& plugin)
{
    auto& manager = static_cast<ZePluginPresetManager&>(plugin.GetPluginPresetManager());
    manager.AttachToPluginFile(ZeAudioPluginEditor::Of(plugin).GetEditorWindow());
    return manager;
}

/// One step of a run over presets: after the preset is loaded, before it is saved.
using PresetStep = std::function<void(ZeAudioPlugin& plugin, const ZeString& name, int32_t index, int32_t count)>;

/// How a failing preset's exception leaves a run over presets.
enum class PresetFailure
{
    NamingThePreset, ///< its message followed by the preset's name, place and the count saved before it
    AsRaised         ///< the exception as the failing step raised it
};

/// Loads every preset of the manager's list in turn, runs the step and saves the preset over
/// itself. A preset that does not load stops the run before anything is written over it: saving
/// the settings that happen to be loaded would replace it with another preset's content. The
/// presets before a failing one are saved already.
int32_t RunOverPresets(ZeAudioPlugin& plugin, ZePresetManager& manager, ZeProcessingDialog* dialog,
                       const PresetStep& step, PresetFailure failureText = PresetFailure::NamingThePreset)
{
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    manager.LoadXML();
    if (!manager.GetLoadError().IsEmpty())
        throw ZeException(ZeString(), manager.GetLoadError());
    const int32_t count = manager.GetPresetCount();
    int32_t saved = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (dialog)
            dialog->CheckCancelled();
        ZeString name;
        try
        {
            ZeArray<ZeXMLElement*> list;
            ZePresetManager::CollectPresets(manager.GetTree(), list, false);
            if (i >= list.Count())
                break;
            ZeXMLElement& preset = *list[i];
            name = ZePresetManager::GetPresetDisplayName(preset, list);
            const ZeString id = ZePresetManager::GetPresetID(preset, list);
            if (!manager.ApplyPreset(preset, window))
                throw ZeException(ZeString(),
                                  ZeFormatter(Text("The preset \"{0}\" could not be loaded.")).AddString(name));
            manager.GetCurrentPreset().id = id;
            manager.GetCurrentPreset().name = name;
            if (step)
                step(plugin, name, i, count);
            if (!manager.ReplaceCurrentPreset(window, false))
                throw ZeException(ZeString(), Text("No preset is selected."));
            ++saved;
        }
        catch (const ZeException& failure)
        {
            if (failureText == PresetFailure::AsRaised)
                throw;
            throw ZeException(ZeString(), ZeFormatter(Text("{0}\n\nPreset \"{1}\" ({2} of {3}) failed; the {4} "
                                                           "presets before it have been saved."))
                                              .AddString(failure.GetMessage())
                                              .AddString(name)
                                              .AddInteger(i + 1)
                                              .AddInteger(count)
                                              .AddInteger(saved)
                                              .GetText());
        }
        if (dialog)
            dialog->AdvanceProgress(1.0, 0, false);
    }
    return saved;
}

/// One preset of an auto-gain run: its line in the debug output, the multiparameters brought up to date, the
/// modulators' switched-off links dropped, then the forced measurement.
void AutoGainStep(ZeAudioPlugin& plugin, const ZeString& name, int32_t index, int32_t count)
{
    ZeDebugOutput(
        ZeFormatter(Text("{0} ({1} of {2})\n")).AddString(name).AddInteger(index).AddInteger(count).GetText());
    for (int32_t m = 0; m < plugin.GetMultiParameterCount(); ++m)
        if (ZeMultiParameter* multi = ZePluginModulation(plugin).GetMultiParameter(m))
            multi->Refresh();
    for (int32_t m = 0; m < plugin.GetModulatorCount(); ++m)
        if (ZeLFO* modulator = ZePluginModulation(plugin).GetModulator(m))
            modulator->RemoveDisabledLinks();
    ZePluginModulation(plugin).ComputeOptimalOutputGain(true);
}

/// The plug-in's state as the text a device list keeps (XML text of its stored tree).
ZeString StateText(ZeAudioPlugin& plugin)
{
    ZeXMLElement state(Text("state"));
    ZeStoreContext saving{ZeStoreContext::kSaving, &state};
    plugin.Store(saving);
    ZeMemoryStream stream;
    state.SaveXML(stream, false, true);
    return ZeString::FromUTF8(
        std::string_view(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize())));
}

/// Loads the plug-in's settings from a state text of a device list (StateText's form).
void LoadStateText(ZeAudioPlugin& plugin, const ZeString& text)
{
    const std::string bytes = text.ToUTF8();
    ZeMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement state;
    state.LoadFromStream(stream);
    // As a device switch of the run, the load stores no undo step of its own.
    std::atomic<int32_t>& suspension = plugin.GetRoot().m_undoSuspension;
    suspension.fetch_add(1);
    struct Resume
    {
        std::atomic<int32_t>& suspension;
        ~Resume() { suspension.fetch_sub(1); }
    } resume{suspension};
    ZeStoreContext loading{0, &state};
    plugin.StoreSettings(loading, false, true);
}

void CollectDeviceElements(ZeXMLElement& element, std::vector<ZeXMLElement*>& found)
{
    for (ZeXMLElement* sub = element.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
    {
        if (sub->GetName().EqualsNoCase(Text("preset")))
            found.push_back(sub);
        CollectDeviceElements(*sub, found);
    }
}

/// A device file of a device-folder plug-in: its name in the device browser and its full path.
struct DeviceFile
{
    ZeString name;
    ZeString path;
};

/// The device files of the plug-in's device folder, in the browser's order, as the folder is now.
std::vector<DeviceFile> DeviceFiles(ZeAudioPlugin& plugin)
{
    ZeCategorizer& categorizer = plugin.GetDeviceBrowserState().categorizer;
    if (categorizer.GetFolder().IsEmpty())
        return {};
    categorizer.LoadCache();
    std::vector<DeviceFile> files;
    for (int32_t i = 0; i < categorizer.GetItemCount(); ++i)
    {
        const ZeString& name = categorizer.GetItem(i)->name;
        files.push_back(DeviceFile{name, categorizer.GetPath(name)});
    }
    return files;
}

/// Repaints the editor window at once (when there is one), so that a run shows each device it works on.
void ShowDevice(ZeAudioPlugin& plugin)
{
    if (ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow())
    {
        editor->UpdateWindow();
        editor->ProcessMessages();
    }
}

/// Loads a device file of a device-folder plug-in without an undo step; one that does not load
/// stops the run (the load has shown why when the file is damaged).
void LoadDeviceFile(ZeAudioPlugin& plugin, const ZeString& name)
{
    if (!plugin.LoadDevice(name, false))
        throw ZeException(ZeString(), ZeFormatter(Text("Device '{0}' could not be loaded.")).AddString(name).GetText());
    ShowDevice(plugin);
}

/// A registered plug-in made without a host for a run over all plug-ins.
std::unique_ptr<ZeAudioPlugin> MakeRunPlugin(const ZePluginFactoryRegistry& registry, const ZeString& name)
{
    std::unique_ptr<ZeAudioPlugin> plugin = registry.CreatePluginForHost(name, nullptr);
    if (!plugin)
        throw ZeException(ZeString(), ZeFormatter(Text("Plugin '{0}' could not be created.")).AddString(name));
    if (plugin->GetName().IsEmpty())
        plugin->SetName(name);
    plugin->InitializePlugin();
    return plugin;
}

/// Which registered names move the progress of a run over the plug-ins with devices.
enum class ProgressStep
{
    EveryName,
    DevicePluginsOnly
};

ZeString RunOverDevicePlugins(const ZePluginFactoryRegistry& registry, void (*run)(ZeAudioPlugin& plugin),
                              ZeAudioPlugin* current, const char* title, ProgressStep step,
                              ZePluginSkipList::PrefixRule prefixRule)
{
    ZeControl* owner = current ? ZeAudioPluginEditor::Of(current)->GetEditorWindow() : nullptr;
    std::unique_ptr<ZeProcessingDialog> dialog;
    if (owner)
    {
        dialog = std::make_unique<ZeProcessingDialog>(owner, ZeContentPtr(Text(title), 0), 0.0,
                                                      double(registry.GetCount()), 0.0, false, 1, Text(title));
        dialog->Show();
    }
    ZeString lines;
    for (int32_t i = 0; i < registry.GetCount(); ++i)
    {
        const ZeString name = registry.GetName(i);
        if (dialog && step == ProgressStep::EveryName)
            dialog->AdvanceProgress(1.0, 0, false);
        if (ZePluginMaintenance::s_deviceRunSkipList.Skips(name, prefixRule))
            continue;
        // A plug-in that cannot be made, shown or set up ends the whole run.
        std::unique_ptr<ZeAudioPlugin> plugin = MakeRunPlugin(registry, name);
        plugin->Setup();
        if (!plugin->HasDevices())
            continue;
        // Run from an editor, each plug-in shows its own editor without the device custom GUI, so that the device
        // changes and repaints of its run have a window.
        if (owner)
        {
            plugin->SetDeviceCustomGUIEnabled(false);
            plugin->ShowEditor();
        }
        plugin->SetSampleRate(48000.0);
        plugin->Setup();
        try
        {
            run(*plugin);
            lines.Append(name).Append(Text(": OK\n"));
        }
        catch (const ZeException& failure)
        {
            // A failing device stops the run over its plug-in only; the run goes on with the next one.
            lines.Append(name).Append(Text("MAIN EXCEPTION: ")).Append(failure.GetMessage()).Append(Text("\n"));
            if (owner)
            {
                ZeControl* shown = ZeAudioPluginEditor::Of(*plugin).GetEditorWindow();
                ShowErrorBox(shown ? shown : owner, ZeContentPtr(failure.GetMessage(), 0), ZeString());
            }
        }
        if (owner)
        {
            plugin->SetDeviceCustomGUIEnabled(true);
            plugin->DestroyPluginWindow();
        }
        if (dialog && step == ProgressStep::DevicePluginsOnly)
            dialog->AdvanceProgress(1.0, 0, false);
    }
    return lines;
}
} // namespace

// ---- Presets --------------------------------------------------------------------------------------

int32_t ZePluginMaintenance::ResavePresets(ZeAudioPlugin& plugin, bool detachDevices)
{
    bool shown = false;
    return ResavePresets(plugin, detachDevices, shown);
}

int32_t ZePluginMaintenance::ResavePresets(ZeAudioPlugin& plugin, bool detachDevices, bool& shown)
{
    shown = false;
    ZeLockGuard locked(plugin.GetPluginLock(), true, 1);
    ZeLockGuard processing(plugin.GetProcessLock(), true, 1);
    ZeProcessingSettingsGuard guard(plugin);
    std::unique_ptr<ZeProcessingDialog> dialog;
    try
    {
        ZePresetManager& manager = PluginPresets(plugin);
        ZeString title = Text(detachDevices ? "Detaching devices and resaving presets for " : "Resaving presets for ");
        title.Append(plugin.GetName());
        dialog = OpenDialog(plugin, title, manager.GetPresetCount(), false);
        PresetStep step;
        if (detachDevices)
            step = [](ZeAudioPlugin& p, const ZeString&, int32_t, int32_t) { p.DetachDevice(); };
        return RunOverPresets(plugin, manager, dialog.get(), step, PresetFailure::AsRaised);
    }
    catch (const ZeException& failure)
    {
        // The run's own failures are shown over the editor before they go on; a run without an editor (the command
        // line) leaves the report to its caller.
        dialog.reset();
        if (ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow())
        {
            ShowErrorBox(editor, ZeContentPtr(failure.GetMessage(), 0), ZeString());
            shown = true;
        }
        throw;
    }
}

ZeString ZePluginMaintenance::ResavePresetsForAllPlugins(ZeAudioPlugin* current,
                                                         const ZePluginFactoryRegistry& registry)
{
    ZeLockGuard locked(current ? &current->GetPluginLock() : nullptr, true, 1);
    ZeLockGuard processing(current ? &current->GetProcessLock() : nullptr, true, 1);
    std::unique_ptr<ZeProcessingSettingsGuard> guard;
    if (current)
        guard = std::make_unique<ZeProcessingSettingsGuard>(*current);
    ZeControl* owner = current ? ZeAudioPluginEditor::Of(*current).GetEditorWindow() : nullptr;
    ZeString lines;
    for (int32_t i = 0; i < registry.GetCount(); ++i)
    {
        const ZeString name = registry.GetName(i);
        std::unique_ptr<ZeAudioPlugin> plugin = MakeRunPlugin(registry, name);
        plugin->Setup();
        // Run from an editor, each plug-in gets an editor of its own for the time of its run, so that its
        // "Resaving presets for" dialog shows over it.
        if (owner)
            plugin->CreateEditor();
        try
        {
            const int32_t saved = ResavePresets(*plugin, false);
            plugin->DestroyPluginWindow();
            lines.Append(ZeFormatter(Text("{0}: {1} presets\n")).AddString(name).AddInteger(saved).GetText());
        }
        catch (const ZeException& failure)
        {
            plugin->DestroyPluginWindow();
            // The plug-in's own run has shown the failure over its editor; the run over all of them shows it once
            // more and stops. Without an editor (the command line) the failure goes on to the caller.
            if (!owner)
                throw;
            ShowErrorBox(owner, ZeContentPtr(failure.GetMessage(), 0), ZeString());
            break;
        }
    }
    return lines;
}

int32_t ZePluginMaintenance::AutoGainPresets(ZeAudioPlugin& plugin)
{
    ZePresetManager& manager = PluginPresets(plugin);
    std::unique_ptr<ZeProcessingDialog> dialog =
        OpenDialog(plugin, Text("Auto-gaining presets"), manager.GetPresetCount(), true);
    ZeProcessingDialog* shown = dialog.get();
    return RunOverPresets(plugin, manager, shown,
                          [shown](ZeAudioPlugin& p, const ZeString& name, int32_t index, int32_t count)
                          {
                              if (shown)
                                  shown->SetText(ZeContentPtr(Text("Auto-gaining preset : ").Append(name), 0), 0, true);
                              AutoGainStep(p, name, index, count);
                          });
}

int32_t ZePluginMaintenance::AutoGainDevicePresets(ZeAudioPlugin& plugin)
{
    ZePresetManager& manager = plugin.GetDevicePresetManager();
    std::unique_ptr<ZeProcessingDialog> dialog = OpenDialog(
        plugin, ZeFormatter(Text("Auto-gaining device presets of {0}")).AddString(plugin.GetDeviceTitle()).GetText(),
        manager.GetPresetCount(), true);
    return RunOverPresets(plugin, manager, dialog.get(),
                          [](ZeAudioPlugin& p, const ZeString& name, int32_t index, int32_t count)
                          { AutoGainStep(p, name, index, count); });
}

int32_t ZePluginMaintenance::AutoGainPresetsInBulk(ZeAudioPlugin& plugin)
{
    plugin.GetPluginSettings().agc = true;
    plugin.SetAGCWindowSeconds(3.0);
    plugin.Setup();
    const bool deviceView =
        plugin.OffersDevices() && plugin.GetDeviceCount() > 0 && !plugin.GetDeviceView().deviceEditMode;
    // An effect's forced measurements switch the option off themselves; an instrument's is switched
    // off here, also when a preset fails or the run is cancelled, before the failure is shown.
    const auto finish = [&plugin]
    {
        if (plugin.GetInputBusCount() != 0)
            return;
        plugin.GetPluginSettings().agc = false;
        plugin.Setup();
        plugin.RequestEditorUpdate(ZeAudioPlugin::kUpdateRepaint);
    };
    int32_t saved = 0;
    try
    {
        saved = deviceView ? AutoGainDevicePresets(plugin) : AutoGainPresets(plugin);
    }
    catch (const ZeException&)
    {
        finish();
        throw;
    }
    finish();
    return saved;
}

ZeString ZePluginMaintenance::AutoGainDevices(ZeAudioPlugin& plugin)
{
    std::unique_ptr<ZeProcessingDialog> dialog =
        OpenDialog(plugin, Text("Auto-gaining devices"), plugin.GetDeviceCount(), true);
    ZeString failures;
    for (int32_t i = 0; i < plugin.GetDeviceCount(); ++i)
    {
        if (dialog)
        {
            dialog->CheckCancelled();
            dialog->SetProgress(i, 0, false);
        }
        const ZeString name = plugin.GetDeviceRecord(i)->name;
        if (dialog)
            dialog->SetText(ZeContentPtr(name, 0), 0, true);
        // A device that cannot be made current ends the run; a failing preset only its device.
        if (!plugin.SetCurrentDevice(name, true))
            throw ZeException(ZeString(), ZeFormatter(Text("Device '{0}' has not been found.")).AddString(name));
        try
        {
            AutoGainDevicePresets(plugin);
        }
        catch (const ZeException& failure)
        {
            // Over the editor the failing device's run shows its error and the run goes on with the next device;
            // without one (the command line) the failures are gathered for the caller.
            if (ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow())
                ShowErrorBox(editor, ZeContentPtr(failure.GetMessage(), 0), ZeString());
            else
                failures.Append(name).Append(Text(": ")).Append(failure.GetMessage()).Append(Text("\n"));
        }
    }
    return failures;
}

// ---- Devices --------------------------------------------------------------------------------------

ZeString ZePluginMaintenance::GetFixLogPath()
{
    const ZeString folder = ZeParameterMatcher::GetOutputFolder();
    ZeFile::CreatePath(folder);
    return ZeFile::CombinePath(folder, Text("FixAssignableForAllDevices.txt"));
}

ZeString ZePluginMaintenance::DeviceFileName(const ZeString& device)
{
    ZeString name;
    for (int32_t i = 0; i < device.Length(); ++i)
    {
        const char16_t c = device[i];
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ')
            name.AppendChar(c);
    }
    return name;
}

void ZePluginMaintenance::FixAssignables(ZeAudioPlugin& plugin, ZeString* report)
{
    ZeAudioPlugin& root = plugin.GetRoot();
    // One undo step of the root: a repair inside another undoable action adds none of its own.
    const bool store = root.m_undoSuspension.load() <= 0 && ZeAudioPluginBase::s_globalUndoSuspension.load() <= 0;
    if (store)
    {
        root.UndoStoreSettings(false);
        root.m_undoSuspension.fetch_add(1);
    }
    struct Release
    {
        ZeAudioPlugin& root;
        bool store;
        ~Release()
        {
            if (store)
                root.m_undoSuspension.fetch_sub(1);
        }
    } release{root, store};

    ZeString listing;
    ZeString duplicities;
    ZeString problems;
    ZePluginModulation(plugin).BuildMappingReport(listing, duplicities, problems);
    const ZeString text = ZeString(problems).Append(duplicities);
    plugin.GetSharedState().ClearReplacementLog();
    // The root's multiparameters and modulators refresh (their switched-off links go) and the
    // editor's controls of them follow.
    root.RefreshLinkOwners();
    // The links' range parameters stay offered only where the root lists them and something
    // targets them; the reset below makes or drops them.
    for (int32_t m = 0; m < root.GetMultiParameterCount(); ++m)
        if (ZeMultiParameter* multi = ZePluginModulation(root).GetMultiParameter(m))
        {
            multi->UpdateLinkParametersUse();
            multi->KeepRangesWhileTargeted(root);
        }
    for (int32_t m = 0; m < root.GetModulatorCount(); ++m)
        if (ZeLFO* modulator = ZePluginModulation(root).GetModulator(m))
        {
            modulator->UpdateLinkParametersUse();
            modulator->KeepRangesWhileTargeted(root);
            // The advanced shape parameters likewise: the generator's "Assignable" option goes off
            // when none of them is targeted.
            modulator->GetShapeParameters().IsAnyTargeted(root);
        }
    // Shapes whose point parameters nothing of the root targets stop offering them; the reset
    // below rebuilds the parameter lists without them.
    for (ZeModulatorSet* set : root.GetModulatorSets())
        set->Actualise(root);
    ZeAudioPlugin::Reset(root, false);
    if (report == nullptr)
    {
        plugin.FlushParameterReplacementLog(true, text);
        return;
    }
    report->Append(text).Append(Text("\n"));
    report->Append(plugin.GetSharedState().TakeReplacementLog()).Append(Text("\n"));
}

void ZePluginMaintenance::FixAssignablesForAllDevices(ZeAudioPlugin& plugin)
{
    if (!plugin.OffersDevices())
        throw ZeException(ZeString(), Text("This plugin doesn't have devices."));
    ZeString log = Text("-------------------------------------------------------\n");
    log.Append(plugin.GetName()).Append(Text("\n"));
    // The log keeps what the run did even when a device stops it.
    struct LogWriter
    {
        ZeString& log;
        ~LogWriter()
        {
            try
            {
                ZeFileStream report;
                report.OpenAppend(GetFixLogPath());
                report.WriteText(log);
                report.Close();
            }
            catch (const ZeException&)
            {
                // A log that cannot be written leaves the devices as the run wrote them.
            }
        }
    } writer{log};
    if (!plugin.IsDeviceListMode())
    {
        // Device files: each one loaded, repaired and written back in turn.
        for (const DeviceFile& device : DeviceFiles(plugin))
        {
            log.Append(Text("DEVICE ")).Append(device.path).Append(Text("\n"));
            LoadDeviceFile(plugin, device.name);
            if (s_fixAssignables)
                s_fixAssignables(plugin, log);
            plugin.SaveDevice(device.name);
        }
        return;
    }
    const ZeString path = plugin.GetDeviceListPath();
    // The whole list is read and every device fixed in memory before any file is touched.
    ZeXMLElement list;
    list.LoadFromFile(path);
    std::vector<ZeXMLElement*> devices;
    CollectDeviceElements(list, devices);
    for (ZeXMLElement* device : devices)
    {
        // A list may hold the devices of other plug-ins too; they stay as they are.
        if (device->HasAttribute(Text("plugin")) && device->GetAttribute().ToString() != plugin.GetPluginIdentifier())
            continue;
        const ZeString name = device->GetAttributeString(Text("Name"), ZeString());
        log.Append(Text("DEVICE ")).Append(name).Append(Text("\n"));
        if (!plugin.SetCurrentDevice(name, true))
        {
            // A device the plug-in's list does not show (outside its directories) is fixed all the same: its state
            // is loaded from its own text, and it is current under its name without a place in the list.
            LoadStateText(plugin, device->GetValue().ToString());
            plugin.SetCurrentDeviceName(name);
            plugin.GetDeviceView().currentDevice = -1;
        }
        ShowDevice(plugin);
        if (s_fixAssignables)
            s_fixAssignables(plugin, log);
        device->SetValue(ZeVariant(StateText(plugin)));
    }
    // The previous list survives one run as ".prev"; the new one is written through a temporary
    // file and a rename, so the list is never missing or half written.
    const ZeString previous = ZeString(path).Append(Text(".prev"));
    if (ZeFile::FileExists(previous, false))
        ZeFile::Delete(previous);
    ZeFile::CopyFile(path, previous);
    list.SaveXMLToFile(path, false);
}

int32_t ZePluginMaintenance::CreateSettingsFilesForAllDevices(ZeAudioPlugin& plugin)
{
    if (!plugin.OffersDevices())
        throw ZeException(ZeString(), Text("This plugin doesn't have devices."));
    const ZeString folder = ZeFile::CombinePath(ZePluginRenderTest::GetTestFolder(), plugin.GetName());
    ZeFile::CreatePath(folder);
    const auto target = [&folder](const ZeString& device, const char* suffix)
    { return ZeFile::CombinePath(folder, DeviceFileName(device).Append(Text(suffix))); };
    int32_t written = 0;
    if (!plugin.IsDeviceListMode())
    {
        for (const DeviceFile& device : DeviceFiles(plugin))
        {
            LoadDeviceFile(plugin, device.name);
            plugin.SaveSettingsFile(target(ZeFile::GetFileNameWithoutExtension(device.path), ".zesettings"), false);
            ++written;
        }
        return written;
    }
    for (int32_t i = 0; i < plugin.GetDeviceCount(); ++i)
    {
        const ZeString name = plugin.GetDeviceRecord(i)->name;
        if (!plugin.SetCurrentDevice(name, true))
            throw ZeException(ZeString(), ZeFormatter(Text("Device '{0}' has not been found.")).AddString(name));
        ShowDevice(plugin);
        plugin.SaveSettingsFile(target(name, ".zesettings"), false);
        ZePluginModulation(plugin).GenerateRandomSettingsForMultiParameters(0.5);
        ShowDevice(plugin);
        plugin.SaveSettingsFile(target(name, "_rand.zesettings"), false);
        written += 2;
    }
    return written;
}

ZePluginSkipList ZePluginMaintenance::s_deviceRunSkipList;

ZeString ZePluginMaintenance::FixAssignablesForAllPlugins(const ZePluginFactoryRegistry& registry,
                                                          ZeAudioPlugin* current)
{
    const ZeString log = GetFixLogPath();
    if (ZeFile::FileExists(log, false))
        ZeFile::Delete(log);
    return RunOverDevicePlugins(
        registry, [](ZeAudioPlugin& plugin) { FixAssignablesForAllDevices(plugin); }, current,
        "Fixing assignables for all plugins", ProgressStep::EveryName, ZePluginSkipList::PrefixRule::LongerNamesOnly);
}

ZeString ZePluginMaintenance::CreateSettingsFilesForAllPlugins(const ZePluginFactoryRegistry& registry,
                                                               ZeAudioPlugin* current)
{
    return RunOverDevicePlugins(
        registry, [](ZeAudioPlugin& plugin) { CreateSettingsFilesForAllDevices(plugin); }, current,
        "Creating zesettings for all plugin devices", ProgressStep::DevicePluginsOnly,
        ZePluginSkipList::PrefixRule::NameItselfToo);
}

// ---- The editor's tools ---------------------------------------------------------------------------

void ZePluginMaintenance::OpenParameterMatcher(ZeAudioPlugin& plugin, const ZePluginFactoryRegistry* registry)
{
    ZeMachineLearningWindow::Open(plugin)->GetMatcher().SetFactory(registry);
}

void ZePluginMaintenance::CloseParameterMatcher(ZeAudioPlugin& plugin)
{
    if (ZeMachineLearningWindow* window = ZeMachineLearningWindow::Find(&plugin))
    {
        window->HideWindow();
        delete window;
    }
}

bool ZePluginMaintenance::RunAutoGainSetTool(ZeAudioPlugin& plugin)
{
    ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    constexpr uint8_t kCtrlShiftAlt = kModifierControl | kModifierShift | kModifierAlt;
    if (editor == nullptr || (editor->GetModifierKeys() & kCtrlShiftAlt) != kCtrlShiftAlt)
        return false;
    try
    {
        AutoGainPresetsInBulk(plugin);
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(editor, ZeContentPtr(failure.GetMessage(), 0), ZeString());
    }
    return true;
}

void ZePluginMaintenance::RunDeveloperTool(ZeAudioPlugin& plugin, const ZeString& tool,
                                           const ZePluginFactoryRegistry* registry)
{
    const auto is = [&tool](const char* name) { return tool == ZeString::FromUTF8(name); };
    ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    const auto show = [editor](const ZeString& title, const ZeString& text)
    {
        if (!text.IsEmpty())
            ShowInformationBox(editor, ZeContentPtr(text, 0), title);
    };
    try
    {
        if (is("Resave presets") || is("Detach devices and resave presets"))
        {
            // A failure the run has shown already is not shown a second time.
            bool shown = false;
            try
            {
                ResavePresets(plugin, is("Detach devices and resave presets"), shown);
            }
            catch (const ZeException&)
            {
                if (!shown)
                    throw;
            }
        }
        else if (is("Resave presets all plugins") && registry)
            ResavePresetsForAllPlugins(&plugin, *registry);
        else if (is("Autogain all device presets"))
            show(ZeString(), AutoGainDevices(plugin));
        else if (is("Fix assignables"))
            FixAssignables(plugin, nullptr);
        else if (is("Fix assignables for all devices"))
            FixAssignablesForAllDevices(plugin);
        else if (is("Fix assignables for all devices all plugins") && registry)
            show(Text("Fixing assignables for all plugins"), FixAssignablesForAllPlugins(*registry, &plugin));
        else if (is("Create zesettings for all devices"))
            CreateSettingsFilesForAllDevices(plugin);
        else if (is("Create zesettings for all devices all plugins") && registry)
            show(Text("Creating zesettings for all plugin devices"),
                 CreateSettingsFilesForAllPlugins(*registry, &plugin));
        else if (is("Screenshots") || is("Screenshots (no processing)") || is("Screenshots (small)"))
            ZeScreenshotGenerator::GeneratePluginScreenshots(plugin, ZeString(), !is("Screenshots (small)"),
                                                             !is("Screenshots (small)"),
                                                             !is("Screenshots (no processing)"), nullptr);
        else if ((is("Screenshots all plugins") || is("Screenshots all plugins (small)")) && registry)
            ZeScreenshotGenerator::GenerateAllPluginScreenshots(plugin, *registry, is("Screenshots all plugins"),
                                                                is("Screenshots all plugins"));
        else if (is("Documentation"))
            ZeScreenshotGenerator::DocumentPlugin(plugin);
        else if (is("Documentation all plugins") && registry)
            ZeScreenshotGenerator::DocumentAllPlugins(plugin, *registry);
        else
            ZePluginRenderTest::RunDeveloperTool(plugin, tool, registry);
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(editor, ZeContentPtr(failure.GetMessage(), 0), ZeString());
    }
}
