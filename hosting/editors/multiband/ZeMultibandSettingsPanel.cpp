// ZeMultibandSettingsPanel and the multiband plug-in's settings window hook.
#include "hosting/editors/multiband/ZeMultibandSettingsPanel.h"

#include "controls/ZeCheckBox.h"
#include "controls/panels/ZePanel.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/multiband/ZeAudioPluginMB.h"

namespace
{
// The check boxes of the dry/wet panel come from a constant table: each row joins a caption and a
// help text to one bool of the plug-in. The constructor walks the rows and binds a box to that
// bool in the plug-in it was given, so the setting itself lives in the plug-in and not in the
// table or the window. The editor's hook at the end creates the window for the editor's own
// plug-in.
struct DryWetSwitch
{
    const char* caption;
    // A pointer to member says which bool is meant but not whose, so one constant table serves
    // every plug-in instance; the object is supplied only when the box is made.
    bool ZeAudioPluginMB::*flag;
    const char* help;
};

// The row order is the order in which the boxes enter the grid, and a further row gets its box
// without any change to the constructor.
const DryWetSwitch kDryWetSwitches[] = {
    {"Band gain", &ZeAudioPluginMB::DryWetAffectsInputGain,
     "<name>Band gain</name> makes the global <reference>dry/wet</reference> parameter affect the input gain of each "
     "band. In a way you may say that the input gain settings of all bands are applied to wet only when this is "
     "enabled. This is suitable in most cases, because that way lowering dry/wet to 0% provides a true \"dry\" "
     "response. If this is not enabled and dry/wet is 0% the output will still be affected by the input gain of each "
     "band."},
    {"Band panorama", &ZeAudioPluginMB::DryWetAffectsInputPan,
     "<name>Band panorama</name> makes the global <reference>dry/wet</reference> parameter affect the input panorama "
     "of each band. In a way you may say that the input panorama settings of all bands are applied to wet only when "
     "this is enabled. This is suitable in most cases, because that way lowering dry/wet to 0% provides a true "
     "\"dry\" response. If this is not enabled and dry/wet is 0% the output will still be affected by the input "
     "panorama of each band."},
    {"Global input gain", &ZeAudioPluginMB::MBDryWetAffectsInputGain,
     "<name>Global input gain</name> makes the global <reference>dry/wet</reference> parameter affect the global "
     "input gain. This is usually not desired, because the input gain affects the functionality of most plugins, so "
     "this would affect the processed signal, which is not necessary, because the dry/wet itself is creating the mix "
     "between the dry and wet signals. However this control may be handy in specific creative scenarios."},
    {"Global output gain", &ZeAudioPluginMB::MBDryWetAffectsOutputGain,
     "<name>Global output gain</name> makes the global <reference>dry/wet</reference> parameter affect the global "
     "output gain. In a way you may say that the output gain is applied to wet only when this is enabled. This is "
     "suitable in most cases, because that way lowering dry/wet to 0% provides a true \"dry\" response. If this is "
     "not enabled and dry/wet is 0% the output will still be affected by the global output gain."},
};
} // namespace

// The base class is constructed before this body runs, so its left column can be used here. The
// plug-in must not be null, as the loop takes addresses inside it.
ZeMultibandSettingsPanel::ZeMultibandSettingsPanel(ZeControl* parent, ZeAudioPluginMB* plugin)
    : ZePluginSettingsWindow(parent, plugin)
{
    m_dryWet = AddSettingsPanel(m_left, "Dry/Wet affects...", "Dry/Wet affects...", "");
    m_dryWet->SetHelp(ZeString::FromUTF8(
        "<name>Dry/Wet affects... panel</name> controls which multiband parameters are affected by the global "
        "dry/wet controls. Dry/Wet generally controls the mix between the processed and input signal, however it is "
        "often advantageous to support its function with other parameter. In most cases it is good to enable "
        "everything except for global input gain. However note that this 'default' is not specified for most "
        "plugins for sake of maintaining backwards compatibility."));
    // The panel is the parent of both the grid and the boxes; the grid receives each box
    // separately through AddControl.
    auto* grid = new ZeLayoutGrid(m_dryWet, 1);
    for (const DryWetSwitch& s : kDryWetSwitches)
    {
        // For the first row this is "Band gain", and the box below is bound to
        // plugin->DryWetAffectsInputGain.
        const ZeString caption = ZeString::FromUTF8(s.caption);
        // A bool's byte holds 0 or 1, the check box's own states.
        auto* box = new ZeCheckBox(m_dryWet, caption, ZeContentPtr(caption, 24),
                                   ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(&(plugin->*s.flag))));
        box->SetHelp(ZeString::FromUTF8(s.help));
        grid->AddControl(box);
    }
}

// Passing the address of the editor's own plug-in meets the constructor's need for a non-null
// pointer.
ZeControl* ZeAudioPluginMBEditor::CreateSettingsPanel(ZeControl* parent)
{
    return new ZeMultibandSettingsPanel(parent, &m_plugin);
}
