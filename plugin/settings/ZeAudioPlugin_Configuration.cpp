// The configuration files of ZeAudioPlugin ("ZePluginConfiguration.xml" shared by the family,
// "GlobalConfiguration.xml" of one product) with its "DeviceCustomGUI" switch, the default settings every new
// instance loads, and the count of automatable host parameters.
#include "plugin/core/ZeAudioPlugin.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "plugin/settings/ZePluginSettingsFiles.h"
#include "plugin/settings/ZePluginSettings_Internal.h"

#include <exception>

bool ZeAudioPlugin::s_automationCompatibility = false;
bool ZeAudioPlugin::s_confirmationEnabled = true;
bool ZeAudioPlugin::s_allowStyleChangeToFit = true;

namespace
{
/// The module the plug-in's files belong to: the registered program module.
ZeModule* FilesModule()
{
    return ZeModuleFind(ZeString());
}

ZeString ModuleName()
{
    ZeModule* module = FilesModule();
    return module != nullptr ? module->GetApplicationName() : ZeString();
}

/// Loads the file into the element; any ZeException leaves it as it was (so does a file that is no
/// regular file or is larger than a settings file can be, refused at once). The name becomes root.
void LoadSwallowing(ZeXMLElement& element, const ZeString& path, const char* root)
{
    try
    {
        ZeFileStream::CheckUserFile(path, ze::detail::kMaxSettingsFileBytes);
        element.LoadFromFile(path);
    }
    catch (const ZeException&)
    {
    }
    element.SetName(ZeString::FromLatin1(root));
}

/// Before a configuration file is replaced: callers save what they read from it, and a file that
/// holds something but does not load was read as an empty element, so writing it would drop all it
/// holds. Such a file is kept and the save fails naming it; no file, or an empty one, holds nothing.
void KeepUnreadableFile(const ZeString& path)
{
    bool holdsData = true;
    try
    {
        holdsData = ZeFile::FileExists(path, false) ? ZeFile::GetFileSize(path) > 0 : ZeFile::Exists(path, false);
    }
    catch (const ZeException&)
    {
    }
    if (!holdsData)
        return;
    try
    {
        ZeFileStream::CheckUserFile(path, ze::detail::kMaxSettingsFileBytes);
        ZeXMLElement probe;
        probe.LoadFromFile(path);
    }
    catch (const ZeException& e)
    {
        throw ZeException(
            ZeString(),
            ZeFormatter("The settings file \"{0}\" could not be read, so it is not replaced.\n\nError: {1}")
                .AddString(path)
                .AddString(e.GetMessage()),
            e.GetCode());
    }
}

void LogUnexpected(const char* where, const std::exception&)
{
    ZeLogSystemException(where);
}
} // namespace

// ---- the process-wide switches ------------------------------------------------------------------

ZeString ZeAudioPlugin::GetPluginConfigurationPath()
{
    return ZeModule::GetRootDataPath_File_User(ZeString("ZePluginConfiguration.xml"), false);
}

void ZeAudioPlugin::LoadPluginConfiguration(ZeXMLElement& element)
{
    LoadSwallowing(element, GetPluginConfigurationPath(), "Configuration");
}

void ZeAudioPlugin::SavePluginConfigurationFile(ZeXMLElement& element)
{
    const ZeString path = GetPluginConfigurationPath();
    KeepUnreadableFile(path);
    element.SetName(ZeString("Configuration"));
    element.SaveToFile(path, true);
}

void ZeAudioPlugin::ReadPluginConfiguration()
{
    ZeXMLElement configuration;
    LoadPluginConfiguration(configuration);
    for (const ZePluginConfigurationSwitch& s : ZePluginConfigurationSwitches())
        *s.value = ZeReadSettingBool(configuration, s.key, s.defaultValue);
    m_automationCompatibilityV10 = s_automationCompatibility;
}

void ZeAudioPlugin::SavePluginConfiguration()
{
    // The file is read first so that keys of other parts of the system survive the save.
    ZeXMLElement configuration;
    LoadPluginConfiguration(configuration);
    for (const ZePluginConfigurationSwitch& s : ZePluginConfigurationSaveOrder())
        configuration.SetAttribute(ZeHashedString(ZeString::FromLatin1(s.key)), ZeVariant(*s.value));
    SavePluginConfigurationFile(configuration);
}

// ---- the product's configuration ----------------------------------------------------------------

ZeString ZeAudioPlugin::GetGlobalConfigurationPath(bool pluginForm) const
{
    const ZeString name("GlobalConfiguration.xml");
    if (pluginForm)
        return ZeFile::CombinePath(ZeModule::GetDataPath_User(GetIdentifierText(), false), name);
    const ZeString folder = ModuleName();
    if (folder.IsEmpty())
        return ZeModule::GetRootDataPath_File_User(name, false);
    return ZeFile::CombinePath(ZeModule::GetDataPath_User(folder, false), name);
}

void ZeAudioPlugin::LoadGlobalConfiguration(ZeXMLElement& element, bool pluginForm) const
{
    ZeString path;
    try
    {
        path = GetGlobalConfigurationPath(pluginForm);
    }
    catch (const ZeException&)
    {
        element.SetName(ZeString("Configuration"));
        return;
    }
    LoadSwallowing(element, path, "Configuration");
}

