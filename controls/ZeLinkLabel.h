// ZeLinkLabel: a caption that opens its text as a web or mail address when clicked.
#pragma once

#include "controls/ZeStatic.h"

/// A caption drawn in the style's colour 2 whose left press opens the link text: a text with an at
/// sign as a mail address, any other as a web address (through the file services, which start
/// "xdg-open" with an argument vector and only for http, https, mailto and file addresses). The
/// cursor is the hand while the link is not empty; an empty link opens nothing. GUI thread.
class ZeLinkLabel : public ZeStatic
{
public:
    ZeLinkLabel(ZeControl* parent, const ZeString& id, const ZeString& text);

    int32_t OnMessage(ZeControlMessage& message) override;
    /// The hand (4) while the link is not empty, else the control base's answer.
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    /// Opens the link (as `ZeImageLink::OpenAddress`, whose hook tests replace); nothing when empty.
    virtual void OnClick();
    /// Replaces the link and the caption by the text (with repaint), drawn in colour 2 as at
    /// construction.
    void SetAddress(const ZeString& text);

    ZeString link;
};
