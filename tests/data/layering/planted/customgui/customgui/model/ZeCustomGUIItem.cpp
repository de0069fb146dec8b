#include "customgui/model/ZeCustomGUIItem.h"

#include "controls/lists/ZeListModel.h"
#include "customgui/designer/ZeCustomGUIArrangement.h"
#include "customgui/runtime/ZeCustomEditor.h"
#include "gui/ZeWidget.h"
