// Helpers shared by the test programs: the message-box recorder.
#pragma once

#include "platform/ZeMessageBox.h"

#include <vector>

/// Every message box shown while a test program runs lands here instead of on the screen.
class ZeTestMessageBoxes
{
public:
    static void Install();
    static std::vector<ZeMessageBoxRequest> Take();
    static void Clear();
};
