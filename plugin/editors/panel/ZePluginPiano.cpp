// ZePluginPiano: key presses become note on and note off messages for the plug-in.
#include "plugin/editors/panel/ZePluginPiano.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>

ZePluginPiano::ZePluginPiano(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin)
    : ZePianoKeyboard(parent, id, 3)
    , m_plugin(plugin)
{
    active = m_activeKeys.data();
}

ZePluginPiano::~ZePluginPiano()
{
    // A note still held when the editor goes must not hang in the plug-in.
    if (m_playing >= 0)
        SendKeyboardNote(m_playing, false, 0.0);
    active = nullptr;
}

bool ZePluginPiano::SendKeyboardNote(int32_t note, bool on, double velocity)
{
    // The GUI never calls into the audio side: the note waits in the plug-in's editor MIDI queue
    // until its next block, which first wakes every plug-in of the chain (a request, no lock). A
    // note-on keeps a velocity of at least 1 (0 would mean note off).
    const int32_t byte = static_cast<int32_t>(std::lround(std::clamp(velocity, 0.0, 1.0) * 127.0));
    const uint8_t message[4] = {on ? kMidiNoteOn : kMidiNoteOff, static_cast<uint8_t>(note & 0x7F),
                                static_cast<uint8_t>(on ? std::max(byte, 1) : byte), 0};
    m_plugin->WakeUp();
    return m_plugin->SendEditorMIDI(message);
}

void ZePluginPiano::PressKey(int32_t key, uint8_t velocity)
{
    if (key < 0 || key > 127 || key == m_playing)
        return;
    ReleaseKey(velocity);
    m_playing = key;
    m_activeKeys[static_cast<size_t>(key)] = 1;
    SendKeyboardNote(key, true, std::min<uint8_t>(velocity, 127) / 127.0);
    Invalidate();
}

void ZePluginPiano::ReleaseKey(uint8_t velocity)
{
    if (m_playing < 0)
        return;
    m_activeKeys[static_cast<size_t>(m_playing)] = 0;
    SendKeyboardNote(m_playing, false, std::min<uint8_t>(velocity, 127) / 127.0);
    m_playing = -1;
    Invalidate();
}

double ZePluginPiano::VelocityAt(bool black, int32_t y, int32_t top, int32_t bottom) noexcept
{
    if (top >= bottom)
        return 1.0;
    const double height = bottom - top;
    const double v = black ? 2.0 / height * (y - top) : 1.0 - 4.0 / 3.0 * ((bottom - y) / height - 0.25);
    return std::clamp(v, 0.0, 1.0);
}

uint8_t ZePluginPiano::MIDIVelocity(double velocity) noexcept
{
    return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(std::lround(velocity * 127.0)), 1, 127));
}

namespace
{
bool IsBlackKey(int32_t key) noexcept
{
    const int32_t n = key % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}
} // namespace

void ZePluginPiano::PaintContents(ZeDrawer& drawer)
{
    for (int32_t key = 0; key < 128; ++key)
        m_activeKeys[static_cast<size_t>(key)] = key == m_playing || m_plugin->GetHeldNoteCount(key) > 0 ? 1 : 0;
    ZePianoKeyboard::PaintContents(drawer);
}

int32_t ZePluginPiano::OnMessage(ZeControlMessage& message)
{
    const ZePoint p{message.x - windowPosition.x, message.y - windowPosition.y};
    // The keys' span: from the top of the keys to the bottom of the white keys (the label strip
    // below does not count); the client area until the keys were laid out by a paint.
    const ZeRect upper = GetKeyRect(0);
    const ZeRect lower = GetLowerRect(0);
    const bool laidOut = upper.y2 >= upper.y1 && lower.y2 >= lower.y1;
    const int32_t top = laidOut ? upper.y1 : clientRect.y1;
    const int32_t bottom = laidOut ? lower.y2 : clientRect.y2;
    const auto velocityAt = [&](int32_t key)
    { return MIDIVelocity(key < 0 ? 1.0 : VelocityAt(IsBlackKey(key), p.y, top, bottom)); };
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    {
        const int32_t result = ZePianoKeyboard::OnMessage(message);
        const int32_t key = KeyFromPoint(p);
        // The key step: a press plays the key under the pointer, or, while a key still sounds
        // (its release went elsewhere), ends that key instead.
        if (m_playing >= 0)
            ReleaseKey(velocityAt(key));
        else
            PressKey(key, velocityAt(key));
        // A press and a release are the strip's clicks, also off the keys.
        PostNotify();
        return result;
    }
    case ZeControlMessage::LeftUp:
        ReleaseKey(velocityAt(KeyFromPoint(p)));
        PostNotify();
        return ZePianoKeyboard::OnMessage(message);
    case ZeControlMessage::MouseMove:
        // A glide over the keys while held plays each key it reaches.
        if (m_playing >= 0 && (message.modifiers & kModifierLeftButton) != 0)
        {
            const int32_t key = KeyFromPoint(p);
            if (key >= 0)
                PressKey(key, velocityAt(key));
        }
        ZePianoKeyboard::OnMessage(message);
        return 1;
    case ZeControlMessage::CaptureLost:
        // The pointer left: no key is hovered any more.
        ZePianoKeyboard::OnMessage(message);
        Invalidate();
        return 1;
    default: return ZePianoKeyboard::OnMessage(message);
    }
}
