// The parameters' store.
#include "plugin/parameters/ZeParameter.h"
