// ZeAudioDeviceSettingsWindow: reading the settings element, the four rows and saving.
#include "graphs/panels/ZeAudioDeviceSettingsWindow.h"

#include "audio/devices/ZeSoundCardDevice.h"
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "core/ZeException.h"
#include "drawing/ZeContent.h"
#include "graphs/ZeGraphWindows_Internal.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

namespace
{
// Shows four audio settings as selectors and writes them back to the XML element given by the
// caller. The constructor turns each attribute into an index or exponent that a control is bound
// to, with a fallback where the attribute is missing or does not fit. After that, a change of any
// control runs Save, which turns all four fields back into attributes and then fires the window's
// own change event.
const char* const kSampleRateTexts[6] = {"44.1 kHz", "48 kHz", "64 kHz", "88.2 kHz", "96 kHz", "192 kHz"};

// The selectors show every item as a cell; none of the three lowest options applies.
void PrepareSelector(ZeSelector* selector, int32_t minimalHeight, const char* helpText)
{
    // Clears bits 0 to 2 and leaves the others, so 15 becomes 8. The cast is there because ~7 is
    // an int.
    selector->options &= static_cast<uint8_t>(~7);
    selector->minimalClientSize.height = minimalHeight;
    selector->SetHelp(ZeString::FromUTF8(helpText));
}
} // namespace

// The element is kept as a plain pointer and written on every change, so it must not be null and
// has to outlive the window's use.
ZeAudioDeviceSettingsWindow::ZeAudioDeviceSettingsWindow(ZeControl* parent, ZeXMLElement* element)
    : ZeControl(ze::detail::WindowRootFor(parent), ZeString("AudioDeviceSettings"))
    , settings(element)
{
    const ZeArray<ZeString>& devices = ZeSoundCardDevice::GetDeviceList();
    // The device index needs at least one entry to point at. The check comes before
    // InitializeAsWindow, so no window is set up when it throws.
    if (devices.Count() == 0)
        throw ZeException(ZeString(), ZeString("No audio device is available."));
    InitializeAsWindow(parent ? parent->window : nullptr, ZeString("Audio device settings"));
    SetCaption(ZeString("Audio device settings"), 2);
    // The four values are kept in the settings element, not in a saved state of the controls.
    flags.saveSubControlState = false;
    new ZeLayoutGrid(this, 2);
    ZeControlBuilder::AddOkButton(this, ZeContentPtr());

    // Device: the stored name, "DirectSound" when there is none; an unknown name picks the first.
    const ZeString name = settings->GetAttributeString(ZeHashedString("Device"), ZeString("DirectSound"));
    deviceIndex = 0;
    for (int32_t i = 0; i < devices.Count(); ++i)
        if (devices[i].EqualsNoCase(name))
        {
            deviceIndex = i;
            break;
        }
    // All names are stored before the first pointer is taken. Adding to the vector can move its
    // strings, which would invalidate pointers from c_str(), so m_deviceNames must not change
    // while the pointers are in use.
    for (int32_t i = 0; i < devices.Count(); ++i)
        m_deviceNames.push_back(devices[i].ToUTF8());
    for (const std::string& deviceName : m_deviceNames)
        m_deviceNamePointers.push_back(deviceName.c_str());
    deviceSwitcher = new ZeSwitcher(
        this, ZeString("Device"),
        new ZeValueBinding_NameList(ZeValueRef<int32_t>(&deviceIndex), m_deviceNamePointers.data(), devices.Count()),
        true, true);
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("Device"), 24), deviceSwitcher);
    deviceSwitcher->minimalClientSize.height = 38;
    deviceSwitcher->SetHelp(ZeString(
        "<name>Device</name> contains the available audio interface types and you should select your favourite one. "
        "We recommend using system <b>DirectSound</b> or <b>ASIO</b> driver because of their high speed, low latency "
        "and considerable reliability."));

    // Sample rate: a table value selects its index; any other keeps 48 kHz.
    const ZeHashedString rateKey("SampleRate");
    const int32_t rate = settings->HasAttribute(rateKey) ? settings->GetAttribute().ToInt() : 48000;
    sampleRateIndex = 1;
    for (int32_t i = 0; i < 6; ++i)
        if (kSampleRates[i] == rate)
            sampleRateIndex = i;
    // Text and rate belong together by position: Save writes the kSampleRates entry at the index
    // chosen here, so both tables need the same order and six entries.
    sampleRateSelector = new ZeSelector(
        this, ZeString("SampleRate"),
        new ZeValueBinding_NameList(ZeValueRef<int32_t>(&sampleRateIndex), kSampleRateTexts, 6), true, true);
    PrepareSelector(sampleRateSelector, 32,
                    "<name>Sample rate</name> defines the requested sampling rate used by the standalone application. "
                    "We recommend 48kHz providing optimal quality / CPU cost ratio.");
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("Sample rate"), 24), sampleRateSelector);

    // Buffer size: the number of halvings down to 1, kept within the selector's 32 .. 4096 samples.
    const ZeHashedString sizeKey("BufferSize");
    int32_t length = settings->HasAttribute(sizeKey) ? settings->GetAttribute().ToInt() : 256;
    int32_t exponent = 0;
    // Integer halving rounds down to a power of two: 256 gives 8, and 300 also gives 8 and would
    // be saved as 256. Zero or a negative length skips the loop and leaves 0.
    while (length > 1)
    {
        length /= 2;
        ++exponent;
    }
    // An exponent of 0 rises to 5, which is 32 samples, and a length of 10000 gives 13 and falls
    // to 12, which is 4096.
    bufferExponent = std::clamp(exponent, 5, 12);
    bufferSizeSelector =
        new ZeSelector(this, ZeString("BufferSize"),
                       new ZeValueBinding_PowerOfTwo(ZeValueRef<int32_t>(&bufferExponent), 5, 12, 10), true, true);
    PrepareSelector(bufferSizeSelector, 32,
                    "<name>Buffer size</name> determines the output latency - time between an event happening and the "
                    "associated sound being played. You should make this value as small as possible, but note that "
                    "CPU load increases a lot too. The human brain can theoretically recognize a 10ms delay, therefore "
                    "10ms or less is sufficient in most cases.");
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("Buffer size"), 24), bufferSizeSelector);

    // Thread priority: missing gives "Highest", an empty or unknown name "Normal".
    const ZeHashedString priorityKey("ThreadPriority");
    const char* const* priorities = ZeSoundCardDevice::GetThreadPriorityNames();
    threadPriority = 5;
    if (settings->HasAttribute(priorityKey))
    {
        const ZeString text = settings->GetAttribute().ToString();
        // Replaces the default for a missing attribute before the search, so a text that matches
        // no name ends at 3 and not at 5.
        threadPriority = 3;
        for (int32_t i = 0; i < 7; ++i)
            if (!text.IsEmpty() && ZeString::FromUTF8(priorities[i]).EqualsNoCase(text))
                threadPriority = i;
    }
    threadPrioritySelector = new ZeSelector(
        this, ZeString("ThreadPriority"),
        new ZeValueBindingEnum(ZeValueRef<int32_t>(&threadPriority), ZeNameTableId::ThreadPriority), true, true);
    PrepareSelector(threadPrioritySelector, 32,
                    "<name>Thread priority</name> defines priority of the computation thread. Increase it if you are "
                    "experiencing click and plops, which usually means, that the CPU is overloaded.");
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("Thread priority"), 24), threadPrioritySelector);

    // Attached last, because Save writes all four attributes. Run before every field was read, it
    // would replace stored settings with values not yet loaded.
    for (ZeControl* c : {static_cast<ZeControl*>(deviceSwitcher), static_cast<ZeControl*>(sampleRateSelector),
                         static_cast<ZeControl*>(bufferSizeSelector), static_cast<ZeControl*>(threadPrioritySelector)})
        c->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Save(); });
}

