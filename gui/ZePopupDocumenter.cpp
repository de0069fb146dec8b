// The documentation run's entry for pop-ups made for it.
#include "gui/ZePopupDocumenter.h"

namespace
{
ZePopupDocumenter g_documenter = nullptr;
} // namespace

ZePopupDocumenter ZeSetPopupDocumenter(ZePopupDocumenter documenter) noexcept
{
    const ZePopupDocumenter previous = g_documenter;
    g_documenter = documenter;
    return previous;
}

bool ZeCanDocumentPopup(const ZeDocumentationContext* context) noexcept
{
    return g_documenter != nullptr && context != nullptr;
}

void ZeDocumentPopupWindow(ZeControl& popup, ZeDocumentationContext* context)
{
    if (ZeCanDocumentPopup(context))
        g_documenter(popup, *context);
}
