// ZeControlMessage: the record in which input and notifications travel through the control tree.
#pragma once

#include "gui/ZeForward.h"

#include <cstdint>

/// One input message or notification for the control tree. Positions are client coordinates of
/// the target window. Fields a code does not use are zero. Does not own the controls it names.
struct ZeControlMessage
{
    enum Code : int32_t
    {
        LeftDown = 0,
        RightDown = 1,
        MiddleDown = 2,
        LeftUp = 3,
        RightUp = 4,
        MiddleUp = 5,
        LeftDoubleClick = 6,
        RightDoubleClick = 7,
        MiddleDoubleClick = 8,
        MouseMove = 9,
        Wheel = 10,
        CaptureLost = 12,
        KeyDown = 13,
        KeyUp = 14,
        Character = 15,
        FocusGained = 16,
        FocusLost = 17,
        Activation = 18,
        Hide = 19,
        MenuEnded = 21,
    };

    ZeControl* target = nullptr;
    int32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t modifiers = 0;
    int32_t key = 0;
    char16_t character = 0;
    int32_t wheelDelta = 0;
    int32_t pointerId = 0;
    intptr_t param1 = 0;
    intptr_t param2 = 0;

    /// The wheel distance in notches: delta / 120 from one notch on, else its sign.
    int32_t GetWheelSteps() const noexcept
    {
        if (wheelDelta >= 120 || wheelDelta <= -120)
            return wheelDelta / 120;
        return (wheelDelta > 0) - (wheelDelta < 0);
    }
};
