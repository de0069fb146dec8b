// ZeCaptionPanel and ZeCaptionPanelButton.
#include "controls/panels/ZeCaptionPanel.h"

#include "controls/menus/ZeMenu.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePaintDispatch.h"
#include "gui/ZeStyleUnits.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr uint8_t kCloseBit = 1;
constexpr uint8_t kMaximizeBit = 2;
constexpr uint8_t kMinimizeBit = 4;
constexpr uint8_t kHelpBit = 8;
constexpr int32_t kCaptionButtonType = 9;
constexpr int32_t kNoBackgroundType = 1;
// The part of a yielding window's caption text that still counts into the window's minimal width.
constexpr int32_t kWindowCaptionTextMinimum = 40;

/// The panel control of the caption row: it forwards a left double click as its double-click event
/// and needs its row's width plus the caption look's side borders.
class CaptionPanelControl final : public ZePanel
{
public:
    CaptionPanelControl(ZeControl* parent, ZeCaptionPanel* owner, ZeCaptionLook* look)
        : ZePanel(parent, ZeString("CaptionPanel"), false)
        , owner(owner)
        , look(look)
    {
    }
    ~CaptionPanelControl() override
    {
        // The caption panel object outlives its controls only while its slot is being freed.
        if (owner)
        {
            owner->panelControl = nullptr;
            owner->textPanel = nullptr;
            owner->closeButton = owner->minimizeButton = owner->maximizeButton = nullptr;
            owner->helpButton = owner->collapseButton = owner->overflowButton = nullptr;
        }
    }

    int32_t OnMessage(ZeControlMessage& message) override
    {
        if (message.code != ZeControlMessage::LeftDoubleClick)
            return ZePanel::OnMessage(message);
        ZeControlEventArgs args;
        args.control = this;
        DoubleClickEvent.ExecuteImmediately(args);
        return 1;
    }

    void AdjustMinimalSize(ZeSize& size) override
    {
        if (owner)
            owner->ReduceMinimalWidth(size.width);
        if (look)
            size.width += look->contentLeftBorder + look->contentRightBorder;
    }

    void UpdateClipRect() override
    {
        if (owner && flags.visible)
            owner->FitRow();
        ZePanel::UpdateClipRect();
    }

    ZeCaptionPanel* owner;
    ZeCaptionLook* look;
};
} // namespace

// ---- ZeCaptionPanelButton ----------------------------------------------------------------------------

ZeCaptionPanelButton::ZeCaptionPanelButton(ZeControl* panelControl, const ZeString& id, const ZeContentPtr& content)
    : ZeButton(panelControl, id, content)
    , panelControl(panelControl)
{
    controlType = kCaptionButtonType;
    flags.tabStop = false;
    flags.helpCountsForParent = false;
    layoutRatio = {0, 100};
}

ZeCaptionPanelButton::~ZeCaptionPanelButton()
{
    if (item && item->panelButton == this)
        item->panelButton = nullptr;
}

ZeContentPtr ZeCaptionPanelButton::GetContent(ZeDrawer* drawer, ZeSize available)
{
    if (item && item->twoState)
        return *item->value.flag ? item->switchedContent : item->unswitchedContent;
    return ZeButton::GetContent(drawer, available);
}

// ---- ZeCaptionPanel ----------------------------------------------------------------------------------

ZeCaptionPanel::ZeCaptionPanel(ZeControl* control, ZeVellumar& style, ZeCaptionLook* look)
    : control(control)
{
    (void)style;
    auto* panel = new CaptionPanelControl(control, this, look);
    panelControl = panel;
    panel->flags.overlay = true;
    // Part of the frame: a press on it is not taken as a press on a control of the window.
    panel->flags.decoration = true;
    panel->flags.keepOnDelete = true;
    panel->flags.sizeFollowsMinimal = false;
    panel->flags.transparent = false;
    // The caption row takes double clicks and presses on its text area itself.
    panel->flags.mouseTransparent = false;
    panel->flags.helpCountsForParent = false;
    textPanel = new ZePanel(panel, ZeString("Dummy"), false);
    textPanel->layoutRatio = {100, 100};
    textPanel->flags.helpCountsForParent = false;
    textPanel->flags.mouseTransparent = false;
    new ZeLineLayout(panel, 0);
    panel->DoubleClickEvent.AddHandler(this, &ZeCaptionPanel::OnDoubleClick);
    textPanel->MessageEvent.AddHandler(this, &ZeCaptionPanel::OnCaptionMouse);
}

