// ZeFolderTreeToXML: a folder tree listed into "file" and "dir" elements.
#pragma once

#include "core/text/ZeString.h"

class ZeXMLElement;

/// Appends to parent a "file" element per file of the folder root/sub, then a "dir" element per
/// sub-folder filled the same way before the next, depth first; each has the text attribute
/// "path" with the path relative to root. Both lists are in natural order. An empty folder adds
/// nothing. The listing's failures pass on.
void ZeFolderTreeToXML(const ZeString& root, ZeXMLElement& parent, const ZeString& sub);
