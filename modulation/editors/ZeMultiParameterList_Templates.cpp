// ZeMultiParameterList's template actions of the multiparameter manager: saving and applying a
// template with their error and information boxes.
#include "modulation/multiparameters/ZeMultiParameterList.h"

#include "core/ZeException.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <vector>

// A ZeException from SaveTemplate ends here as an error box without an owner control. Nothing is
// returned, so a caller cannot tell a failed save from a good one.
void ZeMultiParameterList::SaveTemplateAction(const ZeString& path, const std::vector<bool>& selected,
                                              const ZeTemplateInclude& include)
{
    try
    {
        SaveTemplate(path, selected, include);
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(nullptr, ZeContentPtr(e.GetMessage(), 24), ZeString());
    }
}

void ZeMultiParameterList::ProcessTemplateAction(const ZeString& path)
{
    try
    {
        const std::vector<ZeString> unidentified = ProcessTemplate(path);
        // Unmatched names are not an error: the template has been processed by now, and the names
        // are gathered into one box, each closed by its own paragraph tag.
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
    // Stands outside the try block, so listeners are also told after a failure, which may have
    // come when some values had already changed.
    m_plugin->NotifyValuesChanged();
}