ZeCaptionPanel::~ZeCaptionPanel()
{
    if (auto* panel = dynamic_cast<CaptionPanelControl*>(panelControl))
        panel->owner = nullptr;
}

ZeCaptionPanel* ZeCaptionPanel::Find(const ZeControl& control) noexcept
{
    const int slot = control.propertySlots.Find(kTag);
    return slot < 0 ? nullptr : dynamic_cast<ZeCaptionPanel*>(control.propertySlots.GetValue(slot).GetObject());
}

void ZeCaptionPanel::Prepare(ZeControl& control, ZeVellumar& style)
{
    // The caption panel's own controls have no caption of their own to prepare.
    if (dynamic_cast<CaptionPanelControl*>(&control) || dynamic_cast<ZeCaptionPanelButton*>(&control))
        return;
    ZeCaptionLook* look = style.GetCaptionLook(control.controlType, control.captionType);
    ZeCaptionPanel* panel = Find(control);
    if (panel && !panel->panelControl)
    {
        // The row's controls went with the control's children (a rebuild deleting them from the
        // first on): the row is made afresh rather than left empty for good.
        Release(control);
        panel = nullptr;
    }
    if (!panel)
    {
        if (!look)
            return;
        panel = new ZeCaptionPanel(&control, style, look);
        control.propertySlots.Insert(kTag, ZeSlotValue::Object(panel, ZeSlotOwnership::Owned));
    }
    panel->Update(style, &control);
}

void ZeCaptionPanel::Release(ZeControl& control) noexcept
{
    const int slot = control.propertySlots.Find(kTag);
    if (slot < 0)
        return;
    for (int32_t i = control.captionButtons.Count() - 1; i >= 0; --i)
        control.captionButtons[i]->panelButton = nullptr;
    if (ZeCaptionPanel* panel = dynamic_cast<ZeCaptionPanel*>(control.propertySlots.GetValue(slot).GetObject()))
        delete panel->panelControl;
    control.propertySlots.Free(slot);
}

ZeControl* ZeCaptionPanel::GetCaptionItemButton(const ZeCaptionButton& item) noexcept
{
    return item.panelButton;
}

