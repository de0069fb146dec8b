// ZePianoKeyboard: a keyboard of 128 keys that marks keys, shows active keys and scrolls or zooms.
#pragma once

#include "bindings/ZeValueBinding.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <vector>

class ZeRepeaterButton;
class ZeZoomer;

/// A colour of a control: the style colour of an index for the control's paint state, or an
/// explicit colour when `useExplicit` is set.
struct ZeColorSetting
{
    int32_t index = 0;
    ZeColor color;
    bool useExplicit = false;

    ZeColor Resolve(ZeControl& control) const { return useExplicit ? color : control.GetColor(index); }
};

/// A piano keyboard of `keyCount` keys (MIDI notes 0 to 127 by default) with octave labels. The
/// left button marks a key: it toggles the key's byte of the marks array when there is one, else
/// it makes the key the selected key; either change posts the change event, and every press posts
/// `PianoKeyEvent`. `active` keys (set by the owner) and the key under the pointer are shown in their
/// own colours. Mode 0 fits the keyboard into the width; mode 1 scrolls with two border buttons,
/// modes 2 and 3 with a zoomer (3 with zoom buttons), the wheel scrolling and Ctrl + wheel zooming.
/// The key rectangles are valid after the first paint. The marks and active arrays are owned only
/// when `pianoFlags` bits 0 and 1 say so (allocated with new[]); octave names are the owner's.
/// GUI thread.
class ZePianoKeyboard : public ZeControl
{
public:
    /// `pianoFlags` bits: owns marks, owns active, fit mode, labels shown, keep the selected key in
    /// view on layout changes, scrollable (minimal width 1).
    static constexpr uint8_t kOwnsMarks = 1;
    static constexpr uint8_t kOwnsActive = 2;
    static constexpr uint8_t kFit = 4;
    static constexpr uint8_t kLabels = 8;
    static constexpr uint8_t kKeepSelectedVisible = 16;
    static constexpr uint8_t kScrollable = 32;

    ZePianoKeyboard(ZeControl* parent, const ZeString& id, int32_t mode);
    /// The layout word's form: mode 0, an empty id.
    explicit ZePianoKeyboard(ZeControl* parent)
        : ZePianoKeyboard(parent, ZeString(), 0)
    {
    }
    ~ZePianoKeyboard() override;

    void BindSelectedKey(const ZeValueRef<int32_t>& binding, bool ensureVisible);
    void BindScrollPosition(const ZeValueRef<int32_t>& binding);
    void BindZoom(const ZeValueRef<int32_t>& binding);
    int32_t GetSelectedKey() const noexcept { return m_selectedKey.Get(); }
    int32_t GetZoom() const noexcept { return m_zoom.Get(); }
    int32_t GetHoverKey() const noexcept { return m_hoverKey; }

    void ScrollTo(int32_t position);
    int32_t GetScrollPosition();
    void EnsureKeyVisible(int32_t key);
    void UpdateZoomer();
    void SetScrollControlsVisible(bool visible);

    /// The first key whose key or lower rectangle holds the point (control coordinates), or -1.
    int32_t KeyFromPoint(ZePoint point) const noexcept;
    int32_t KeyFromX(int32_t x) const noexcept;
    int32_t GetKeyLeft(int32_t key) const noexcept;
    int32_t GetKeyRight(int32_t key) const noexcept;
    ZeRect GetKeyRect(int32_t key) const noexcept;
    ZeRect GetLowerRect(int32_t key) const noexcept;
    ZeRect GetAreaAboveKeys() const noexcept;
    /// The left-button press of the message handler at a point in control coordinates.
    void ClickAt(ZePoint point);

    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return 1; }
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;

    ZeZoomer* zoomer = nullptr;
    ZeRepeaterButton* leftButton = nullptr;
    ZeRepeaterButton* rightButton = nullptr;
    /// One byte per key, or null for single selection through the selected key.
    uint8_t* marks = nullptr;
    /// One byte per key shown as active, or null.
    uint8_t* active = nullptr;
    /// One 8-bit text per octave replacing the generated labels, or null.
    const char* const* octaveNames = nullptr;
    /// Posted on every left-button press (the control's own KeyEvent carries keyboard input).
    ZeControlEvent PianoKeyEvent;
    ZeColorSetting markedColor{2, {}, false};
    ZeColorSetting activeColor{4, {}, false};
    ZeColorSetting markedActiveColor{3, {}, false};
    uint8_t pianoFlags = 0;
    int32_t octaveOffset = -1;
    int32_t keyCount = 128;
    /// Key height in style units; 0 uses the whole height.
    int32_t keyHeight = 0;

private:
    /// Points the reference at the binding's outside int, or back at its own storage (taking an
    /// assigned value).
    static void Rebind(ZeValueRef<int32_t>& reference, const ZeValueRef<int32_t>& binding) noexcept;
    void PostChange();
    int32_t TotalWidth() const noexcept;
    int32_t ViewWidth() const noexcept;

    int32_t m_hoverKey = -1;
    ZeValueRef<int32_t> m_scrollPosition;
    ZeValueRef<int32_t> m_selectedKey;
    ZeValueRef<int32_t> m_zoom{1};
    std::vector<ZeRect> m_keyRects;
    std::vector<ZeRect> m_lowerRects;
};