void ZeAudioPlugin::SaveGlobalConfiguration(ZeXMLElement& element) const
{
    const ZeString path = GetGlobalConfigurationPath(false);
    KeepUnreadableFile(path);
    element.SetName(ZeString("Configuration"));
    element.RemoveSubItems(ZeString("BandPluginDefaultSettings"));
    element.SaveToFile(path, true);
}

// ---- default settings ---------------------------------------------------------------------------

ZeString ZeAudioPlugin::GetDefaultSettingsPath() const
{
    return ZeFile::CombinePath(ZeModule::GetDataPath_User(ZeString("DefaultSettings"), false),
                               ze::detail::JoinTexts({GetName(), ZeString(".dat")}));
}

ZeString ZeAudioPlugin::GetModuleDefaultSettingsPath() const
{
    const ZeString root = ZeModule::GetDataPath_User(ZeString(), false);
    return ZeFile::CombinePath(ZeFile::CombinePath(root, ModuleName()), ZeString("DefaultSettings.dat"));
}

ZeString ZeAudioPlugin::GetBandDefaultSettingsPath() const
{
    const ZeString root = ZeModule::GetDataPath_User(ZeString(), false);
    return ZeFile::CombinePath(
        ZeFile::CombinePath(root, ze::detail::JoinTexts({ZeString("KorvantaProduction "), ModuleName()})),
        ZeString("BandPluginDefaultSettings.dat"));
}

bool ZeAudioPlugin::LoadDefaultSettings()
{
    try
    {
        ZeString path = GetDefaultSettingsPath();
        if (!ZeFile::Exists(path, false))
            path = GetModuleDefaultSettingsPath();
        if (!ZeFile::Exists(path, false))
            path = GetBandDefaultSettingsPath();
        if (!ZeFile::Exists(path, false))
            return false;
        ZeXMLElement tree;
        {
            ZeFileStream::CheckUserFile(path, ze::detail::kMaxSettingsFileBytes);
            ZeFileStream file(path, ZeFileStream::kRead);
            tree.LoadFromStream(file);
        }
        // A direct load: no locks, undo step or after-load hooks, as at construction.
        ZeStoreContext context{0, &tree};
        Store(context);
        return true;
    }
    catch (const ZeException&)
    {
        return false;
    }
    catch (const std::exception& error)
    {
        LogUnexpected("ZeAudioPlugin::LoadDefaultSettings", error);
        return false;
    }
}

void ZeAudioPlugin::SetDefaultSettingsToCurrent()
{
    try
    {
        ZeXMLElement tree(ZeString("Settings"));
        ZeStoreContext context{ZeStoreContext::kSaving, &tree};
        Store(context);
        tree.SaveToFile(GetDefaultSettingsPath(), true);
    }
    catch (const ZeException&)
    {
    }
    catch (const std::exception& error)
    {
        LogUnexpected("ZeAudioPlugin::SetDefaultSettingsToCurrent", error);
    }
}

void ZeAudioPlugin::ResetDefaultSettings()
{
    using PathOf = ZeString (ZeAudioPlugin::*)() const;
    for (const PathOf pathOf : {&ZeAudioPlugin::GetDefaultSettingsPath, &ZeAudioPlugin::GetModuleDefaultSettingsPath,
                                &ZeAudioPlugin::GetBandDefaultSettingsPath})
    {
        try
        {
            const ZeString path = (this->*pathOf)();
            // A missing file is no failure to report; an empty path is never handed to Delete.
            if (!path.IsEmpty() && ZeFile::Exists(path, false))
                ZeFile::Delete(path);
        }
        catch (const ZeException&)
        {
        }
        catch (const std::exception& error)
        {
            LogUnexpected("ZeAudioPlugin::ResetDefaultSettings", error);
        }
    }
}

bool ZeAudioPlugin::IsDeviceCustomGUIEnabled() const
{
    // The switch is read from the file SetDeviceCustomGUIEnabled writes, so a change is seen at once.
    ZeXMLElement configuration;
    LoadGlobalConfiguration(configuration, false);
    const ZeXMLAttribute* attribute = configuration.FindAttribute(ZeHashedString(ZeString("DeviceCustomGUI")));
    return attribute == nullptr || (attribute->GetValue().ToInt() & 255) != 0;
}

void ZeAudioPlugin::SetDeviceCustomGUIEnabled(bool on) const
{
    ZeXMLElement configuration;
    LoadGlobalConfiguration(configuration, false);
    configuration.SetAttribute(ZeHashedString(ZeString("DeviceCustomGUI")), ZeVariant(static_cast<int8_t>(on ? 1 : 0)));
    SaveGlobalConfiguration(configuration);
}

void ZeAudioPlugin::ToggleDeviceCustomGUI() const
{
    ZeXMLElement configuration;
    LoadGlobalConfiguration(configuration, false);
    const ZeXMLAttribute* attribute = configuration.FindAttribute(ZeHashedString(ZeString("DeviceCustomGUI")));
    const int32_t was = attribute != nullptr ? attribute->GetValue().ToInt() : 1;
    configuration.SetAttribute(ZeHashedString(ZeString("DeviceCustomGUI")), ZeVariant(int32_t{was == 0 ? 1 : 0}));
    SaveGlobalConfiguration(configuration);
}

int32_t ZeAudioPlugin::CountAutomatableParameters() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < GetRecordCount(); ++i)
    {
        const Parameter* record = const_cast<ZeAudioPlugin*>(this)->GetRecord(i);
        if (record != nullptr && record->parameter != nullptr &&
            record->parameter->HasFlag(ZeParameterFlag::Automatable))
            ++count;
    }
    return count;
}
