// Tests of the sample graph editor: the time range of the sample and the value texts of each kind.
#include "graphs/audio/ZeSampleGraphEditor.h"

#include "audio/buffer/ZeSampleBuffer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Builds a fresh editor of the given kind under its own root and window, since the kind is fixed
// at construction.
struct EditorOf
{
    // Declared before window, which takes its address as parent, so it is constructed first and
    // destroyed last.
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeControl> window;
    ZeSampleGraphEditor* editor = nullptr;

    explicit EditorOf(int32_t kind)
        : window(std::make_unique<ZeControl>(&root, ZeString("Window")))
    {
        editor = new ZeSampleGraphEditor(window.get(), ZeString("Sample"), kind);
    }
};

TEST(ZeSampleGraphEditor, TimeRangeFollowsTheSample)
{
    EditorOf e(0);
    EXPECT_DOUBLE_EQ(e.editor->xMinimum, 0.0);
    EXPECT_DOUBLE_EQ(e.editor->xMaximum, 1.0) << "without a buffer";
    ZeSampleBuffer buffer;
    // 96000 samples at 48000 Hz last 2 s, the xMaximum expected below; x is in seconds, so 0.25
    // reads as 250 ms.
    buffer.SetFormat(1, 48000.0, 96000, true);
    e.editor->SetSample(&buffer, ZeBitmapHolder(), true);
    EXPECT_DOUBLE_EQ(e.editor->xMaximum, 2.0);
    EXPECT_EQ(e.editor->GetXValueText(0.25).ToUTF8(), "250 ms");
    buffer.SetFormat(1, 48000.0, 48000, true);
    // The buffer was reformatted in place, so the editor is told to read its length again: 48000 /
    // 48000 = 1 s.
    e.editor->Actualise();
    EXPECT_DOUBLE_EQ(e.editor->xMaximum, 1.0);
    e.editor->SetSample(nullptr, ZeBitmapHolder(), true);
    EXPECT_DOUBLE_EQ(e.editor->xMaximum, 1.0);
}

TEST(ZeSampleGraphEditor, KindsChooseTheVerticalAxis)
{
    struct Kind
    {
        int32_t kind;
        double value;
        const char* text;
        double minimum, maximum;
    } kinds[] = {
        {1, 0.5, "-40.00 dB", 0.0, 1.0},
        {2, 0.5, "-60.00 dB", 0.0, 1.0},
        {3, std::log(1000.0), "1000 Hz", 2.995732273553991, 9.903487552536127},
    };
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.kind);
        EditorOf e(k.kind);
        EXPECT_EQ(e.editor->GetYValueText(k.value).ToUTF8(), k.text);
        EXPECT_DOUBLE_EQ(e.editor->yMinimum, k.minimum);
        EXPECT_DOUBLE_EQ(e.editor->yMaximum, k.maximum);
    }
    EditorOf amplitude(0);
    EXPECT_EQ(amplitude.editor->firstAxis, amplitude.editor->amplitudeAxis.get());
    EXPECT_DOUBLE_EQ(amplitude.editor->yMinimum, -1.0);
    // A kind outside 0 to 3 still constructs but has no first axis, so users of firstAxis must
    // allow for null.
    EditorOf other(7);
    EXPECT_EQ(other.editor->firstAxis, nullptr);
    EditorOf sonogram(3);
    EXPECT_TRUE(sonogram.editor->picture.layerFlags & ZeAudioLayerGraph::kSonogram);
}
} // namespace
