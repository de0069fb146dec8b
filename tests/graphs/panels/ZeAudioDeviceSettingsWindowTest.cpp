// Tests of the audio device settings window: reading the settings element, writing all four
// attributes on the first change, the missing device list, and a painted window.
#include "graphs/panels/ZeAudioDeviceSettingsWindow.h"

#include "audio/devices/ZeSoundCardDevice.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeException.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::StyledScope;

// The device list of the test: the two ALSA roles, without asking for a JACK server.
struct DeviceList
{
    // The device list is shared by the whole process, so it is released before it is filled.
    // "Default" then has index 0 and "DirectSound" index 1, the numbers the tests expect as
    // deviceIndex.
    DeviceList()
    {
        ZeSoundCardDevice::ReleaseDeviceList();
        ZeSoundCardDevice::GetDeviceList().Add(ZeString("Default"));
        ZeSoundCardDevice::GetDeviceList().Add(ZeString("DirectSound"));
    }
    // The list outlives the test, so it is released again and the two names do not reach a later
    // test.
    ~DeviceList() { ZeSoundCardDevice::ReleaseDeviceList(); }
};

/// The window for an empty element, shown headless.
struct ShownWindow
{
    // The order of the members matters. The window needs the root, a filled device list and the
    // element when it is built, and because members are destroyed in reverse, it is gone before
    // the things it points to.
    StyledScope scope;
    DeviceList devices;
    ZeXMLElement element{ZeString("AudioDevice")};
    ZeAudioDeviceSettingsWindow w{&scope.root, &element};
    ShownWindow() { graphstest::ShowHeadless(scope, w); }
};

// An absent attribute reads as "(missing)", which tells it apart from one stored with an empty
// text.
ZeString Attribute(ZeXMLElement& e, const char* key)
{
    return e.GetAttributeString(ZeHashedString(ZeString::FromUTF8(key)), ZeString("(missing)"));
}

