// The out-of-line members of ZePluginPart and ZePluginPartMaker, which keep their vtables and type
// information with the plug-in base.
#include "plugin/core/ZePluginPart.h"

#include "plugin/core/ZeAudioPlugin.h"

ZeControl* ZePluginPart::CreateDocumentedEditor()
{
    return nullptr;
}

int32_t ZePluginPartMaker::FindOutputGainParameter(ZeAudioPlugin& plugin) const
{
    return plugin.FindFlaggedOutputGain();
}
