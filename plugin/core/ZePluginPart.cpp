// ZePluginPart's out-of-line member, which keeps the part's vtable and type information with the
// plug-in base.
#include "plugin/core/ZePluginPart.h"

ZePluginPart::~ZePluginPart() = default;
