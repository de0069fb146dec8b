// Application: the program's module.
#pragma once

#include "plugin/parameters/ZeParameter.h"
