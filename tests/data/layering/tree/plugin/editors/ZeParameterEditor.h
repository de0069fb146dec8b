// ZeParameterEditor: the editor of a parameter, a dialog.
#pragma once

#include "dialogs/ZeDialog.h"
#include "plugin/parameters/ZeParameter.h"

struct ZeParameterEditor : ZeDialog
{
    ZeParameter* edited = nullptr;
};
