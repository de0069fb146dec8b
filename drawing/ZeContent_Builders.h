// The content builders of the framework's captions: a literal text beside a standard icon, and a standard bitmap.
#pragma once

#include "drawing/ZeContent.h"

#include <cstdint>

/// A new content showing a program literal (borrowed, never copied: it must outlive every copy of
/// the content) beside the standard icon (picture kind 2), placed by arrangement (as
/// ZeContent::arrangement: 1, the default, puts the icon before the text). A null text makes an
/// icon-only content, which measures no text line at all; an empty literal keeps a text line of
/// the font's height. textFlags are the text's alignment flags (ZeDrawer::AlignedTextOut; 8,
/// vertically centred, is a new content's own). GUI thread; throws only what allocation throws.
inline ZeContentPtr ZeContentPtr_LiteralIcon(const char* text, int32_t icon, int32_t arrangement = 1,
                                             uint8_t textFlags = 0x08)
{
    ZeContentPtr handle;
    ZeContent& content = handle.Edit();
    if (text != nullptr)
        content.SetText(ZeString::Borrow(text));
    content.textFlags = textFlags;
    content.SetIcon(icon);
    content.arrangement = arrangement;
    return handle;
}

/// A new content showing the standard bitmap (picture kind 3; the message boxes use 2 information,
/// 3 question and 4 error) with the picture's alignment inside the content's rectangle
/// (ZeContent::pictureFit, 0 by default). GUI thread; throws only what allocation throws.
inline ZeContentPtr ZeContentPtr_StdBitmap(int32_t bitmap, uint8_t pictureAlignment = 0)
{
    ZeContentPtr handle;
    handle.Edit().SetStdBitmap(bitmap);
    handle.Edit().pictureFit = pictureAlignment;
    return handle;
}
