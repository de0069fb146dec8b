// ZePluginPiano: the piano view's keyboard, which plays its plug-in's notes.
#pragma once

#include "graphs/tuner/ZePianoKeyboard.h"

#include <array>
#include <cstdint>

class ZeAudioPlugin;

/// A piano keyboard that plays the notes it is pressed on: a left press sends a note on on the first
/// channel through the plug-in's editor MIDI queue, at a velocity from the pointer's height on the
/// keyboard (VelocityAt), and the release (or the mouse leaving the key while held) sends its note
/// off, at the velocity of the release's height (full when the pointer is on no key). The key it plays and every key
/// whose notes the plug-in chain holds (from the host, the editor or anywhere else) are shown as active.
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

    /// Plays or ends a note (key 0..127) as the pointer would, at a MIDI velocity (1..127).
    void PressKey(int32_t key, uint8_t velocity = kVelocity);
    void ReleaseKey(uint8_t velocity = 0);
    /// The velocity (0..1) of a press at height y on a keyboard from top to bottom: a black key
    /// reaches 1 at half the height (2 / (bottom - top) x (y - top)), a white key runs from 0 at the
    /// top to 1 at three quarters of the height (1 - 4/3 x ((bottom - y) / (bottom - top) - 0.25));
    /// clamped to 0..1, and 1 for a keyboard without height.
    static double VelocityAt(bool black, int32_t y, int32_t top, int32_t bottom) noexcept;
    /// That velocity as a MIDI note-on velocity, 1..127.
    static uint8_t MIDIVelocity(double velocity) noexcept;
    /// Queues a note on or off (note 0..127, velocity 0..1 as 0..127, a note-on at least 1) for
    /// the plug-in's next block; false when the editor MIDI queue is full.
    bool SendKeyboardNote(int32_t note, bool on, double velocity);
    /// The key held by the pointer, or -1.
    int32_t GetPlayingKey() const noexcept { return m_playing; }

private:
    ZeAudioPlugin* m_plugin;
    int32_t m_playing = -1;
    std::array<uint8_t, 128> m_activeKeys{};
};
