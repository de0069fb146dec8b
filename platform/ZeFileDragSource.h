// ZeFileDragSource: drags one file out of the program to other programs with the desktop's protocol (XDND).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

/// How a file drag ended.
enum class ZeFileDragOutcome
{
    /// The target took the file and said so.
    Dropped,
    /// Let go over no target, over one that did not accept the file, or the target reported failure.
    Refused,
    /// Escape, the pointer could not be held for the drag, or the display broke.
    Cancelled,
    /// Dropped, but the target did not finish within the wait.
    Unanswered,
    /// No X display to drag on.
    NoDisplay
};

/// The drag source of the X desktop's drag and drop (XDND version 5). Run drags while a pointer
/// button is held, as the drag starts from a press and ends at the release: it takes the pointer
/// and the keyboard on an X connection of its own (so that the program's event loop neither
/// swallows the protocol's messages nor the data requests), follows the pointer to the top-most
/// window that takes drops (honouring proxies), offers the file as "text/uri-list" with the copy
/// action, drops it when the target accepted it at the release and hands the data over when the
/// target asks. Escape cancels. A target that never answers cannot hold the program: the waits
/// after the release are bounded. GUI thread (the one whose messages `pump` runs); not re-entrant.
class ZeFileDragSource
{
public:
    struct Options
    {
        /// Runs the program's own messages while the drag waits, so that its own windows can be
        /// targets; may be empty.
        std::function<void()> pump;
        /// How long a target may take, after the release, to answer the last position and then to
        /// finish the drop, in milliseconds each.
        int32_t answerWaitMs = 4000;
    };

    /// Drags the file (an absolute path, UTF-8) until the release or Escape.
    static ZeFileDragOutcome Run(const std::string& pathUtf8, const Options& options);
    /// The file's entry of a "text/uri-list": "file://", the path with every byte but the
    /// unreserved ASCII characters and '/' percent-encoded, and "\r\n".
    static std::string MakeUriList(const std::string& absolutePathUtf8);
};
