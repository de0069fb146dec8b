// ZeLearnMenu: the popup of a link owner's menu button ("Learn", "Clear & Learn", "Reset"), and the
// learn actions the three link owners share.
#pragma once

#include "gui/windowing/ZePopupWindow.h"
#include "modulation/editors/ZeLearnActions.h"

#include <cstdint>
#include <functional>

class ZeLayout;

/// The learn popup ("LearnMenu"): a first row with "Learn" (code 10) and "Clear & Learn" (11), a
/// second row with "Reset" (20), and a Close row. A button's click ends the popup and posts
/// ItemChosenEvent with its code; owners may add buttons of their own to either row before the
/// popup is shown. GUI thread; deleted by the owner control's menu slot.
class ZeLearnMenu final : public ZePopupWindow
{
public:
    static constexpr int32_t kLearn = 10;
    static constexpr int32_t kClearAndLearn = 11;
    static constexpr int32_t kReset = 20;

    explicit ZeLearnMenu(ZeControl* owner);

    ZeLayout* firstRow = nullptr;
    ZeLayout* secondRow = nullptr;
    /// Receives the code of the button chosen (the owner's command handler).
    std::function<void(int32_t code)> onCommand;
};
