// ZeLayout: control list, attach and detach.
#include "gui/ZeLayout.h"

#include "gui/ZeControl.h"

ZeLayout::ZeLayout(ZeControl* control)
{
    ZE_ASSERT(control && "a layout needs the control that holds it");
    control->layouts.Add(this);
}

ZeLayout* ZeLayout::ZeLayout_Embedded()
{
    return new ZeLayout(EmbeddedTag{});
}

ZeLayout::~ZeLayout()
{
    while (!controls.IsEmpty())
        DetachControl(controls[0]);
    controls.Free();
}

void ZeLayout::AttachControl(ZeControl* control)
{
    control->flags.layoutManaged = true;
    if (defaultBorderX >= 0)
        control->layoutBorder.x = defaultBorderX;
    if (defaultBorderY >= 0)
        control->layoutBorder.y = defaultBorderY;
    control->ownerLayout = this;
    controls.Add(control);
}

void ZeLayout::DetachControl(ZeControl* control) noexcept
{
    for (int32_t i = 0; i < controls.Count(); ++i)
    {
        if (controls[i] == control)
        {
            controls.RemoveAt(i, true, false);
            break;
        }
    }
    if (control)
    {
        control->flags.layoutManaged = false;
        control->ownerLayout = nullptr;
    }
}

void ZeLayout::AddControl(ZeControl* control)
{
    AttachControl(control);
    control->layoutCell = 0;
}

void ZeLayout::InsertControl(int32_t index, ZeControl* control)
{
    AddControl(control);
    const int32_t last = controls.Count() - 1;
    int32_t target = index < last ? index : last;
    if (target < 0)
        target = 0;
    for (int32_t i = last; i > target; --i)
        controls[i] = controls[i - 1];
    controls[target] = control;
}

void ZeLayout::SetDefaultBorders(int32_t x, int32_t y) noexcept
{
    defaultBorderX = x;
    defaultBorderY = y;
}

void ZeLayout::RemoveAll() noexcept
{
    while (!controls.IsEmpty())
        DetachControl(controls[0]);
}

void ZeLayout::DeleteAll() noexcept
{
    while (!controls.IsEmpty())
    {
        ZeControl* first = controls[0];
        delete first;
        // A control whose destructor did not leave this list (it was held by another owner layout)
        // is still taken out, so the loop always ends.
        if (!controls.IsEmpty() && controls[0] == first)
            controls.RemoveAt(0, true, false);
    }
}

void ZeLayout::Measure(ZeControl* control, ZeLayoutMeasure& measure, ZeSizeRule rule)
{
    (void)control;
    (void)measure;
    (void)rule;
}

void ZeLayout::MeasureMinimal(ZeControl* control, ZeLayoutMeasure& measure)
{
    Measure(control, measure, ZeSizeRule::Minimal);
}

void ZeLayout::MeasureFull(ZeControl* control, ZeLayoutMeasure& measure)
{
    Measure(control, measure, ZeSizeRule::Full);
}
