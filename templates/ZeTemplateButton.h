// ZeTemplateButton: the button of the custom GUIs (one or more steps painted from a button template,
// rounded rectangles or a knob strip) and ZeTemplateTextButton, a text on a two-state image.
#pragma once

#include "drawing/ZeTimer.h"
#include "templates/ZeTemplateKnob.h"

#include <cstdint>

/// A template knob that shows one step (a push or toggle button) or several (a row of choices), each
/// painted with a state image of a button template ("BUTTONS.xml"), a rounded rectangle and a text,
/// or, without template and rectangles, as the knob's image strip. A press changes the bound value
/// by the button's rules and fires ClickEvent (at once, with the button and the point); a flash
/// started from outside shows every step pressed for 100 ms.
///
/// Created by the custom GUI run-time like the knob; the run-time may also set the toggle flags and
/// the flash value and subscribe OnValueEvent. GUI thread. LoadTemplate throws ZeException ("Button
/// template ({0}) is not available. Please install the newest version of the software.", "Could
/// not find required attribute ({0}).", the knob's errors without a template).
class ZeTemplateButton : public ZeTemplateKnob, public ZeTimer
{
public:
    /// One clickable area of a multi-step button: the value it selects and its rectangle in unscaled
    /// control coordinates (inclusive).
    struct Item
    {
        double value = 0.0;
        ZeRect rect;
    };

    ZeTemplateButton(ZeControl* parent, ZeValueBinding* binding, const ZeString& id, bool ownsBinding = false);

    void LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap) override;
    bool PaintStandardLook(ZeDrawer& drawer) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    /// Fires ClickEvent at once with the button and the point.
    virtual void FireClick(ZePoint point);
    /// Repaints at each tick (the flash ends by time, not by the timer).
    void OnTimer() override;

    /// Starts the flash when the value equals the flash value.
    void OnValueEvent(int32_t value);
    /// Starts the flash now: every step shows pressed for 100 ms.
    void Flash();
    /// Whether the point (control coordinates) hits a pixel at least as opaque as the minimum click
    /// alpha.
    bool IsOpaqueAt(ZePoint point);
    /// The number of steps (the knob's frame count).
    int32_t GetStepCount() const noexcept { return frameCount; }

    uint8_t corner = 0;
    bool templateUsed = false;
    ZeImageVariants stateImages0;
    ZeImageVariants stateImages1;
    double resize = 1.0;
    uint8_t alpha0 = 255;
    uint8_t alpha1 = 255;
    uint8_t minClickAlpha = 0;
    ZeArray<ZeString> stepTexts;
    ZeString pressedText;
    ZeColor pressedTextColor = ZeColor::FromRGBA(0, 0, 0, 255);
    int32_t spacing = 0;
    bool clickSwitches = true;
    bool arrows = false;
    bool vertical = false;
    bool toggleOnPress = true;
    bool toggleBackOnRelease = false;
    bool rectangles = false;
    ZeColor rectColor0 = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeColor rectColor1 = ZeColor::FromRGBA(255, 255, 255, 255);
    uint8_t rectFill0 = 1;
    uint8_t rectFill1 = 1;
    int32_t rectRounding = 0;
    int64_t flashStart = 0;
    int8_t flashValue = -1;
    ZeArray<Item> items;
    /// The number a custom GUI remembers with the button: the index of the multiparameter whose
    /// modulation button it is (-1: none).
    int32_t multiParameterIndex = -1;

protected:
    /// Whether the flash window [start, start + 100 ms) holds now.
    bool IsFlashing() const;
    /// The state set to paint and its alpha factor (255, or the disabled alpha).
    ZeImageVariants& ChooseStateSet(bool pressed, uint8_t& factor);

private:
    void SetPosition(double position, ZePoint point, bool click);
    void ResetToDefault();
    int32_t PassToControlBelow(ZeControlMessage& message);
    int32_t OnRightRelease(ZeControlMessage& message, bool steps);
};

/// A button that shows one text (for example the current preset's name) on a two-state image of a
/// button template, and posts its click when the left button is released over it (the click's
/// handlers run at the next frame tick). Without a template it loads and paints as a knob.
class ZeTemplateTextButton : public ZeTemplateKnob
{
public:
    ZeTemplateTextButton(ZeControl* parent, ZeValueBinding* binding, const ZeString& id, bool ownsBinding = false);

    void LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap) override;
    bool PaintStandardLook(ZeDrawer& drawer) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    /// The click operation: posts the click (subclasses add their own reaction after it).
    virtual void Click(ZePoint point);
    /// Posts ClickEvent with the button and the point to the global event queue when it has handlers.
    void PostClick(ZePoint point);

    uint8_t corner = 0;
    ZeImageVariants stateImages0;
    ZeImageVariants stateImages1;
    ZeString text;
    ZeString pressedText;
    ZeColor pressedTextColor = ZeColor::FromRGBA(0, 0, 0, 255);
    double resize = 1.0;
};
