// ZeKeyEvent: the key event of a control, whose handlers carry key filters.
#pragma once

#include "core/ZeEvent.h"
#include "core/ZeRect.h"
#include "gui/ZeForward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/// Which key a handler of a key event answers: the key code, the modifier byte (equal, or with
/// extra modifiers allowed, contained in what is held) and whether it answers the preview pass.
struct ZeKeyFilter
{
    int32_t key = 0;
    uint8_t modifiers = 0;
    bool extraModifiersAllowed = false;
    bool preview = false;

    /// True for the key and the modifier byte (the preview flag is compared by the caller).
    bool Matches(int32_t pressedKey, uint8_t held) const noexcept
    {
        if (pressedKey != key)
            return false;
        if (held == modifiers)
            return true;
        return extraModifiersAllowed && (held & modifiers) == modifiers;
    }
};

/// The record a key event carries: the control that posted it, the key, the modifier byte (button
/// bits cleared), the pointer position and the preview flag.
struct ZeKeyEventArgs
{
    ZeControl* control = nullptr;
    int32_t key = 0;
    uint8_t modifiers = 0;
    ZePoint point;
    bool preview = false;
    /// Set while the event only asks its handlers whether a filter matches; nothing is called.
    bool probe = false;
    bool matched = false;

    ZeControl* GetControl() const noexcept { return control; }
};

/// A control's key event. Each handler has a filter; posting queues at most one record however
/// many handlers match, and running the record calls every handler whose filter matches it. The
/// event owns the callables of its handlers (kept until the event ends). GUI thread for posting;
/// handlers run where the global event queue runs.
class ZeKeyEvent : public ZeEvent<ZeKeyEventArgs>
{
public:
    using Callback = std::function<void(ZeKeyEventArgs&)>;

    /// Subscribes the callable under the filter on behalf of the receiver.
    void AddKeyHandler(ZeEventReceiver* receiver, const ZeKeyFilter& filter, Callback callback);

    /// True when a handler's filter with the preview flag matches the key and modifier byte.
    bool AnyFilterMatches(int32_t key, uint8_t modifiers, bool preview) noexcept;
    /// Posts one record to the global event queue when a filter matches; answers whether it did.
    bool PostKey(ZeControl* sender, int32_t key, uint8_t modifiers, ZePoint point, bool preview);

private:
    struct Record
    {
        ZeKeyFilter filter;
        Callback callback;
    };
    std::vector<std::unique_ptr<Record>> m_records;
};
