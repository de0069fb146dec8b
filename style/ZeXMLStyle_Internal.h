// Private helpers of ZeXMLStyle: the choice of the styles folder among its candidates.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

namespace ze::detail
{
/// The first of the folders that holds a style file ("zestyle", else "zerf"); when none does, the
/// first that exists; empty when none exists. Folders that cannot be listed are passed over.
ZeString FirstFolderWithStyles(const ZeArray<ZeString>& folders);
} // namespace ze::detail
