// ZeInformationViewer: the standard window for a longer rich text, and the help dialog built on it.
#pragma once

#include "gui/ZeControl.h"

class ZeButton;
class ZeContentPtr;
class ZeScroller;

/// A top-level window captioned with its title ("Information" when empty) whose client area is a
/// vertically scrolling text view ("viewer", fitted once to the work area's proportions), with a
/// bottom row of "Ok" and "Cancel" or one "Close" button. Owns the view and the buttons as child
/// controls; the caller shows it (modal or not) and deletes it. GUI thread.
class ZeInformationViewer : public ZeControl
{
public:
    /// root is the module's root pseudo-control under which windows are made; owner (may be null)
    /// is the window the viewer belongs to and whose style it takes. The help contents may be null.
    ZeInformationViewer(ZeControl* root, ZeControl* owner, const ZeString& id, const ZeContentPtr& content,
                        const ZeString& title, bool okAndCancel, const ZeContentPtr* firstHelp,
                        const ZeContentPtr* secondHelp);
    ~ZeInformationViewer() override;

    ZeScroller* viewer = nullptr;
    ZeButton* firstButton = nullptr;
    ZeButton* secondButton = nullptr;
};

/// The help dialog of the standard controls: the information viewer "help" with the content,
/// "Display in web browser" (id "Generate", modal result 3) before "Close" (1), run modally over
/// the owner's window. Answers true only for "Display in web browser". Installed as the built-in
/// help dialog of `ShowHelpDialog` by ZeRegisterStandardControls.
bool ZeRunHelpDialog(ZeControl* owner, const ZeContentPtr& content, const ZeString& title, bool frameButtons);
