// ZeCaptionButton and the enable button.
#include "gui/ZeCaptionButton.h"

namespace
{
/// The "Enable" switch: applies its value to a target control.
class EnableCaptionButton final : public ZeCaptionButton
{
public:
    EnableCaptionButton(const ZeBoolBinding& binding, ZeControl* target, bool pendingEnable,
                        const ZeContentPtr& content)
        : ZeCaptionButton(ZeString("Enable"), content, true, binding)
        , m_target(target)
        , m_pendingEnable(pendingEnable)
    {
        countsHelp = false;
        switchable = true;
        // Every later change of the value reaches the target through Apply.
        if (m_target)
            ApplyValue();
    }

    void Apply() override { ApplyValue(); }

private:
    void ApplyValue()
    {
        if (!m_target)
            return;
        if (m_pendingEnable)
            // Before the target is shown only its state is recorded, without repaint or focus moves.
            m_target->flags.enabled = IsSwitched();
        else
            m_target->SetEnabled(IsSwitched());
    }

    ZeControl* m_target;
    bool m_pendingEnable;
};
} // namespace

ZeCaptionButton::ZeCaptionButton(const ZeString& id, const ZeContentPtr& content, bool noBackground,
                                 const ZeBoolBinding& value)
    : content(content)
    , switchedContent(ZeString(), 24)
    , unswitchedContent(ZeString(), 24)
    , thirdContent(ZeString(), 24)
    , value(value)
    , id(id)
    , noBackground(noBackground)
{
}

ZeCaptionButton::~ZeCaptionButton()
{
    // The caption panel's button shows this item and reads its switch: it goes with the item (its
    // own destructor clears the links), and the panel's next rebuild makes the buttons anew.
    delete panelButton;
}

ZeCaptionButton* ZeCaptionButton::ZeCaptionButton_Enable(const ZeBoolBinding& value, ZeControl* target,
                                                         bool pendingEnable, const ZeContentPtr& content)
{
    return new EnableCaptionButton(value, target, pendingEnable, content);
}

ZeCaptionButton* ZeCaptionButton::ZeCaptionButton_TwoState(const ZeString& id, bool* target, int32_t which,
                                                           const ZeContentPtr& first, const ZeContentPtr& second)
{
    auto* item = new ZeCaptionButton(id, ZeContentPtr(ZeString(), 24), false,
                                     target != nullptr ? ZeBoolBinding::Outside(target) : ZeBoolBinding());
    item->twoState = true;
    item->unswitchedContent = which == 0 ? first : second;
    item->switchedContent = which == 0 ? second : first;
    // The item's content (the overflow menu's entry) is the first state's.
    item->content = item->unswitchedContent;
    return item;
}

ZeCaptionButton* ZeCaptionButton::ZeCaptionButton_Copy(const ZeCaptionButton& source)
{
    auto* copy = new ZeCaptionButton(source.id, source.content, source.noBackground, source.value);
    copy->switchedContent = source.switchedContent;
    copy->unswitchedContent = source.unswitchedContent;
    copy->thirdContent = source.thirdContent;
    copy->help = source.help;
    for (int slot = 0; slot < 8; ++slot)
    {
        const uint32_t tag = source.slots.GetTag(slot);
        if (tag == ZeTaggedSlots<8>::kFreeTag)
            continue;
        const ZeSlotValue& v = source.slots.GetValue(slot);
        // The copy refers to what the source owns; it never deletes it.
        copy->slots.Insert(tag, v.GetMode() == ZeSlotMode::Object
                                    ? ZeSlotValue::Object(v.GetObject(), ZeSlotOwnership::Borrowed)
                                    : ZeSlotValue::Plain(v.GetPlain()));
    }
    copy->position = source.position;
    copy->layoutRatioX = source.layoutRatioX;
    copy->minimalWidth = source.minimalWidth;
    copy->maxWidth = source.maxWidth;
    copy->colorize = source.colorize;
    copy->shown = source.shown;
    copy->enabled = source.enabled;
    copy->countsHelp = source.countsHelp;
    copy->keepOwnColor = source.keepOwnColor;
    copy->fullAlpha = source.fullAlpha;
    copy->switchable = source.switchable;
    copy->twoState = source.twoState;
    copy->requiresActive = source.requiresActive;
    copy->showContent = source.showContent;
    copy->gap = source.gap;
    copy->mayOverflow = source.mayOverflow;
    copy->savesState = source.savesState;
    return copy;
}

void ZeCaptionButton::Remove()
{
    if (owner)
        owner->RemoveCaptionButton(this);
    delete this;
}

void ZeCaptionButton::InvalidateOwner()
{
    if (owner)
        owner->Invalidate();
}

bool ZeCaptionButton::SetSwitched(bool state)
{
    if (*value.flag == state)
        return false;
    *value.flag = state;
    Apply();
    ZeControlEventArgs args;
    args.code = state ? 1 : 0;
    args.control = owner;
    ChangeEvent.ExecuteImmediately(args);
    InvalidateOwner();
    return true;
}

void ZeCaptionButton::SetVisible(bool show)
{
    if (shown == show)
        return;
    shown = show;
    if (owner)
        owner->RequestLayout();
}

void ZeCaptionButton::SetEnabled(bool enable)
{
    if (enabled == enable)
        return;
    enabled = enable;
    InvalidateOwner();
}
