// The item editors of the Panel, Text, Image, Slider, XYPad and Order items.
#include "customgui/design/ZeCustomGUIDisplayItems.h"
#include "customgui/design/ZeCustomGUIPanelItem.h"
#include "customgui/design/ZeCustomGUIValueItem.h"
#include "customgui/design/ZeCustomGUIXYPadItem.h"
#include "gui/ZeControl.h"

void ZeCustomGUIImageItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
}

void ZeCustomGUIOrderItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
}

void ZeCustomGUIPanelItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
}

void ZeCustomGUITextItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
}

void ZeCustomGUISliderItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
}

void ZeCustomGUIXYPadItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
}
