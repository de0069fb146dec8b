// The names of the standard icons.
#include "style/ZeStandardIcons.h"

const char* const g_zeStandardIconNames[138] = {
#include "style/ZeStandardIconNames.inc"
};
