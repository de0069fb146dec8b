#include "customgui/model/ZeCustomGUIItem.h"
