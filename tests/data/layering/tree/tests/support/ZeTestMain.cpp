#include "core/ZeValue.h"
