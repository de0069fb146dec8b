// ZePaintDispatch: the bitmap paint strategy with per-control back buffers.
#include "gui/ZePaintDispatch.h"

#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "gui/ZeControl_Internal.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/windowing/ZeWindowSystem.h"

namespace
{
constexpr uint32_t kBackBufferTag = ZeMakeTag("ZBCP");

// The nearest ancestor that has a back buffer (type not 0), with the offset that moves the
// control's coordinates into the ancestor's.
ZeControl* TypedAncestor(const ZeControl* control, ZePoint& offset) noexcept
{
    offset = control->GetPositionInParent();
    ZeControl* a = control->parent;
    while (a && a->controlType == 0)
    {
        const ZePoint p = a->GetPositionInParent();
        offset.x += p.x;
        offset.y += p.y;
        a = a->parent;
    }
    return a;
}
} // namespace

ZePaintDispatch::~ZePaintDispatch() = default;

ZeBitmap* ZePaintDispatch::GetBackBuffer(const ZeControl* control) noexcept
{
    const int slot = control->propertySlots.Find(kBackBufferTag);
    return slot < 0 ? nullptr : static_cast<ZeBitmap*>(control->propertySlots.GetValue(slot).GetObject());
}

void ZePaintDispatch::ReleaseBackBuffer(ZeControl* control) noexcept
{
    const int slot = control->propertySlots.Find(kBackBufferTag);
    if (slot >= 0)
        control->propertySlots.Free(slot);
}

bool ZePaintDispatch::AddDirtyRect(ZeControl* control, ZeRect rect)
{
    if (!ZeControl::MergeDirtyRect(control, rect))
        return false;
    if (control->controlType == 0)
    {
        ZePoint offset;
        if (ZeControl* a = TypedAncestor(control, offset))
            ZeControl::MergeDirtyRect(a, ze::detail::Intersect(ze::detail::Offset(rect, offset), a->clipRect));
    }
    return true;
}

void ZePaintDispatch::PaintControl(ZeControl* control, ZeRect rect, ZeControl* window)
{
    if (control->controlType == 0)
        return;
    const ZeSize shown = control->GetShownSize();
    ZeBitmap* buffer = GetBackBuffer(control);
    if (!buffer)
    {
        // Stored first, so the slot owns the bitmap even when sizing it throws; a full table
        // refuses it and the refused value deletes it.
        buffer = new ZeBitmap();
        if (control->propertySlots.Insert(kBackBufferTag, ZeSlotValue::Object(buffer, ZeSlotOwnership::Owned)) < 0)
            return;
        buffer->SetSize(shown.width, shown.height);
        buffer->Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    }
    else if (buffer->GetWidth() != shown.width || buffer->GetHeight() != shown.height)
    {
        buffer->SetSize(shown.width, shown.height);
    }
    buffer->SetClipRect(rect);

    ZeDrawerToZeBitmap plain(buffer);
    if (control->parent)
    {
        ZePoint offset;
        ZeControl* a = TypedAncestor(control, offset);
        if (const ZeBitmap* background = a ? GetBackBuffer(a) : nullptr)
            plain.BitBlt(rect, *background, ZePoint{rect.x1 + offset.x, rect.y1 + offset.y}, 255, BlendMode::Copy);
    }
    else if (control->controlType != 2 && secondOption != 0)
    {
        plain.FillRectangle(rect, ZeColor::FromRGBA(0, 0, 0, 255), BlendMode::Copy);
    }

    ZeStyledControlDrawer drawer(control, control->GetPaintState());
    drawer.SetTarget(buffer);
    drawer.SetGDIShapes(firstOption != 0);
    drawer.SetTextShadowAlpha(ze::detail::StyleServicesTextShadowAlpha(control));
    drawer.SetClipRect(rect);
    control->Paint(drawer);
    buffer->ResetClipRect();

    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (ZeDrawer* target = system ? system->GetWindowDrawer(window) : nullptr)
        target->BitBlt(ze::detail::Offset(rect, control->windowPosition), *buffer, ZePoint{rect.x1, rect.y1}, 255,
                       BlendMode::Copy);
}

ZeDrawer* ZePaintDispatch::CreateDrawer(ZeControl* control)
{
    auto* drawer = new ZeStyledControlDrawer(control, control->GetPaintState());
    drawer->SetGDIShapes(firstOption != 0);
    return drawer;
}

void ZePaintDispatch::DeleteDrawer(ZeControl* control, ZeDrawer* drawer) noexcept
{
    (void)control;
    delete drawer;
}

void ZePaintDispatch::ControlHidden(ZeControl* control) noexcept
{
    ReleaseBackBuffer(control);
}

void ZePaintDispatch::ControlReleased(ZeControl* control) noexcept
{
    ReleaseBackBuffer(control);
}

ZeScopedControlDrawer::ZeScopedControlDrawer(ZeControl* control)
    : m_control(control)
    , m_dispatch(control->GetPaintDispatch())
    , m_drawer(m_dispatch->CreateDrawer(control))
{
}

ZeScopedControlDrawer::~ZeScopedControlDrawer()
{
    m_dispatch->DeleteDrawer(m_control, m_drawer);
}
