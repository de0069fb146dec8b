// The documentation run's entries for pop-ups made for it and for windows documented in place: a
// builder below the documentation tools makes the pop-up a caption button opens (unshown, not
// modal) and hands it over from the button's documentation event, or hands over a page of its own.
#pragma once

#include "core/ZeForward.h"

#include <cstdint>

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

/// Shows a pop-up, writes its section under a name of its own and closes it again (the
/// documentation tools install one): anchor "#" always, empty for its id; levelMode as below.
using ZeNamedPopupDocumenter = void (*)(ZeControl& popup, ZeDocumentationContext& context, const ZeString& anchor,
                                        int32_t levelMode);

/// Installs the named pop-up documenter; answers the one installed before (null at start).
ZeNamedPopupDocumenter ZeSetNamedPopupDocumenter(ZeNamedPopupDocumenter documenter) noexcept;

/// True when a named pop-up documenter is installed and the context is set.
bool ZeCanDocumentNamedPopup(const ZeDocumentationContext* context) noexcept;

/// Documents the pop-up through the installed named documenter under the anchor; does nothing
/// without one or without a context. The caller deletes the pop-up afterwards. Exceptions of the
/// run pass through. GUI thread.
void ZeDocumentNamedPopup(ZeControl& popup, ZeDocumentationContext* context, const ZeString& anchor, int32_t levelMode);

/// Writes the section of a window or control as it is shown (the documentation tools install one):
/// anchor "#" names it by its id; levelMode 0 inline, negative inline at depth 0, positive nested.
using ZeWindowDocumenter = void (*)(ZeControl& window, ZeDocumentationContext& context, const ZeString& anchor,
                                    int32_t levelMode, uint8_t flag);

/// Installs the window documenter; answers the one installed before (null at start). Process-wide.
ZeWindowDocumenter ZeSetWindowDocumenter(ZeWindowDocumenter documenter) noexcept;

/// True when a window documenter is installed and the context is set.
bool ZeCanDocumentWindow(const ZeDocumentationContext* context) noexcept;

/// Documents the window through the installed window documenter; does nothing without one or
/// without a context. Exceptions of the run pass through. GUI thread.
void ZeDocumentWindow(ZeControl& window, ZeDocumentationContext* context, const ZeString& anchor, int32_t levelMode,
                      uint8_t flag);