bool ZeCaptionPanel::Update(ZeVellumar& style, ZeControl* captioned)
{
    if (!panelControl)
        return false;
    ZeCaptionLook* look = style.GetCaptionLook(captioned->controlType, captioned->captionType);
    auto* panel = static_cast<CaptionPanelControl*>(panelControl);
    panel->look = look;
    if (!look)
    {
        panelControl->flags.visible = false;
        return false;
    }
    const ZeSize shown = captioned->GetShownSize();
    panelControl->position = {look->contentLeftBorder, look->contentTopBorder};
    panelControl->size = {std::max(0, shown.width - look->contentRightBorder - look->contentLeftBorder),
                          std::max(0, look->captionImageHeight - look->contentBottomBorder - look->contentTopBorder)};
    // The tint the captioned control shows: none where tinting is off for its kind.
    captioned->GetColorize(panelControl->colorize);
    panelControl->ApplyColorize();

    // The text area needs the caption's width in the caption font, plus 8.
    const int32_t captionFont = std::clamp(look->captionFont, 0, 7);
    textPanel->fontIndex = captionFont;
    int32_t textWidth = 0;
    ZeStyleTarget target;
    target.controlType = captioned->controlType;
    if (captioned->captionContent && captioned->captionContent->Get() && captioned->window)
    {
        // A rich caption is measured as it is painted: in the caption font.
        ZeContentPtr copy = *captioned->captionContent;
        copy.Edit().fontIndex = captionFont;
        ZeScopedControlDrawer measuring(textPanel);
        int32_t height = 0;
        copy.Edit().ComputeSize(copy, measuring.Get(), textWidth, height);
    }
    else if (ZeFont* font = style.GetFont(captionFont, &target))
    {
        textWidth = font->GetTextWidth(captioned->caption);
    }
    // A window that keeps the size it is given (or that the user gave it) may let its caption text
    // yield to the caption buttons: the text is cut when the row is short, down to a strip by which
    // the window can still be dragged. Other windows and controls fit their whole caption.
    const bool yields = captioned->IsWindow() && captioned->flags.captionTextYields;
    // A titled page or panel inside such a window cuts its title as well, rather than widening the
    // window to make room for its own caption buttons (a long title beside a full preset bar).
    const bool titleYields = !captioned->IsWindow() && captioned->captionType == 2 && captioned->window &&
                             captioned->window->flags.captionTextYields;
    wholeTextWidth = textWidth + 8;
    if (yields || titleYields)
        textWidth = std::min(textWidth, kWindowCaptionTextMinimum);
    // The text area shares the free room at the default ratio like any stretching member of the row.
    textPanel->layoutRatio.x = 100;
    textPanel->minimalClientSize.width = ZeStyleUnitsFromPixels(*textPanel, textWidth, false) + 8;

    ZeLayout* row = panelControl->layouts[0];
    while (!row->controls.IsEmpty())
        row->DetachControl(row->controls[row->controls.Count() - 1]);
    row->AddControl(textPanel);
    buttonCount = 0;

    // The buttons in the order of their order numbers; equal numbers keep the order they were added in.
    ZeArray<ZeCaptionButton*> items;
    for (ZeCaptionButton* button : captioned->captionButtons)
        items.Add(button);
    items.Sort([](const ZeCaptionButton* a, const ZeCaptionButton* b) { return a->position > b->position ? 1 : 0; });
    // The overflow button follows the last item that may leave a short row.
    const ZeCaptionButton* lastMovable = nullptr;
    for (const ZeCaptionButton* item : items)
        if (item->shown && item->mayOverflow)
            lastMovable = item;
    if (overflowButton && !lastMovable)
        overflowButton->flags.visible = false;
    for (ZeCaptionButton* item : items)
    {
        auto* existing = static_cast<ZeCaptionPanelButton*>(item->panelButton);
        ZeCaptionPanelButton* button = AddItemButton(existing, item->shown, item->id, item->content, item, item->gap);
        item->panelButton = button;
        if (!button)
            continue;
        button->help = item->help;
        button->flags.enabled = item->enabled && (!item->requiresActive || captioned->window->flags.active);
        button->switchable = item->switchable;
        button->toggleOnClick = false;
        if (item->switchable)
            button->BindSwitched(item->value.flag);
        if (!item->keepOwnColor)
            button->colorize = panelControl->colorize;
        else
            button->colorize = item->colorize;
        if (item == lastMovable)
        {
            AddItemButton(overflowButton, true, ZeString("Overflow"), ZeContentPtr(ZeString::FromUTF16(u"\u00BB"), 24),
                          nullptr, false);
            overflowButton->help =
                ZeString::FromUTF8("<name>\u00BB</name> button lists the caption buttons that do not fit.");
        }
    }

    const uint8_t set = captioned->captionButtonSet;
    const bool top = captioned->IsWindow();
    AddStandardButton(helpButton, (set & kHelpBit) != 0 && !captioned->flags.useParentHelp, "Help", 30);
    AddStandardButton(collapseButton, captioned->CanCollapse(), "Collapse", 31);
    AddStandardButton(minimizeButton, (set & kMinimizeBit) != 0 && top && captioned->CanMinimize(), "Minimize", 29);
    AddStandardButton(maximizeButton,
                      top && (set & kMaximizeBit) != 0 && !captioned->IsCollapsed() && captioned->IsResizable(true),
                      "Maximize", 33);
    AddStandardButton(closeButton, (set & kCloseBit) != 0 && top, "Close", 26);
    panelControl->flags.visible = true;
    return true;
}

