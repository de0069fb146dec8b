// ZeStyle: the neutral answers of the abstract style.
#include "style/ZeStyle.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "graphics/ZeBitmap.h"

namespace
{
// Supplies the answers a style gives when a derived class overrides nothing, and keeps one GUI
// scale that all style objects share. The colour and value queries ignore the target and paint
// state and return constants or the colour passed in, so a derived style replaces only what it
// needs. Clone is the exception: it throws. The name table is indexed by the numeric control type,
// so its order must follow ZeControlType.
constexpr const char* kControlTypeNames[kControlTypeCount] = {
    "empty",       "nobackground", "window",        "panel",    "control",  "display",  "editor",
    "static",      "button",       "captionbutton", "checkbox", "tracker",  "vtracker", "rotator",
    "knob",        "hscrollbar",   "vscrollbar",    "edit",     "switcher", "value",    "selector",
    "progressbar", "tabset",       "menu",          "menubar"};

std::atomic<double> g_guiScale{1.0};
} // namespace

const char* ZeControlTypeName(int32_t type) noexcept
{
    // The result is never null: -1 or 25 gives an empty string.
    return type >= 0 && type < kControlTypeCount ? kControlTypeNames[type] : "";
}

ZeStyleCursor::ZeStyleCursor() = default;
ZeStyleCursor::~ZeStyleCursor() = default;

ZeStyle::ZeStyle() noexcept = default;
ZeStyle::~ZeStyle() = default;

double ZeStyle::GetGUIScale() noexcept
{
    // Relaxed order delivers a whole value but orders no other memory, so seeing a new scale
    // doesn't prove that related data has been updated.
    return g_guiScale.load(std::memory_order_relaxed);
}

void ZeStyle::SetGUIScale(double scale) noexcept
{
    g_guiScale.store(scale, std::memory_order_relaxed);
}

ZeStyle* ZeStyle::GetForScale(double)
{
    return this;
}

ZeString ZeStyle::GetStylesFolder()
{
    return ZeModule::GetDataPath_Global(ZeString("ZeStyles"));
}

ZeStyle* ZeStyle::Clone()
{
    throw ZeException("", "Service \"Clone style\" is not implemented.", ZeErrorCode::NotImplemented);
}

void ZeStyle::PrepareElements(ZeModule* module)
{
    m_module = module;
}

ZeColor ZeStyle::GetColor(int32_t, const ZeStyleTarget*, uint8_t)
{
    return ZeColor{};
}

ZeColor ZeStyle::GetReadableColor(ZeColor, const ZeStyleTarget*, uint8_t)
{
    return ZeColor{};
}

ZeColor ZeStyle::AdjustColor(ZeColor color, uint8_t, uint32_t)
{
    return color;
}

int32_t ZeStyle::GetStyleValue(int32_t)
{
    return 255;
}

uint8_t ZeStyle::GetTextShadowAlpha(const ZeStyleTarget*)
{
    return 255;
}

bool ZeStyle::IsBackgroundBright(const ZeStyleTarget*, uint8_t)
{
    return false;
}
