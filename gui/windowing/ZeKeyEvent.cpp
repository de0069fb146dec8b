// ZeKeyEvent: filtered key handlers and the one-record-per-key posting.
#include "gui/windowing/ZeKeyEvent.h"

void ZeKeyEvent::AddKeyHandler(ZeEventReceiver* receiver, const ZeKeyFilter& filter, Callback callback)
{
    m_records.push_back(std::make_unique<Record>(Record{filter, std::move(callback)}));
    Record* record = m_records.back().get();
    // The base event holds a pointer-sized trampoline; the record it names lives as long as the
    // event, so a handler removed with its receiver leaves only an unused record behind.
    AddHandler(receiver,
               [record](ZeKeyEventArgs& args)
               {
                   if (record->filter.preview != args.preview || !record->filter.Matches(args.key, args.modifiers))
                       return;
                   if (args.probe)
                       args.matched = true;
                   else if (record->callback)
                       record->callback(args);
               });
}

bool ZeKeyEvent::AnyFilterMatches(int32_t key, uint8_t modifiers, bool preview) noexcept
{
    if (!HasHandlers())
        return false;
    ZeKeyEventArgs probe;
    probe.key = key;
    probe.modifiers = modifiers;
    probe.preview = preview;
    probe.probe = true;
    ExecuteImmediately(probe);
    return probe.matched;
}

bool ZeKeyEvent::PostKey(ZeControl* sender, int32_t key, uint8_t modifiers, ZePoint point, bool preview)
{
    if (!AnyFilterMatches(key, modifiers, preview))
        return false;
    ZeKeyEventArgs args;
    args.control = sender;
    args.key = key;
    args.modifiers = modifiers;
    args.point = point;
    args.preview = preview;
    return Post(args);
}
