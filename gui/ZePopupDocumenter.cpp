// The documentation run's entries for pop-ups made for it and for windows documented in place.
#include "gui/ZePopupDocumenter.h"

#include <utility>

namespace
{
ZePopupDocumenter g_documenter = nullptr;
ZeWindowDocumenter g_windowDocumenter = nullptr;
ZeNamedPopupDocumenter g_namedDocumenter = nullptr;
} // namespace

ZePopupDocumenter ZeSetPopupDocumenter(ZePopupDocumenter documenter) noexcept
{
    return std::exchange(g_documenter, documenter);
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

ZeNamedPopupDocumenter ZeSetNamedPopupDocumenter(ZeNamedPopupDocumenter documenter) noexcept
{
    return std::exchange(g_namedDocumenter, documenter);
}

bool ZeCanDocumentNamedPopup(const ZeDocumentationContext* context) noexcept
{
    return g_namedDocumenter != nullptr && context != nullptr;
}

void ZeDocumentNamedPopup(ZeControl& popup, ZeDocumentationContext* context, const ZeString& anchor, int32_t levelMode)
{
    if (ZeCanDocumentNamedPopup(context))
        g_namedDocumenter(popup, *context, anchor, levelMode);
}

ZeWindowDocumenter ZeSetWindowDocumenter(ZeWindowDocumenter documenter) noexcept
{
    return std::exchange(g_windowDocumenter, documenter);
}

bool ZeCanDocumentWindow(const ZeDocumentationContext* context) noexcept
{
    return g_windowDocumenter != nullptr && context != nullptr;
}

void ZeDocumentWindow(ZeControl& window, ZeDocumentationContext* context, const ZeString& anchor, int32_t levelMode,
                      uint8_t flag)
{
    if (ZeCanDocumentWindow(context))
        g_windowDocumenter(window, *context, anchor, levelMode, flag);
}
