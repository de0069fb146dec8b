// The plug-in state chunk that a host keeps in its project: ZeAudioPluginInterface::SaveState and
// ZeAudioPluginInterface::LoadState.
#include "plugin/core/ZeAudioPluginInterface.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"

void ZeAudioPluginInterface::SaveState(ZeStream& target)
{
    ZeAudioPlugin* plugin = m_plugin.get();
    if (plugin == nullptr)
        return;
    try
    {
        // The host's chunk is named after the plug-in's name (a settings snapshot after its
        // identifier); either loads whatever its root is called.
        ZeXMLElement tree(ZeAudioPlugin::SettingsRootName(plugin->GetName()));
        ZeStoreContext context{ZeStoreContext::kSaving, &tree};
        plugin->StoreSettings(context, true, true);
        // The whole chunk is made before the host's stream sees a byte, so that a failure never
        // leaves a truncated chunk there for the host to keep.
        ZeMemoryStream chunk;
        tree.SaveToStream(chunk, true);
        target.Write(chunk.GetData(), chunk.GetSize());
    }
    catch (const ZeException& e)
    {
        ShowWarningMessage(ZeFormatter("Error saving plugin settings for {0}.\n\n{1}")
                               .AddString(plugin->GetName())
                               .AddString(e.GetMessage()));
    }
}

bool ZeAudioPluginInterface::LoadState(const void* data, int64_t size)
{
    ZeAudioPlugin* plugin = m_plugin.get();
    if (plugin == nullptr)
        return false;
    try
    {
        ZeMemoryStream stream;
        if (size > 0 && data != nullptr)
            stream.AttachBuffer(const_cast<void*>(data), size);
        ZeXMLElement tree;
        tree.LoadFromStream(stream);
        ZeStoreContext context{0, &tree};
        plugin->StoreSettings(context, true, true);
        return true;
    }
    catch (const ZeException& e)
    {
        ShowWarningMessage(ZeFormatter("Error loading plugin settings for {0}.\n\n{1}")
                               .AddString(plugin->GetName())
                               .AddString(e.GetMessage()));
        return false;
    }
}
