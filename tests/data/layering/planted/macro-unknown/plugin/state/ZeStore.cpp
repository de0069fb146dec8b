// The parameters' store.
#include "plugin/parameters/ZeParameter.h"

#define ZE_STRINGIFY(x) #x
#include ZE_STORE_HEADER
#include ZE_STRINGIFY(dialogs/ZeDialog.h)
