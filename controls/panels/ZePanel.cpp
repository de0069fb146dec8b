// ZePanel and ZeFramedPanel.
#include "controls/panels/ZePanel.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZeSplitter.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"

#include <utility>

namespace
{
// Handlers receive the panel itself in args.control, so one handler can serve several panels and
// tell them apart.
void PostChange(ZeControl* control)
{
    ZeControlEventArgs args;
    args.control = control;
    control->ChangeEvent.Post(args);
}
} // namespace

ZePanel::ZePanel(ZeControl* parent, const ZeString& id, bool withCaption)
    : ZeControl(parent, id)
{
    flags.tabStop = false;
    // Passive: hit tests go on to the parent, which chooses the cursor.
    flags.transparent = true;
    if (withCaption)
    {
        controlType = 3;
    }
    else
    {
        // Transparent to the pointer: only the controls inside it catch clicks.
        controlType = 0;
        flags.mouseTransparent = true;
        flags.useParentHelp = true;
    }
}

ZePanel* ZePanel::ZePanel_Caption(ZeControl* parent, const ZeString& id, const ZeString& caption, int32_t captionType)
{
    // Passing true gives the panel control type 3 and leaves the mouse transparency off before the
    // caption is set.
    auto* panel = new ZePanel(parent, id, true);
    panel->SetCaption(caption, captionType);
    return panel;
}

// Works in two steps: it picks the holder that will own the panes, then builds the left and right
// pane through one lambda and hands back the controls that callers fill.
void ZePanel::AddTwoPanes(ZeControl* parent, ZeControl*& left, ZeControl*& right, bool withSplitter,
                          const ZeString& leftTitle, const ZeString& rightTitle, bool leftCollapsible,
                          bool rightCollapsible)
{
    ZE_ASSERT(parent && "two panes need a parent");
    ZeSplitter* splitter = nullptr;
    ZeControl* holder = parent;
    if (withSplitter)
    {
        splitter = new ZeSplitter(parent, ZeString("Splitter"), false);
        splitter->SetGridSize(2, 1);
        parent->SetOverlayControl(splitter);
        // The lambda below captures holder by reference, so it must point to the splitter before
        // the first pane is made. Otherwise the panes would become children of the parent instead
        // of the splitter.
        holder = splitter;
    }
    // Returns two controls: first the outer one, which a layout has to place, then the one that
    // receives the caller's content. They differ only for a collapsible pane.
    const auto makePane = [&](const char* collapsibleId, const char* plainId, const ZeString& title, bool collapsible,
                              int32_t column) -> std::pair<ZeControl*, ZeControl*>
    {
        if (collapsible)
        {
            auto* panel = new ZeCollapsiblePanel(holder, ZeString::Borrow(collapsibleId), title, 2, 3, nullptr, nullptr,
                                                 true, false);
            // A collapsible panel enters its splitter column through its own method, while the
            // plain pane below is put into the cell by the splitter.
            if (splitter)
                panel->PlaceInSplitter(splitter, column);
            return {panel, static_cast<ZeControl*>(panel->container)};
        }
        auto* pane = new ZePanel(holder, ZeString::Borrow(plainId), false);
        if (splitter)
            splitter->SetCell(column, 0, pane);
        return {pane, static_cast<ZeControl*>(pane)};
    };
    const auto [leftPane, leftResult] = makePane("Left", "L", leftTitle, leftCollapsible, 0);
    const auto [rightPane, rightResult] = makePane("Right", "R", rightTitle, rightCollapsible, 1);
    // With a splitter the panes already sit in their cells. Here nothing has placed them yet, so
    // the line layout takes the outer controls. Adding leftResult instead would lay out a
    // collapsible panel's inner container and leave the panel itself unplaced.
    if (!splitter)
    {
        auto* line = new ZeLineLayout(parent, 0);
        line->AddControl(leftPane);
        line->AddControl(rightPane);
    }
    left = leftResult;
    right = rightResult;
}

void ZePanel::OnCollapsedChanged(const ZeBoolBinding& binding)
{
    (void)binding;
    // The event carries no collapsed state, only the sender, so a handler that needs the state has
    // to ask the panel.
    PostChange(this);
}

ZeFramedPanel::ZeFramedPanel(ZeControl* parent, const ZeString& id, bool withHelp)
    : ZeControl(parent, id)
{
    flags.tabStop = false;
    // Passive in both forms: the parent chooses the cursor over the panel.
    flags.transparent = true;
    controlType = 1;
    layoutBorder = {4, 4};
    if (!withHelp)
    {
        // Without a button of its own the panel defers to its parent's help, and the constructor
        // ends here with no child and no layout created.
        flags.useParentHelp = true;
        return;
    }
    ZeContentPtr icon = ZeContentPtr_LiteralIcon("", kZeIconHelp, 1, 24);
    // The Help button shows the panel's help window, answering even when the panel has no help.
    auto* help = new ZeButton(this, ZeString("Help"), icon,
                              [](ZeControlEventArgs& args)
                              {
                                  // The event's control is the button, so its parent is this
                                  // framed panel, whose help is then shown.
                                  if (args.control)
                                      ShowControlHelp(true, args.control->parent);
                              });
    help->layoutRatio.x = 0;
    help->controlType = 1;
    auto* layout = new ZeSideLayout(this, 2);
    layout->AddControl(help);
}

void ZeFramedPanel::Activate(bool force)
{
    if (!toggleMode)
    {
        if (onClick)
        {
            // The handler gets a local copy, so the text stays valid even if the handler assigns a
            // new command. No member is read after the call.
            const ZeString copy = command;
            onClick(copy);
        }
        return;
    }
    // The new state is stored before onToggle runs, so the callback already sees it. With force, a
    // panel that is already selected stays selected, yet the callback still runs.
    selected = force ? true : !selected;
    if (onToggle)
        onToggle();
    // Set after the callback, so the look follows any change the callback made to selected. The
    // panel must therefore still exist when onToggle returns. The index matters only while
    // fillColor has alpha 0, but the alpha also applies to an explicit colour.
    fillAlpha = selected ? 55 : 16;
    fillColorIndex = selected ? 3 : 1;
    Invalidate();
}

int32_t ZeFramedPanel::OnMessage(ZeControlMessage& message)
{
    if (message.code != ZeControlMessage::LeftDown)
        return ZeControl::OnMessage(message);
    Activate(false);
    return 1;
}

void ZeFramedPanel::OnCollapsedChanged(const ZeBoolBinding& binding)
{
    (void)binding;
    PostChange(this);
}

void ZeFramedPanel::PaintContents(ZeDrawer& drawer)
{
    // Alpha 0 in an explicit colour means "not set" and selects the style colour by index. The
    // frame colour follows the same rule.
    ZeColor fill = fillColor.a != 0 ? fillColor : drawer.GetStyleColor(fillColorIndex);
    fill.a = ZeWeighAlpha(fill.a, fillAlpha);
    ZeColor frame = borderColor.a != 0 ? borderColor : drawer.GetStyleColor(borderColorIndex);
    frame.a = ZeWeighAlpha(frame.a, borderAlpha);
    const ZeSize s = GetShownSize();
    ZeShapedRectangle shape;
    // The corners are inclusive: a panel of 100 by 40 gives the rectangle 0, 0, 99, 39.
    shape.rect = ZeRect{0, 0, s.width - 1, s.height - 1};
    shape.borderWidth = 1;
    shape.fillColor = fill;
    shape.fillColor2 = fill;
    shape.borderColor = frame;
    shape.shapeType = cornerStyle;
    shape.cornerSize = cornerSize;
    drawer.PaintShapedRectangle(shape);
}
