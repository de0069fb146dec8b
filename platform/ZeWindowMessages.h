// Message numbers, key codes and the modifier byte of the framework's message queue.
#pragma once

#include <cstdint>

// The message numbers are the ones the window layer's callers were written against; the queue
// carries them whatever fed it (SDL, the headless double, another thread).
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
constexpr uint32_t WM_POINTERUPDATE = 0x0245;
constexpr uint32_t WM_POINTERDOWN = 0x0246;
constexpr uint32_t WM_POINTERUP = 0x0247;
constexpr uint32_t WM_DROPFILES = 0x0233;
constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
/// The window was taken to a display of another scale (or the display's scale changed).
constexpr uint32_t WM_DPICHANGED = 0x02E0;
constexpr uint32_t WM_USER = 0x0400;

/// The kinds of WM_SIZE (wParam).
constexpr uint64_t kSizeRestored = 0;
constexpr uint64_t kSizeMinimized = 1;
constexpr uint64_t kSizeMaximized = 2;

/// One notch of the mouse wheel.
constexpr int32_t kWheelDelta = 120;

// Virtual key codes.
constexpr int32_t VK_LBUTTON = 0x01;
constexpr int32_t VK_RBUTTON = 0x02;
constexpr int32_t VK_MBUTTON = 0x04;
constexpr int32_t VK_BACK = 0x08;
constexpr int32_t VK_TAB = 0x09;
constexpr int32_t VK_RETURN = 0x0D;
constexpr int32_t VK_SHIFT = 0x10;
constexpr int32_t VK_CONTROL = 0x11;
constexpr int32_t VK_MENU = 0x12;
constexpr int32_t VK_PAUSE = 0x13;
constexpr int32_t VK_CAPITAL = 0x14;
constexpr int32_t VK_ESCAPE = 0x1B;
constexpr int32_t VK_SPACE = 0x20;
constexpr int32_t VK_PRIOR = 0x21;
constexpr int32_t VK_NEXT = 0x22;
constexpr int32_t VK_END = 0x23;
constexpr int32_t VK_HOME = 0x24;
constexpr int32_t VK_LEFT = 0x25;
constexpr int32_t VK_UP = 0x26;
constexpr int32_t VK_RIGHT = 0x27;
constexpr int32_t VK_DOWN = 0x28;
constexpr int32_t VK_INSERT = 0x2D;
constexpr int32_t VK_DELETE = 0x2E;
constexpr int32_t VK_NUMPAD0 = 0x60;
constexpr int32_t VK_MULTIPLY = 0x6A;
constexpr int32_t VK_ADD = 0x6B;
constexpr int32_t VK_SUBTRACT = 0x6D;
constexpr int32_t VK_DECIMAL = 0x6E;
constexpr int32_t VK_DIVIDE = 0x6F;
constexpr int32_t VK_F1 = 0x70;
// Letters and digits are their upper-case ASCII codes ('A' to 'Z', '0' to '9').

// The modifier byte of mouse and key messages.
constexpr uint8_t kModifierLeftButton = 1;
constexpr uint8_t kModifierMiddleButton = 2;
constexpr uint8_t kModifierRightButton = 4;
constexpr uint8_t kModifierControl = 16;
constexpr uint8_t kModifierAlt = 32;
constexpr uint8_t kModifierShift = 64;

// Touch messages carry the contact's id in the low word of wParam and these flags in its high word;
// lParam holds the point in window coordinates, packed as for mouse messages.
constexpr uint32_t kPointerFlagInContact = 0x0004;
constexpr uint32_t kPointerFlagFirstButton = 0x0010;
constexpr uint32_t kPointerFlagSecondButton = 0x0020;
constexpr uint32_t kPointerFlagThirdButton = 0x0040;

constexpr uint64_t ZeMakePointerWParam(uint16_t pointerId, uint32_t flags) noexcept
{
    return (static_cast<uint64_t>(flags & 0xFFFF) << 16) | pointerId;
}

/// Packs two signed 16-bit coordinates the way mouse messages carry them in lParam.
constexpr int64_t ZeMakePointParam(int32_t x, int32_t y) noexcept
{
    return static_cast<int64_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
constexpr int32_t ZePointParamX(int64_t lParam) noexcept
{
    return static_cast<int16_t>(lParam & 0xFFFF);
}
constexpr int32_t ZePointParamY(int64_t lParam) noexcept
{
    return static_cast<int16_t>((lParam >> 16) & 0xFFFF);
}
