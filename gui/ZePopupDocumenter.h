// The documentation run's entry for pop-ups made for it: a builder below the documentation tools
// makes the pop-up a caption button opens (unshown, not modal) and hands it over from the button's
// documentation event.
#pragma once

class ZeControl;
struct ZeDocumentationContext;

/// Shows a pop-up, writes its section and closes it again (the documentation tools install one).
using ZePopupDocumenter = void (*)(ZeControl& popup, ZeDocumentationContext& context);

/// Installs the documenter; answers the one installed before (null at start). Process-wide.
ZePopupDocumenter ZeSetPopupDocumenter(ZePopupDocumenter documenter) noexcept;

/// True when a documenter is installed and the context is set: only then is a pop-up worth building.
bool ZeCanDocumentPopup(const ZeDocumentationContext* context) noexcept;

/// Documents the pop-up through the installed documenter, with an empty name and nested in the
/// section in progress; does nothing without a documenter or a context. The caller deletes the
/// pop-up afterwards. Exceptions of the run pass through. GUI thread.
void ZeDocumentPopupWindow(ZeControl& popup, ZeDocumentationContext* context);
