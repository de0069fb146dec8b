// ZeControlAcceptFilesT: a push button that takes the files dropped on it and reports them through its event.
#pragma once

#include "controls/ZeButton.h"
#include "core/ZeEvent.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "drawing/ZeContent.h"

/// What the files-dropped event of a ZeControlAcceptFilesT hands its handlers: the control that took
/// the drop and the dropped paths. The list belongs to the drop and lives only while the handlers
/// run; a handler that keeps paths copies them.
struct ZeFilesDroppedArgs
{
    ZeControl* control = nullptr;
    const ZeArray<ZeString>* files = nullptr;

    ZeControl* GetControl() const noexcept { return control; }
};

/// A control of class Base (ZeButton or a class built like it from a parent, an id and a content)
/// that takes files dropped on it. The window that holds it routes the drops over it to it: the
/// control and, when it is not a window itself, every ancestor up to its window are marked (as
/// ZeControl::SetAcceptsDroppedFiles does). The given content is shown through ZeStatic::SetContent
/// once the button is built (a push button keeps its own copy of every content it shows).
///
/// A drop (AcceptFiles) of at least one path on a control that is enabled up to the root runs
/// FilesDroppedEvent at once, on the calling thread, and answers true; an empty list or a disabled
/// control answers false and runs nothing. Classes that check or filter the dropped files override
/// AcceptFiles. The parent owns the control; GUI thread.
template <class Base> class ZeControlAcceptFilesT : public Base
{
public:
    ZeControlAcceptFilesT(ZeControl* parent, const ZeString& id, const ZeContentPtr& content)
        : Base(parent, id, ZeContentPtr())
    {
        this->SetAcceptsDroppedFiles(true);
        this->SetContent(content);
    }

    bool AcceptFiles(const ZeArray<ZeString>& paths) override
    {
        if (paths.IsEmpty() || !this->IsEnabledUpToRoot())
            return false;
        ZeFilesDroppedArgs args;
        args.control = this;
        args.files = &paths;
        FilesDroppedEvent.ExecuteImmediately(args);
        return true;
    }

    /// Run at once by every accepted drop.
    ZeEvent<ZeFilesDroppedArgs> FilesDroppedEvent;
};