ZeAudioDeviceSettingsWindow::~ZeAudioDeviceSettingsWindow() = default;

// Writes all four attributes whichever control changed, so fallbacks are stored as well: if the
// stored device name was unknown, changing only the buffer size also writes the first device's
// name.
void ZeAudioDeviceSettingsWindow::Save()
{
    const ZeArray<ZeString>& devices = ZeSoundCardDevice::GetDeviceList();
    // The list is fetched again and the index fitted to its present length. The inner max keeps
    // the upper limit at 0 for an empty list, since std::clamp needs a lower limit no greater than
    // the upper; the device name is then written as an empty string.
    const int32_t device = std::clamp(deviceIndex, 0, std::max(0, devices.Count() - 1));
    settings->SetAttribute(ZeHashedString("Device"), ZeVariant(devices.Count() > 0 ? devices[device] : ZeString()));
    settings->SetAttribute(ZeHashedString("SampleRate"), ZeVariant(kSampleRates[std::clamp(sampleRateIndex, 0, 5)]));
    // Turns the exponent back into a sample count, so 8 is written as 256.
    settings->SetAttribute(ZeHashedString("BufferSize"), ZeVariant(int32_t(1) << std::clamp(bufferExponent, 5, 12)));
    settings->SetAttribute(
        ZeHashedString("ThreadPriority"),
        ZeVariant(ZeString::FromUTF8(ZeSoundCardDevice::GetThreadPriorityNames()[std::clamp(threadPriority, 0, 6)])));
    // Fired last, so that handlers find all four attributes already updated.
    FireChangeEvent();
}
