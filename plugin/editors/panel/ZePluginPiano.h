// ZePluginPiano: the piano view's keyboard, which plays its plug-in's notes.
#pragma once

#include "graphs/tuner/ZePianoKeyboard.h"

#include <array>
#include <cstdint>

class ZeAudioPlugin;

/// A piano keyboard that plays the notes it is pressed on: a left press sends a note on at velocity
/// 100 on the first channel through the plug-in's editor MIDI queue, and the release (or the mouse
/// leaving the key while held) sends its note off. The key it plays and every key whose notes the
/// plug-in chain holds (from the host, the editor or anywhere else) are shown as active.
///
/// Ownership: a child of the piano view's content panel; the plug-in outlives it and keeps a
/// non-owning pointer to it until the editor contents go. GUI thread.
class ZePluginPiano : public ZePianoKeyboard
{
public:
    static constexpr uint8_t kVelocity = 100;

    ZePluginPiano(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin);
    ~ZePluginPiano() override;

    int32_t OnMessage(ZeControlMessage& message) override;
    /// Marks the held keys, then paints the keyboard.
    void PaintContents(ZeDrawer& drawer) override;

    /// Plays or ends a note (key 0..127) as the pointer would.
    void PressKey(int32_t key);
    void ReleaseKey();
    /// The key held by the pointer, or -1.
    int32_t GetPlayingKey() const noexcept { return m_playing; }

private:
    void Send(uint8_t status, int32_t key, uint8_t velocity);

    ZeAudioPlugin* m_plugin;
    int32_t m_playing = -1;
    std::array<uint8_t, 128> m_activeKeys{};
};
