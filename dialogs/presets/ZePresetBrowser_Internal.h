// Helpers shared by the preset browser's sources: the error guard of its handlers and small texts.
#pragma once

#include "core/ZeException.h"
#include "dialogs/presets/ZePresetBrowser.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "io/ZeXMLElement.h"

#include <vector>

namespace ze::detail
{
/// Element and attribute names of the preset tree.
inline constexpr char kPresetElement[] = "preset";
inline constexpr char kFolderElement[] = "Directory";

/// The attribute as text, empty when missing.
ZeString PresetText(const ZeXMLElement& element, const char* attribute);
/// The error box with the exception's message on the window.
void ShowPresetError(ZeControl* window, const ZeException& e);

/// Visits every element below the root in pre-order (document order, parents before children).
template <class F> void ForEachBelow(const ZeXMLElement& root, F&& visit)
{
    std::vector<ZeXMLElement*> stack;
    for (ZeXMLElement* e = root.GetLastSubItem(); e; e = e->GetPrev())
        stack.push_back(e);
    while (!stack.empty())
    {
        ZeXMLElement* e = stack.back();
        stack.pop_back();
        visit(*e);
        for (ZeXMLElement* c = e->GetLastSubItem(); c; c = c->GetPrev())
            stack.push_back(c);
    }
}
} // namespace ze::detail

template <class F> void ZePresetBrowser::Guarded(bool recover, F&& action)
{
    try
    {
        action();
    }
    catch (const ZeException& e)
    {
        ze::detail::ShowPresetError(this, e);
        if (!recover)
            return;
        try
        {
            m_manager->ReloadXML();
            RebuildFolderTree();
        }
        catch (const ZeException& again)
        {
            ze::detail::ShowPresetError(this, again);
        }
    }
}
