// ZeAudioDeviceSettingsWindow: the "Audio device settings" window of a standalone audio program.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>
#include <string>
#include <vector>

class ZeSelector;
class ZeSwitcher;
class ZeXMLElement;

/// The window "AudioDeviceSettings" ("Audio device settings"): the device type (from the sound
/// devices' list), the sample rate, the buffer size and the computation thread's priority of a
/// standalone audio program. It edits the caller's settings element ("Device", "SampleRate",
/// "BufferSize", "ThreadPriority"; not owned, it must outlive the window), writes all four after
/// every change and then fires its change event, on which the caller applies them. The constructor
/// throws ZeException "No audio device is available." when the device list is empty. GUI thread.
class ZeAudioDeviceSettingsWindow : public ZeControl
{
public:
    static constexpr int32_t kSampleRates[6] = {44100, 48000, 64000, 88200, 96000, 192000};

    ZeAudioDeviceSettingsWindow(ZeControl* parent, ZeXMLElement* settings);
    ~ZeAudioDeviceSettingsWindow() override;

    /// Writes the four attributes and fires the change event.
    void Save();

    ZeXMLElement* settings;
    int32_t deviceIndex = 0;
    int32_t sampleRateIndex = 1;
    int32_t bufferExponent = 10;
    int32_t threadPriority = 5;
    ZeSwitcher* deviceSwitcher = nullptr;
    ZeSelector* sampleRateSelector = nullptr;
    ZeSelector* bufferSizeSelector = nullptr;
    ZeSelector* threadPrioritySelector = nullptr;

private:
    /// The device type names as the device switcher's binding reads them.
    std::vector<std::string> m_deviceNames;
    std::vector<const char*> m_deviceNamePointers;
};