ZeCaptionPanelButton* ZeCaptionPanel::AddItemButton(ZeCaptionPanelButton*& slot, bool show, const ZeString& id,
                                                    const ZeContentPtr& content, ZeCaptionButton* item, bool spacer)
{
    if (!show)
    {
        if (slot)
        {
            slot->flags.visible = false;
            if (slot->spacer)
                slot->spacer->flags.visible = false;
        }
        return slot;
    }
    if (slot)
    {
        slot->SetContentNoRepaint(content);
        slot->flags.visible = true;
    }
    else
    {
        slot = new ZeCaptionPanelButton(panelControl, id, content);
        slot->item = item;
        if (item)
        {
            slot->controlType = item->noBackground ? kNoBackgroundType : kCaptionButtonType;
            slot->contentAlpha = item->fullAlpha ? 255 : 180;
            slot->layoutRatio.x = item->layoutRatioX;
            // A button whose text changes (a channel mode, a factor) keeps its least width, so
            // that the row does not jump with every new caption.
            slot->minimalClientSize.width = item->minimalWidth;
            if (item->maxWidth != INT_MAX)
                slot->maximalSize.width = item->maxWidth;
            // The item sees its button's pointer messages; the button goes with the item.
            ZeCaptionPanelButton* button = slot;
            slot->MessageEvent.AddHandler(slot,
                                          [button](ZeControlEventArgs& args)
                                          {
                                              if (button->item != nullptr)
                                                  button->item->MessageEvent.ExecuteImmediately(args);
                                          });
        }
        else
        {
            slot->contentAlpha = 180;
        }
        slot->clickEvent.AddHandler(this,
                                    [this](ZeControlEventArgs& args)
                                    {
                                        if (auto* b = dynamic_cast<ZeCaptionPanelButton*>(args.control))
                                            OnButtonClick(*b);
                                    });
    }
    ZeLayout* row = panelControl->layouts[0];
    row->AddControl(slot);
    slot->colorize = panelControl->colorize;
    ++buttonCount;
    if (spacer && item && control->captionButtons.Count() > 0)
    {
        if (!slot->spacer)
        {
            slot->spacer = ZeControl::ZeControl_Spacer(panelControl, ZeString(), ZeSize{8, 1});
            slot->spacer->flags.helpCountsForParent = false;
        }
        slot->spacer->flags.visible = true;
        row->AddControl(slot->spacer);
    }
    return slot;
}

void ZeCaptionPanel::ShowItemButton(ZeCaptionPanelButton& button, bool show) noexcept
{
    button.flags.visible = show;
    button.overflowed = !show;
    if (button.spacer)
        button.spacer->flags.visible = show;
}

int32_t ZeCaptionPanel::MeasureRow() const
{
    ZeLayoutMeasure measure;
    panelControl->layouts[0]->MeasureMinimal(panelControl, measure);
    return measure.consumedWidth + measure.requiredWidth;
}

std::vector<ZeCaptionPanelButton*> ZeCaptionPanel::MovableButtons() const
{
    std::vector<ZeCaptionPanelButton*> movable;
    for (ZeControl* c : panelControl->layouts[0]->controls)
    {
        auto* b = dynamic_cast<ZeCaptionPanelButton*>(c);
        if (b && b->item && b->item->mayOverflow && (b->flags.visible || b->overflowed))
            movable.push_back(b);
    }
    return movable;
}

void ZeCaptionPanel::ReduceMinimalWidth(int32_t& width)
{
    if (!overflowButton || !panelControl || panelControl->layouts.IsEmpty())
        return;
    // The width was measured over the row as it stands; the row needs only its fixed members and
    // the overflow button.
    m_rowOverhead = std::max(0, width - MeasureRow());
    const std::vector<ZeCaptionPanelButton*> movable = MovableButtons();
    const bool overflowShown = overflowButton->flags.visible;
    std::vector<bool> wasShown;
    for (ZeCaptionPanelButton* b : movable)
    {
        wasShown.push_back(b->flags.visible);
        ShowItemButton(*b, false);
    }
    overflowButton->flags.visible = true;
    const int32_t reduced = MeasureRow();
    for (size_t i = 0; i < movable.size(); ++i)
    {
        movable[i]->flags.visible = wasShown[i];
        if (movable[i]->spacer)
            movable[i]->spacer->flags.visible = wasShown[i];
        movable[i]->overflowed = !wasShown[i];
    }
    overflowButton->flags.visible = overflowShown;
    width = std::min(width, m_rowOverhead + reduced);
}

void ZeCaptionPanel::FitRow()
{
    if (!overflowButton || !panelControl || panelControl->layouts.IsEmpty())
        return;
    const std::vector<ZeCaptionPanelButton*> movable = MovableButtons();
    for (ZeCaptionPanelButton* b : movable)
        ShowItemButton(*b, true);
    overflowButton->flags.visible = false;
    const int32_t room = panelControl->GetShownSize().width - m_rowOverhead;
    if (movable.empty() || MeasureRow() <= room)
        return;
    // The last items leave first, so the row keeps its leading buttons.
    overflowButton->flags.visible = true;
    for (auto it = movable.rbegin(); it != movable.rend(); ++it)
    {
        ShowItemButton(**it, false);
        if (MeasureRow() <= room)
            break;
    }
}

