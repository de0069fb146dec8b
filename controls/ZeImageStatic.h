// ZeImageStatic and ZeImageLink: a borrowed bitmap shown scaled, and one that opens a web or mail address.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>

class ZeBitmap;

/// Shows a bitmap that belongs to somebody else (a style image, a logo), drawn at twice the screen
/// resolution: scaled by half the style's resize factor, stretched to the control's width with its
/// aspect kept, optionally without its last rows. The owner sets the fields directly. GUI thread.
class ZeImageStatic : public ZeControl
{
public:
    ZeImageStatic(ZeControl* parent, const ZeString& id);

    /// The bitmap's size at the image scale (0 x 0 without one); also stored as the minimal size.
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;

    /// Not owned; null shows nothing.
    ZeBitmap* bitmap = nullptr;
    uint8_t alpha = 255;
    /// Rows at the bottom of the bitmap that are left out.
    int32_t cropRows = 0;
};

/// A bitmap with stretchable edges that opens its link when clicked: an address with "@" as a new
/// mail, any other in the browser (through the platform's launcher, which opens http, https and
/// mailto addresses only). The owner sets the fields directly. GUI thread.
class ZeImageLink : public ZeControl
{
public:
    ZeImageLink(ZeControl* parent, const ZeString& id);

    /// Opens the link; nothing when it is empty.
    void Open();
    /// Opens the address: one with an at sign as a mail address, any other as a web address;
    /// nothing for the empty text.
    static void OpenAddress(const ZeString& address);

    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;
    /// A left press opens the link.
    int32_t OnMessage(ZeControlMessage& message) override;
    /// The hand (4) with a link.
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;

    /// How Open hands on the address (mail true for a mail address); tests replace it. Null: the
    /// file services' mail and web launchers.
    static void (*s_openHook)(const ZeString& address, bool mail);

    ZeBitmap* bitmap = nullptr;
    /// The stretchable edge in bitmap pixels.
    int32_t edge = 8;
    ZeString link;
};

/// Half the style's resize factor: the scale of images drawn at twice the screen resolution.
double ZeImageScaleOf(const ZeControl* control) noexcept;
