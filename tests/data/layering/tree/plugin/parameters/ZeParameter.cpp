#include "plugin/parameters/ZeParameter.h"
