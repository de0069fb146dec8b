// The parameters' store.
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/ZeParameterHeaders.h"

#include ZE_STORE_DIALOG // the store's dialog
