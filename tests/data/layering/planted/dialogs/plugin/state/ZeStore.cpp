// The parameters' store.
#include "plugin/parameters/ZeParameter.h"

#include "dialogs/ZeDialog.h"
