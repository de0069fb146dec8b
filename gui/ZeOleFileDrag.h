// ZeOleFileDrag: the drag of one file out of the program to other programs.
#pragma once

#include "core/ZeForward.h"

/// Drags a file out of the program with the desktop's drag protocol: the pointer carries the
/// file, offered as its URI in a "text/uri-list", to whichever window takes dropped files, of
/// another program or of this one; letting go of the button drops it where the window under the
/// pointer accepts it, Escape cancels. The drag loop is modal, and the program's messages keep
/// being dispatched while it runs. Holds nothing beyond Run. GUI thread.
class ZeOleFileDrag
{
public:
    /// The drag loop for the file (made a full path); answers whether a window took the file.
    /// Answers false at once for an empty path and without a window system that reaches a
    /// desktop (none installed, or the headless one).
    static bool Run(const ZeString& path);
};
