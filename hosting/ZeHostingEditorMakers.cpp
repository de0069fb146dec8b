// The hosting plug-in kinds make their editor objects through the makers that the hosting editors
// install (ZeInstallHostingEditors); without one, a kind shows the plug-in editor.
#include "hosting/ZeAudioPluginListBase.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/ZeAudioPluginMulti.h"
#include "hosting/ZeAudioPluginOrder.h"
#include "hosting/ZeAudioPluginWithEffectPipeline.h"
#include "hosting/instruments/ZeSynthesizer.h"
#include "hosting/multiband/ZeAudioPluginMB.h"

namespace
{

// Picks the editor object for a hosting plug-in kind: each CreateEditorObject below passes itself
// here, and the static maker of that class decides. Kind is the class whose override runs, so a
// subclass without its own override uses the maker of the class it inherits from. An installed
// maker's result is returned as it is, even when null.
template <class Kind> std::unique_ptr<ZeAudioPluginEditorInterface> MakeEditor(Kind& plugin)
{
    if (Kind::s_makeEditor != nullptr)
        return Kind::s_makeEditor(plugin);
    // The qualified call is not virtual; a plain CreateEditorObject call would return to the
    // kind's override and recurse without end.
    return plugin.ZeAudioPlugin::CreateEditorObject();
}

} // namespace

// One maker for each kind, shared by all its instances; installing one affects only editors
// created afterwards.
ZeEditorMaker<ZeAudioPluginListBase> ZeAudioPluginListBase::s_makeEditor = nullptr;
ZeEditorMaker<ZeAudioPluginOrder> ZeAudioPluginOrder::s_makeEditor = nullptr;
ZeEditorMaker<ZeAudioPluginSelector> ZeAudioPluginSelector::s_makeEditor = nullptr;
ZeEditorMaker<ZeAudioPluginModular> ZeAudioPluginModular::s_makeEditor = nullptr;
ZeEditorMaker<ZeAudioPluginMulti> ZeAudioPluginMulti::s_makeEditor = nullptr;
ZeEditorMaker<ZeAudioPluginMB> ZeAudioPluginMB::s_makeEditor = nullptr;
ZeEditorMaker<ZeSynthesizer> ZeSynthesizer::s_makeEditor = nullptr;
ZeEditorMaker<ZeAudioPluginWithEffectPipeline> ZeAudioPluginWithEffectPipeline::s_makeEditor = nullptr;

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginListBase::CreateEditorObject()
{
    return MakeEditor(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginOrder::CreateEditorObject()
{
    return MakeEditor(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginSelector::CreateEditorObject()
{
    return MakeEditor(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginModular::CreateEditorObject()
{
    return MakeEditor(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginMulti::CreateEditorObject()
{
    return MakeEditor(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginMB::CreateEditorObject()
{
    return MakeEditor(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeSynthesizer::CreateEditorObject()
{
    return MakeEditor(*this);
}

// A new kind needs the same three parts: the static maker, its null definition above and an
// override like this.
std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginWithEffectPipeline::CreateEditorObject()
{
    return MakeEditor(*this);
}
