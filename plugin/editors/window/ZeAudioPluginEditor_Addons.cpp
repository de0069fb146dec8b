// The plug-in's addon questions: the requirement check after a device load and the missing-samples
// notice, both offering the companion installer.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeCompanionLaunch.h"
#include "plugin/products/ZeCompanionProgram.h"
#include "plugin/state/ZeDevices.h"

namespace
{
// Asks the user about missing addons and, on consent, starts the companion program with the names
// of what is needed. CheckDeviceRequirements gathers the device's requirements, the missing names
// and the companion's product list, and leaves it to ZeDecideAddonRequirements whether to ask at
// all. ShowMissingSamplesNotice asks without such a decision and takes its addons from two editor
// options. Both wrap their question as markup content through the helper here and share one title.
ZeContentPtr AddonQuestionContent(const ZeString& markup)
{
    ZeContentPtr content(ZeString(), 24);
    content.Edit().SetSTMLText(markup);
    return content;
}

const char kAddonQuestionTitle[] = "Samples are missing. Run ZeTrovalin?";
} // namespace

void ZeAudioPluginEditor::CheckDeviceRequirements(const std::vector<ZeString>& missing)
{
    // The flag is set further down by a negative answer; once set, a check ends here before the
    // product list is loaded.
    if (m_plugin.IsAddonQuestionIgnored())
        return;
    ZeXMLElement products;
    const bool listed = ZeLoadCompanionProductList(products);
    // A device file names its addons in its information; the device list's devices name none.
    const ZeString requirements =
        m_plugin.UsesDeviceList() ? ZeString() : m_plugin.GetDeviceBrowserState().info.Requirements;
    // A null product list tells the decision that none could be loaded, which an empty element
    // would not show.
    const ZeAddonRequirementDecision decision =
        ZeDecideAddonRequirements(m_plugin.GetCurrentDeviceName(), requirements, missing, listed ? &products : nullptr);
    if (!decision.ask)
        return;
    ZeControl* owner = GetEditorWindow() ? GetEditorWindow() : GetEditorContainer();
    const int32_t answer = AskQuestionYesNoIgnore(
        owner, AddonQuestionContent(ZeAddonRequirementQuestion(decision, m_plugin.GetPluginIdentifier())), 1,
        ZeString::FromUTF8(kAddonQuestionTitle));
    // Any answer other than a negative one or 1 changes nothing, so a later check can ask again.
    if (answer < 0)
        m_plugin.SetAddonQuestionIgnored(true);
    else if (answer == 1)
        ZeRunCompanionProgram(owner, decision.addons);
}

void ZeAudioPluginEditor::ShowMissingSamplesNotice(bool skip)
{
    if (skip)
        return;
    // The ignore flag is not consulted on this path; only the caller's skip argument suppresses
    // the notice.
    const ZeString addons = ZeEssentialAddons(m_plugin.GetEditorOptions().zeQuillonEssentialsRequired,
                                              m_plugin.GetEditorOptions().zeKestrinEssentialsRequired);
    ZeControl* owner = GetEditorWindow() ? GetEditorWindow() : GetEditorContainer();
    if (AskQuestion(owner, AddonQuestionContent(ZeMissingSamplesQuestion(m_plugin.GetPluginIdentifier())), true,
                    ZeString::FromUTF8(kAddonQuestionTitle)))
        ZeRunCompanionProgram(owner, addons);
}
