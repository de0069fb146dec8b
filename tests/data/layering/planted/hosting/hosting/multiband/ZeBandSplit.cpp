#include "hosting/multiband/ZeBandSplit.h"

#include <controls/ZeKnob.h>
