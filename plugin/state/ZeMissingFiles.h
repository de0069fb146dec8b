// ZeMissingFiles: matching the files a plug-in's settings miss against the files found in a folder.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <vector>

/// A missing file and the found file proposed in its place.
struct ZeFileReplacement
{
    ZeString missing;
    ZeString found;
};

/// For each missing path in turn, the found path that shares the longest end with it (letter case
/// ignored, ties to the first such path in the order of the reversed paths), when that common end
/// covers at least the missing file's name; missing files without one are left out. report gets a
/// line "missing -> found" for each proposal. Pure; any thread.
std::vector<ZeFileReplacement> ZeMatchMissingFiles(const std::vector<ZeString>& missing, const ZeArray<ZeString>& found,
                                                   ZeString& report);
