// ZePluginEditorKit: the plug-in editor for every plug-in kind, and the kit the editors ask.
#include "plugin/editors/window/ZePluginEditorKit.h"

#include "core/text/ZeString.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

std::unique_ptr<ZeAudioPluginEditorInterface> ZePluginEditorKit::MakeEditor(ZeAudioPlugin& plugin) const
{
    return std::make_unique<ZeAudioPluginEditor>(plugin);
}

const ZePluginEditorKit& ZePluginEditorKit::Get() noexcept
{
    static const ZePluginEditorKit kPlain;
    const auto* installed = dynamic_cast<const ZePluginEditorKit*>(ZeEditorKit::GetInstalled());
    return installed != nullptr ? *installed : kPlain;
}

ZeString ZePluginEditorKit::ProcessAudioFiles(ZeAudioPlugin& /*plugin*/, const ZeArray<ZeString>& /*files*/,
                                              bool /*write*/, bool /*analyse*/) const
{
    return ZeString();
}
