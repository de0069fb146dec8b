// ZeEnvelopeCurve: its help items and the documentation of its menu.
#include "graphs/ZeEnvelopeCurve.h"

#include "core/ZeVariant.h"
#include "core/settings/ZeGlobalSettings.h"
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"
#include "io/xml/ZeXMLElement.h"

// Fills the help entry of an envelope curve and lets its context menu be documented without
// opening it on screen. GetHelp writes a title, a description and one sub-item for each mouse or
// key action into the caller's element. Document builds the menu for the current selection and
// passes it to a documenter callback, if one is set.
void ZeEnvelopeCurve::GetHelp(ZeXMLElement& element)
{
    // Tests kInteractive alone, so a hidden curve still gives help, unlike with IsInteractive,
    // which also asks for kVisible.
    if (!(flags & kInteractive))
        return;
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Envelope graph")));
    element.SetAttribute(
        ZeHashedString(ZeString("control")),
        ZeVariant(ZeString(
            "Envelope graph provides an extremely advanced way to edit any kind of shape that you can imagine. An "
            "envelope has a potentially unlimited number of points, connected by several types of curves with "
            "adjustable curvature (drag the dot in the middle of each arc) and the surroundings of each point can also "
            "be automatically smoothed using the smoothness (horizontal pull rod) control. You can also literally draw "
            "the shape in drawing mode (available via the main context menu).")));
    // Each entry becomes one help item. Adjacent literals join into one string, so the comma at
    // the end of an entry is what separates it from the next.
    static const char* const kItems[] = {
        "<control>Left mouse button</control> can be used to select points. If there is a <i>point</i>, you can move "
        "it (or the entire selection) by dragging it. If there is a <i>curvature circle</i>, you can set up its "
        "tension by dragging it. If there is a <i>line</i>, you can drag both edge points of it. If there is a "
        "<i>smoothing controller</i>, you can drag its size. Hold <control>Shift</control> to drag more precisely. "
        "Hold <control>Ctrl</control> to create a new point and to remove any points above or below.",
        "<control>Left mouse button double click</control> can be used to create a new point. If there is a "
        "<i>point</i>, it will be removed instead. If there is a <i>curvature circle</i>, zero tension will be set. If "
        "there is a <i>smoothing controller</i>, zero size will be set.",
        "<control>Right mouse button</control> shows a context menu relevant to the object under the cursor or to the "
        "entire selection. Hold <control>Ctrl</control> to create or remove any points above or below.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or below. It is "
        "the same as holding Ctrl and dragging using left mouse button.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller. If no point is selected, then "
        "all points are modified.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected points.",
    };
    for (const char* text : kItems)
        element.AddSubItem(ZeString("controlitem"))->SetValue(ZeVariant(ZeString::FromUTF8(text)));
}

// Does nothing when the global doc setting is 2 or the curve has no envelope.
void ZeEnvelopeCurve::Document(ZeGraphEditor& ed, void* record)
{
    if (ZeGetGlobalSettings().doc == 2 || envelope == nullptr)
        return;
    // The menu gets a pointer to this array, so the array is declared first and outlives it.
    ZeArray<ZeEnvelopePoint*> selection;
    ZeEnvelopeGraphMenu::GetSelection(*this, selection);
    ZeEnvelopeGraphMenu menu(&ed, this, ZePoint{0, 0}, &selection, true);
    // The callback is optional; without it the menu is built and dropped, and record stays
    // untouched.
    if (ZeEnvelopeGraphMenu::s_popupDocumenter != nullptr)
        ZeEnvelopeGraphMenu::s_popupDocumenter(menu, record, ZeString(), 1);
}