TEST(ZeAudioDeviceSettingsWindow, StoredValuesSelectTheirItems)
{
    StyledScope scope;
    DeviceList devices;
    // A null text means that the attribute is not set at all. This differs from the empty text of
    // the last row, which is stored: a missing priority gives item 5, an empty one item 3.
    struct Case
    {
        const char* name;
        const char* device;
        const char* rate;
        const char* size;
        const char* priority;
        // The buffer size is held as a power of two: 1024 is 2^10 and gives 10, while 100 is none
        // and goes down to 64, which is 6. The other numbers are positions in their lists. A
        // missing device gives 1 but an unknown one 0, and "default" finds "Default" in spite of
        // its case.
        int32_t deviceIndex, rateIndex, exponent, priorityIndex;
    };
    const Case cases[] = {
        {"empty element", nullptr, nullptr, nullptr, nullptr, 1, 1, 8, 5},
        {"all given", "default", "44100", "1024", "critical", 0, 0, 10, 6},
        {"unknown values", "ASIO4ALL", "50000", "100", "Fastest", 0, 1, 6, 3},
        {"empty priority", "DirectSound", "192000", "4096", "", 1, 5, 12, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement element(ZeString("AudioDevice"));
        const std::pair<const char*, const char*> given[] = {
            {"Device", c.device}, {"SampleRate", c.rate}, {"BufferSize", c.size}, {"ThreadPriority", c.priority}};
        for (const auto& [key, value] : given)
            if (value)
                element.SetAttribute(ZeHashedString(ZeString::FromUTF8(key)), ZeVariant(ZeString::FromUTF8(value)));
        ZeAudioDeviceSettingsWindow w(&scope.root, &element);
        EXPECT_EQ(w.id, ZeString("AudioDeviceSettings"));
        EXPECT_EQ(w.GetCaption(), ZeString("Audio device settings"));
        EXPECT_EQ(w.deviceIndex, c.deviceIndex);
        EXPECT_EQ(w.sampleRateIndex, c.rateIndex);
        EXPECT_EQ(w.bufferExponent, c.exponent);
        EXPECT_EQ(w.threadPriority, c.priorityIndex);
        EXPECT_EQ(w.sampleRateSelector->GetSelection(), c.rateIndex);
    }
}

TEST(ZeAudioDeviceSettingsWindow, FirstChangeWritesAllFourAttributes)
{
    StyledScope scope;
    DeviceList devices;
    ZeXMLElement element(ZeString("AudioDevice"));
    ZeAudioDeviceSettingsWindow w(&scope.root, &element);
    int32_t changes = 0;
    w.ChangeEvent.AddHandler(&scope.root, [&](ZeControlEventArgs&) { ++changes; });
    // Building the window only reads the element; the defaults it falls back to are not written
    // until something changes.
    EXPECT_EQ(element.GetAttributeCount(), 0);
    // The selector counts from 32, so item 5 is 32 * 2^5 = 1024, the exponent 10. The event queue
    // is run before the element is read so that a queued change has been handled.
    w.bufferSizeSelector->SetSelection(5, true);
    ZeGlobalEventQueue().Run();
    // Only the buffer size was changed. The other three texts are the defaults for an empty
    // element: device 1, rate 1 and priority 5.
    EXPECT_EQ(Attribute(element, "Device"), ZeString("DirectSound"));
    EXPECT_EQ(Attribute(element, "SampleRate"), ZeString("48000"));
    EXPECT_EQ(Attribute(element, "BufferSize"), ZeString("1024"));
    EXPECT_EQ(Attribute(element, "ThreadPriority"), ZeString("Highest"));
    EXPECT_GE(changes, 1);
    // A later change overwrites the attribute that is already there: item 3 of the rates is 88200.
    w.sampleRateSelector->SetSelection(3, true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(Attribute(element, "SampleRate"), ZeString("88200"));
    // The queue is run once more before the window and the element go out of scope, so that
    // nothing queued by the last run is left for them.
    ZeGlobalEventQueue().Run();
}

// Each selector offers its whole table, and each item is written as its own text.
TEST(ZeAudioDeviceSettingsWindow, SelectorsOfferTheRatesSizesAndTheSevenPriorities)
{
    StyledScope scope;
    DeviceList devices;
    ZeXMLElement element(ZeString("AudioDevice"));
    ZeAudioDeviceSettingsWindow w(&scope.root, &element);
    struct Case
    {
        const char* name;
        ZeSelector* selector;
        const char* key;
        // The texts stand in the order of the selector's items, so one index serves both.
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"sample rates", w.sampleRateSelector, "SampleRate", {"44100", "48000", "64000", "88200", "96000", "192000"}},
        {"buffer sizes", w.bufferSizeSelector, "BufferSize", {"32", "64", "128", "256", "512", "1024", "2048", "4096"}},
        {"thread priorities",
         w.threadPrioritySelector,
         "ThreadPriority",
         {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The loop below indexes the texts by item, so a selector with more items than texts has
        // to end the test here.
        ASSERT_EQ(c.selector->GetItemCount(), static_cast<int32_t>(c.texts.size()));
        for (int32_t i = 0; i < c.selector->GetItemCount(); ++i)
        {
            // The selectors start at items 1, 3 and 5, so item 0 is already a real change for each
            // of them, and so is every step after it.
            c.selector->SetSelection(i, true);
            ZeGlobalEventQueue().Run();
            EXPECT_EQ(Attribute(element, c.key).ToUTF8(), c.texts[static_cast<size_t>(i)]);
        }
    }
}

// A headless script clicks a cell of each selector: the click selects it and writes the element.
TEST(ZeAudioDeviceSettingsWindow, ClickedCellsWriteTheirValues)
{
    ShownWindow shown;
    StyledScope& scope = shown.scope;
    ZeXMLElement& element = shown.element;
    ZeAudioDeviceSettingsWindow& w = shown.w;
    w.ShowWindow();
    struct Case
    {
        ZeSelector* selector;
        int32_t item;
        const char* key;
        const char* text;
    };
    // The items differ from the ones selected at the start (1, 3 and 5), so a click that missed
    // its cell would show as an unchanged selection.
    const Case cases[] = {{w.sampleRateSelector, 4, "SampleRate", "96000"},
                          {w.bufferSizeSelector, 0, "BufferSize", "32"},
                          {w.threadPrioritySelector, 6, "ThreadPriority", "Critical"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // The cell is given relative to the selector, while the click needs a point in the window.
        // The middle of the cell is therefore moved by the selector's own position.
        const ZeRect cell = c.selector->GetItemRect(c.item);
        // A cell without width would mean that the selector has not been laid out, and the point
        // worked out from it would be meaningless.
        ASSERT_GT(cell.x2, cell.x1);
        const ZePoint at{c.selector->windowPosition.x + (cell.x1 + cell.x2) / 2,
                         c.selector->windowPosition.y + (cell.y1 + cell.y2) / 2};
        // Posting only queues the click. ProcessMessages delivers it to the control, and the event
        // queue then runs what the control announced, so the two calls have to come in this order.
        scope.system.PostClick(&w, at);
        scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(c.selector->GetSelection(), c.item);
        EXPECT_EQ(Attribute(element, c.key).ToUTF8(), c.text);
    }
    // No device was clicked, yet its attribute is there, because a change of one setting writes
    // the others too.
    EXPECT_EQ(Attribute(element, "Device"), ZeString("DirectSound"));
}

TEST(ZeAudioDeviceSettingsWindow, WithoutDevicesTheWindowIsNotBuilt)
{
    StyledScope scope;
    // DeviceList is left out on purpose: the window has to find the list empty.
    ZeSoundCardDevice::ReleaseDeviceList();
    ZeXMLElement element(ZeString("AudioDevice"));
    try
    {
        ZeAudioDeviceSettingsWindow w(&scope.root, &element);
        // ADD_FAILURE does not leave the test, so the check of the element after the catch still
        // runs.
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("No audio device is available."));
    }
    // The constructor gave up without leaving a half-written element behind.
    EXPECT_EQ(element.GetAttributeCount(), 0);
}

TEST(ZeAudioDeviceSettingsWindow, PaintedWindowMatchesTheStoredPicture)
{
    ShownWindow shown;
    ZeBitmap* shot = shown.scope.system.GetBackBuffer(&shown.w);
    ASSERT_NE(shot, nullptr);
    // The fixed device list and the empty element keep the machine's own devices and settings out
    // of the picture.
    graphstest::ExpectStoredPicture(*shot, "audio-device-settings.png");
}
} // namespace
