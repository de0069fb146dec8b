// ZeCustomGUIArrangement: how the designer's window places the items.
#pragma once

#include "customgui/model/ZeCustomGUIItem.h"
#include "dialogs/ZeDialog.h"

struct ZeCustomGUIArrangement : ZeDialog
{
    ZeCustomGUIItem placed;
};