void ZeCaptionPanel::ShowOverflowMenu()
{
    if (!panelControl || panelControl->layouts.IsEmpty() || !overflowButton)
        return;
    auto menu = std::make_unique<ZeMenu>(panelControl, ZeString("OverflowMenu"));
    const ZeArray<ZeControl*>& row = panelControl->layouts[0]->controls;
    for (int32_t i = 0; i < row.Count(); ++i)
    {
        auto* b = dynamic_cast<ZeCaptionPanelButton*>(row[i]);
        if (!b || !b->overflowed || !b->item)
            continue;
        // An icon-only button is listed with its id beside the icon.
        ZeContentPtr content = b->item->content;
        if (content.GetText().IsEmpty())
            content.Edit().SetText(b->item->id);
        auto* entry = new ZeMenuItem(content, i);
        entry->SetEnabled(b->flags.enabled);
        menu->AddItem(entry);
    }
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args)
                                 {
                                     if (args.code < 0 || !panelControl || panelControl->layouts.IsEmpty())
                                         return;
                                     const ZeArray<ZeControl*>& now = panelControl->layouts[0]->controls;
                                     if (args.code >= now.Count())
                                         return;
                                     if (auto* b = dynamic_cast<ZeCaptionPanelButton*>(now[args.code]);
                                         b && b->overflowed && b->item)
                                         OnButtonClick(*b);
                                 });
    ZeMenu* shown = menu.get();
    ZeMenuOwnerSlot::Hold(panelControl, menu.release());
    const ZePoint origin = overflowButton->GetScreenOrigin();
    shown->ShowAt(ZePoint{origin.x, origin.y + overflowButton->GetShownSize().height});
}

bool (*ZeCaptionPanel::s_developerClick)(ZeControl*, bool, uint8_t) = nullptr;

void ZeCaptionPanel::AddStandardButton(ZeCaptionPanelButton*& slot, bool show, const char* id, int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, 24);
    AddItemButton(slot, show, ZeString::FromUTF8(id), content, nullptr, false);
}

void ZeCaptionPanel::OnButtonClick(ZeCaptionPanelButton& button)
{
    ZeControl* const w = control;
    if (ZeCaptionButton* item = button.item)
    {
        if (item->switchable)
            item->SetSwitched(!item->IsSwitched());
        ZeControlEventArgs args;
        args.control = w;
        args.code = item->IsSwitched() ? 1 : 0;
        item->ClickEvent.ExecuteImmediately(args);
        return;
    }
    if ((&button == helpButton || &button == collapseButton) && s_developerClick)
    {
        // Modifier keys are read as the click runs, and only where a native window reports them.
        const uint8_t modifiers = w->window && w->window->IsNativeWindowVisible() ? w->GetModifierKeys() : 0;
        if (s_developerClick(w, &button == helpButton, modifiers))
            return;
    }
    if (&button == overflowButton)
    {
        ShowOverflowMenu();
        return;
    }
    if (&button == helpButton)
    {
        if (ZeWindows::s_showControlHelp)
            ZeWindows::s_showControlHelp(true, w);
    }
    else if (&button == collapseButton)
        w->SetCollapsed(ZeBoolBinding::Value(!w->IsCollapsed()));
    else if (&button == minimizeButton)
        w->MinimizeWindow();
    else if (&button == maximizeButton)
        w->ToggleMaximized();
    else if (&button == closeButton)
        w->CloseIfAllowed();
}

void ZeCaptionPanel::OnCaptionMouse(ZeControlEventArgs& args)
{
    ZeControl* const w = control;
    if (args.code != ZeControlMessage::LeftDown || !args.control || !w->IsWindow() || !w->IsMovable() ||
        w->IsMaximized())
        return;
    // The press point in the window's coordinates, where the move is anchored.
    const ZePoint at{args.point.x + args.control->windowPosition.x, args.point.y + args.control->windowPosition.y};
    w->BeginWindowMove(at);
    args.code = -1;
}

void ZeCaptionPanel::OnDoubleClick(ZeControlEventArgs& args)
{
    (void)args;
    ZeControl* const w = control;
    if (w->CanCollapse())
    {
        w->SetCollapsed(ZeBoolBinding::Value(!w->IsCollapsed()));
        return;
    }
    const bool top = w->IsWindow();
    if (top && (w->captionButtonSet & kMaximizeBit) != 0 && !w->IsCollapsed() && w->IsResizable(true) &&
        (w->GetModifierKeys() & 16) == 0)
    {
        w->ToggleMaximized();
        return;
    }
    if (top)
    {
        if (w->IsMaximized())
            w->RestoreWindow();
        w->UpdateMinimalSize(false);
        w->RequestRepaint();
    }
}
