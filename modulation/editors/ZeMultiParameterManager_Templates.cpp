// ZeMultiParameterManager: the template actions of the manager, saving and applying a template of
// the multiparameter list with their error and information boxes.
#include "modulation/editors/ZeMultiParameterManager.h"

#include "core/ZeException.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <vector>

// Saves or applies a multiparameter template through the list and turns a ZeException into an
// error box, so that exception does not reach the caller. Saving is a single guarded call.
// Processing depends on a callback the list runs before it applies anything: the callback sets a
// flag, and that flag decides whether the action reports a change at all.
void ZeMultiParameterManager::SaveTemplateAction(ZeMultiParameterList& list, const ZeString& path,
                                                 const std::vector<bool>& selected, const ZeTemplateInclude& include)
{
    try
    {
        list.SaveTemplate(path, selected, include);
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(nullptr, ZeContentPtr(e.GetMessage(), 24), ZeString());
    }
}

bool ZeMultiParameterManager::ProcessTemplateAction(ZeMultiParameterList& list, const ZeString& path,
                                                    const std::function<void()>& beforeApplying)
{
    bool applying = false;
    try
    {
        const std::vector<ZeString> unidentified = list.ProcessTemplate(path,
                                                                        [&]
                                                                        {
                                                                            // The flag is set before beforeApplying runs, so it
                                                                            // holds even when that function is empty or throws a
                                                                            // ZeException.
                                                                            applying = true;
                                                                            if (beforeApplying)
                                                                                beforeApplying();
                                                                        });
        // Without the callback nothing was applied, so the method leaves before the viewer and the
        // change notification.
        if (!applying)
            return false;
        if (!unidentified.empty())
        {
            ZeString text("<b>Following multiparameters haven't been identified in the template:</b><p><p>");
            for (const ZeString& name : unidentified)
            {
                text.Append(name);
                text.Append(ZeString("<p>"));
            }
            ShowInformationViewer(nullptr, ZeContentPtr(text, 24), ZeString("Information"), false, ZeContentPtr(),
                                  ZeContentPtr());
        }
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(nullptr, ZeContentPtr(e.GetMessage(), 24), ZeString());
    }
    // A caught failure arrives here too: the values are announced as changed and the answer is
    // true, so true does not mean success.
    list.GetPlugin()->NotifyValuesChanged();
    return true;
}
