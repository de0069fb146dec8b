// ZeHostingEditorKit: the hosting editors' editor kit, which makes the editors of the hosting
// plug-in kinds.
#pragma once

#include "modulation/editors/ZeModulationEditorKit.h"

/// The editor kit of a program that links the hosting editors: the module lists (the order and the
/// selector plug-ins), the modular designer, the tabbed multi-plug-in, the multiband plug-in, the
/// synthesizer and the effect pipeline's owner get the editors of their kinds
/// (ZeHostedPluginEditors.h, ZeEffectPipelinePluginEditor.h); every other plug-in gets what the
/// modulation editors' kit below makes, and the modulation parts get their editor pieces from it.
/// A plug-in class of one of these kinds shows its kind's editor unless it makes its own
/// (ZeAudioPlugin::CreateEditorObject). A program installs one object of the highest kit class it
/// links, once, at start (ZeEditorKit::Install); a kit of the custom GUI or of the developer tools
/// over this one makes the same editors. GUI thread.
class ZeHostingEditorKit : public ZeModulationEditorKit
{
public:
    std::unique_ptr<ZeAudioPluginEditorInterface> MakeEditor(ZeAudioPlugin& plugin) const override;
};
