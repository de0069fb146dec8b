// ZeAxisPanel and its range and width forms.
#include "plugin/editors/meters/ZeAxisPanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeContent.h"
#include "graphs/meters/ZeMeters.h"
#include "gui/layouts/ZeLayout.h"

#include <memory>

namespace
{
/// The content options of an axis label, as the axis builders give theirs.
constexpr uint8_t kAxisLabelOptions = 24;

/// The room of a meter's value box beside an axis: a button like the value box that paints nothing
/// and takes no input.
class ContentSpace final : public ZeButton
{
public:
    explicit ContentSpace(ZeControl* parent)
        : ZeButton(parent, ZeString("ContentSpace"), ZeContentPtr(ZeString(" "), 24))
    {
        flags.interactive = false;
        flags.tabStop = false;
    }
    bool PaintStandardLook(ZeDrawer&) override { return false; }
};
} // namespace

ZeAxisPanel::ZeAxisPanel(const ZeMeters* meters, ZeControl* parent, NameSpace nameSpace)
    : ZePanel(parent, ZeString("Axis"), false)
{
    minimalClientSize = ZeSize{28, 40};
    layoutRatio = {0, 100};
    const uint8_t flags = meters != nullptr ? meters->displayFlags : 0;
    const bool rows = (flags & ZeMeters::kRows) != 0;
    auto* layout = new ZeSideLayout(this, rows ? 0 : 2);
    if (meters == nullptr)
        return;
    // The spacers take the room the meters give their names and value boxes, with the same font
    // and size, so that the axis spans exactly the bars.
    if (nameSpace == NameSpace::With)
    {
        ZeStatic* name =
            ZeStatic::ZeStatic_Caption(this, ZeString("NameSpace"), ZeContentPtr(ZeString(" "), 24), false);
        name->SetFont(meters->nameFont);
        if (rows)
        {
            name->minimalClientSize.width = meters->nameWidth;
            name->maximalSize = {meters->nameWidth, meters->nameWidth};
        }
        layout->AddControl(name);
    }
    if ((flags & (ZeMeters::kValueBox | ZeMeters::kChannelTexts)) != 0)
    {
        // Built as the meters build their value boxes, so that it takes their room whatever frame
        // the style gives a button, and painted as nothing.
        auto* content = new ContentSpace(this);
        content->SetFont(meters->valueFont);
        // Only its extent across the scale counts: the value box's height beside columns of meters,
        // its width beside rows; the other way the axis keeps its own narrow size.
        content->minimalClientSize = rows ? ZeSize{meters->valueBoxSize, 0} : ZeSize{0, 16};
        content->layoutRatio = {0, 0};
        (new ZeSideLayout(this, rows ? 1 : 3))->AddControl(content);
    }
}

void ZeAxisPanel::AddAxisLine(double value, const ZeContentPtr& caption)
{
    // A layout may be reading the lines on another thread's paint: append under the lock.
    ZeLockGuard guard(axis.lock, true, 1);
    auto line = std::make_unique<ZeGraphAxisLine>();
    line->label = caption;
    line->position = value;
    axis.lines.Add(line.get());
    line.release();
}

ZeGraphAxisControl* ZeAxisPanel::AddAxisControl(const ZeString& id)
{
    auto* control = new ZeGraphAxisControl(this, id, &axis);
    SetOverlayControl(control);
    return control;
}

ZeAxisRangePanel::ZeAxisRangePanel(const ZeMeters* meters, ZeControl* parent, double minimum, double maximum,
                                   int32_t steps, const ZeString& unit, NameSpace nameSpace)
    : ZeAxisPanel(meters, parent, nameSpace)
{
    axis.Build(minimum, maximum, steps, unit);
    AddAxisControl(ZeString("dB"));
}

namespace
{
ZeAxisRangePanel* AddScale(ZeMeters& meters, double minimum, double maximum, int32_t steps,
                           ZeAxisPanel::NameSpace nameSpace)
{
    auto* panel = new ZeAxisRangePanel(&meters, meters.GetContainer(), minimum, maximum, steps, ZeString(), nameSpace);
    meters.AddMeterControl(panel);
    return panel;
}
} // namespace

ZeAxisRangePanel* ZeAxisRangePanel::AddGainScale(ZeMeters& meters, NameSpace nameSpace)
{
    return AddScale(meters, -36.0, 18.0, 6, nameSpace);
}

ZeAxisRangePanel* ZeAxisRangePanel::AddLevelScale(ZeMeters& meters, NameSpace nameSpace)
{
    return AddScale(meters, -80.0, 0.0, 10, nameSpace);
}

ZeWidthAxisPanel::ZeWidthAxisPanel(const ZeMeters* meters, ZeControl* parent, NameSpace nameSpace)
    : ZeAxisPanel(meters, parent, nameSpace)
{
    static constexpr struct
    {
        double value;
        const char* caption;
    } kLines[] = {{0.0, "mono"}, {0.25, "33%"}, {0.5, "66%"}, {0.75, "100%"}, {1.0, "inv"}};
    for (const auto& line : kLines)
        AddAxisLine(line.value, ZeContentPtr(ZeString::FromLatin1(line.caption), kAxisLabelOptions));
    AddAxisControl(ZeString("WAxis"));
}
