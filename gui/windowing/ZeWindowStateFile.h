// ZeWindowStateFile: where a window's state file lives, and reading and writing it.
#pragma once

#include "core/ZeForward.h"

class ZeXMLElement;

/// The state file of a window: "Window_{0}.winstate" with the window's id, in the per-user data
/// folder, holding an element tree with the root "ControlState", stored compressed (ZBL, or XML
/// text while "DisableZBL" is on). Window ids come from layout files, so an id that would name a
/// file outside the folder is refused. Any thread; nothing is shared.
class ZeWindowStateFile
{
public:
    /// "Window_" + id + ".winstate"; throws ZeException "Invalid window id for a state file."
    /// (code 256) for an empty id or one with a path separator, a control character, or the
    /// names "." or "..".
    static ZeString GetFileName(const ZeString& windowId);
    /// The file's full path in the folder (see GetFileName for the refusals).
    static ZeString GetPath(const ZeString& folder, const ZeString& windowId);
    /// Writes the tree (renamed "ControlState") through a temporary file; answers true when
    /// writing failed (the old file then stays as it was). Never throws.
    static bool Save(const ZeString& path, ZeXMLElement& state) noexcept;
    /// Reads the file into the tree; false when there is none or it cannot be read. Never throws.
    static bool Load(const ZeString& path, ZeXMLElement& state) noexcept;
};
