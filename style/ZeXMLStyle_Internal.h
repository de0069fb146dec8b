// Private helpers of ZeXMLStyle: the choice of the styles folder among its candidates, and the
// styles of all of them.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

namespace ze::detail
{
/// The first of the folders that holds a style file ("zestyle", else "zerf"); when none does, the
/// first that exists; empty when none exists. Folders that cannot be listed are passed over.
ZeString FirstFolderWithStyles(const ZeArray<ZeString>& folders);
/// Appends the names (without extension) of the "zestyle" files of every folder, each name once
/// (compared without case, the first folder's spelling kept), sorted without case. Folders that do
/// not exist or cannot be listed are passed over.
void ListStylesIn(const ZeArray<ZeString>& folders, ZeArray<ZeString>& names);
/// The "zestyle" file of the named style in the first of the folders that holds it; empty when
/// none does.
ZeString FindStyleFileIn(const ZeArray<ZeString>& folders, const ZeString& name);
} // namespace ze::detail
