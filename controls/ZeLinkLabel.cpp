// ZeLinkLabel: construction, the hand cursor and opening the link.
#include "controls/ZeLinkLabel.h"

#include "controls/ZeImageStatic.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlMessage.h"

ZeLinkLabel::ZeLinkLabel(ZeControl* parent, const ZeString& id, const ZeString& text)
    : ZeStatic(parent, id, ZeContentPtr(text, 24))
    , link(text)
{
    // The caption form of the static (no tab stop, type 7, faded content), but answering for its
    // own cursor, with the text in the style's colour 2.
    flags.tabStop = false;
    controlType = 7;
    contentAlpha = 180;
    layoutRatio.x = 0;
    m_content.Edit().textColorIndex = 2;
}

void ZeLinkLabel::SetAddress(const ZeString& text)
{
    link = text;
    SetContent(ZeContentPtr(text, 24));
    // The new caption is this label's own, so the colour goes on it without touching a shared one.
    m_content.Edit().textColorIndex = 2;
}

int32_t ZeLinkLabel::OnMessage(ZeControlMessage& message)
{
    if (message.code == ZeControlMessage::LeftDown)
    {
        OnClick();
        return 1;
    }
    return ZeStatic::OnMessage(message);
}

int32_t ZeLinkLabel::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    if (link.IsEmpty())
        return ZeControl::GetHitTestCode(point, cursor);
    return 4;
}

void ZeLinkLabel::OnClick()
{
    ZeImageLink::OpenAddress(link);
}
