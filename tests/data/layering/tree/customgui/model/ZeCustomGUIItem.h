// ZeCustomGUIItem: an item of a custom GUI, its settings and its list of choices.
#pragma once

#include "controls/lists/ZeListModel.h"
#include "customgui/runtime/ZeGUIDefinition.h"
#include "bindings/ZeValueBinding.h"
#include "plugin/parameters/ZeParameter.h"

struct ZeCustomGUIItem
{
    ZeListModel choices;
    ZeGUIDefinition stored;
    ZeValueBinding binding;
};
