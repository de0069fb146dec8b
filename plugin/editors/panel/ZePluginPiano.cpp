// ZePluginPiano: key presses become note on and note off messages for the plug-in.
#include "plugin/editors/panel/ZePluginPiano.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"

ZePluginPiano::ZePluginPiano(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin)
    : ZePianoKeyboard(parent, id, 0)
    , m_plugin(plugin)
{
    active = m_activeKeys.data();
}

ZePluginPiano::~ZePluginPiano()
{
    // A note still held when the editor goes must not hang in the plug-in.
    if (m_playing >= 0)
        Send(kMidiNoteOff, m_playing, 0);
    active = nullptr;
}

void ZePluginPiano::Send(uint8_t status, int32_t key, uint8_t velocity)
{
    const uint8_t message[4] = {status, static_cast<uint8_t>(key & 0x7F), velocity, 0};
    m_plugin->SendEditorMIDI(message);
}

void ZePluginPiano::PressKey(int32_t key)
{
    if (key < 0 || key > 127 || key == m_playing)
        return;
    ReleaseKey();
    m_playing = key;
    m_activeKeys[static_cast<size_t>(key)] = 1;
    Send(kMidiNoteOn, key, kVelocity);
    Invalidate();
}

void ZePluginPiano::ReleaseKey()
{
    if (m_playing < 0)
        return;
    m_activeKeys[static_cast<size_t>(m_playing)] = 0;
    Send(kMidiNoteOff, m_playing, 0);
    m_playing = -1;
    Invalidate();
}

void ZePluginPiano::PaintContents(ZeDrawer& drawer)
{
    for (int32_t key = 0; key < 128; ++key)
        m_activeKeys[static_cast<size_t>(key)] = key == m_playing || m_plugin->GetHeldNoteCount(key) > 0 ? 1 : 0;
    ZePianoKeyboard::PaintContents(drawer);
}

int32_t ZePluginPiano::OnMessage(ZeControlMessage& message)
{
    const ZePoint p{message.x - windowPosition.x, message.y - windowPosition.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    {
        const int32_t result = ZePianoKeyboard::OnMessage(message);
        PressKey(KeyFromPoint(p));
        return result;
    }
    case ZeControlMessage::LeftUp: ReleaseKey(); return ZePianoKeyboard::OnMessage(message);
    case ZeControlMessage::MouseMove:
        // A glide over the keys while held plays each key it reaches.
        if (m_playing >= 0 && (message.modifiers & kModifierLeftButton) != 0)
        {
            const int32_t key = KeyFromPoint(p);
            if (key >= 0)
                PressKey(key);
        }
        return ZePianoKeyboard::OnMessage(message);
    default: return ZePianoKeyboard::OnMessage(message);
    }
}
