// ZeDeveloperToolsKit: the developer tools' pieces of the plug-in editor, put over the editor kit of
// the libraries a program links below them.
#pragma once

#include "core/text/ZeString.h"
#include "tools/ZeDocumentationGenerator.h"
#include "tools/maintenance/ZePluginMaintenance.h"
#include "tools/render/ZePluginOfflineTools.h"

#include <cstdint>
#include <utility>

class ZeAudioPlugin;
class ZePluginFactoryRegistry;

/// The editor kit of a program that links the developer tools: the editors and pieces of Base, the
/// highest other kit the program links (ZeModulationEditorKit, ZeHostingEditorKit, ZeCustomGUIKit,
/// or a kit of the program's own derived from one of them), and the developer tools' pieces of the
/// plug-in editor: the developer "Test" window's runs (ZePluginMaintenance::RunDeveloperTool), the AGC
/// Set button's bulk mode, the offline tools (ZePluginOfflineTools) and the parameter matcher's
/// window. A program instantiates it over its highest kit and installs that one object, once, at
/// start:
///
///     static const ZeDeveloperToolsKit<ZeCustomGUIKit> kit(&registry);
///     ZeEditorKit::Install(&kit);
///
/// Installing the kit registers the documentation generator too (ZeDocumentationGenerator::Register),
/// which the "Documentation" entries and the windows' caption clicks with modifiers use. The registry
/// (not owned, null: none) must outlive the kit: the runs over every registered plug-in and the
/// matcher's extra instances make their plug-ins through it. GUI thread.
template <class Base> class ZeDeveloperToolsKit : public Base
{
public:
    /// The base kit is made from the arguments that follow the registry.
    template <class... BaseArguments>
    explicit ZeDeveloperToolsKit(const ZePluginFactoryRegistry* registry, BaseArguments&&... arguments)
        : Base(std::forward<BaseArguments>(arguments)...)
        , m_registry(registry)
    {
    }

    const ZePluginFactoryRegistry* GetRegistry() const noexcept { return m_registry; }

    void RunDeveloperTool(ZeAudioPlugin& plugin, const ZeString& tool) const override
    {
        ZePluginMaintenance::RunDeveloperTool(plugin, tool, m_registry);
    }
    bool RunAutoGainSetTool(ZeAudioPlugin& plugin) const override
    {
        return ZePluginMaintenance::RunAutoGainSetTool(plugin);
    }
    bool HasOfflineTools() const override { return true; }
    void RunBenchmark(ZeAudioPlugin& plugin) const override { ZePluginOfflineTools::RunBenchmark(plugin); }
    void RunRenderTool(ZeAudioPlugin& plugin, int32_t tool) const override
    {
        ZePluginOfflineTools::RunRenderTool(plugin, tool);
    }
    ZeString ProcessAudioFiles(ZeAudioPlugin& plugin, const ZeArray<ZeString>& files, bool write,
                               bool analyse) const override
    {
        return ZePluginOfflineTools::ProcessAudioFiles(plugin, files, write, analyse);
    }
    void GenerateImpulseResponse(ZeAudioPlugin& plugin, const ZeString& path) const override
    {
        ZePluginOfflineTools::GenerateImpulseResponse(plugin, path);
    }
    void OpenParameterMatcher(ZeAudioPlugin& plugin) const override
    {
        ZePluginMaintenance::OpenParameterMatcher(plugin, m_registry);
    }
    void CloseParameterMatcher(ZeAudioPlugin& plugin) const override
    {
        ZePluginMaintenance::CloseParameterMatcher(plugin);
    }

protected:
    /// The base kit's installation, then the documentation generator's.
    void OnInstall() const noexcept override
    {
        Base::OnInstall();
        ZeDocumentationGenerator::Register();
    }

private:
    const ZePluginFactoryRegistry* m_registry;
};
