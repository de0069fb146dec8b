// ZeSignalGeneratorPreviewButton: the picture, the random preset and dropped audio files.
#include "graphs/envelope/ZeSignalGeneratorPreviewButton.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "synthesis/ZeSignalGenerator.h"

namespace
{
ZeContentPtr PreviewContent(const ZeString& text, ZeBitmap* picture)
{
    ZeContentPtr content(text, 0);
    ZeContent& edited = content.Edit();
    edited.SetBitmap(picture);
    // The picture sits beside the text.
    edited.arrangement = 2;
    return content;
}
} // namespace

ZeSignalGeneratorPreviewButton::ZeSignalGeneratorPreviewButton(ZeControl* parent, const ZeString& id,
                                                               const ZeString& text, ZeSignalGenerator* gen,
                                                               ZeSize size)
    : ZeButton(parent, id, PreviewContent(text, &preview))
    , previewSize(size)
{
    // The button's own copy of the content, so that its placement never reaches a shared one.
    ZeContentPtr* content = GetContentHandle();
    content->Edit().alignment = 25;
    SetGenerator(gen);
    MiddleClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Randomize(); });
}

ZeSignalGeneratorPreviewButton::~ZeSignalGeneratorPreviewButton()
{
    // The button's own subscription list names only the generator's events that still exist (an
    // event that goes takes itself off it), so unhooking through it never touches a generator
    // destroyed first; and nothing is rendered for a button that goes.
    UnsubscribeAll();
}

void ZeSignalGeneratorPreviewButton::SetGenerator(ZeSignalGenerator* gen)
{
    if (gen == generator)
        return;
    if (generator != nullptr)
    {
        generator->OnUpdated.RemoveHandlersOf(this);
        generator->OnChange.RemoveHandlersOf(this);
    }
    generator = gen;
    if (generator != nullptr)
    {
        generator->OnUpdated.AddHandler(this, [this](ZeSignalGeneratorEventArgs&) { RefreshPreview(); });
        generator->OnChange.AddHandler(this, [this](ZeSignalGeneratorEventArgs&) { RefreshPreview(); });
    }
    RefreshPreview();
}

void ZeSignalGeneratorPreviewButton::RefreshPreview()
{
    const int32_t w = ScaleWidth(previewSize.width);
    const int32_t h = ScaleHeight(previewSize.height);
    preview.SetSize(w, h);
    if (w > 0 && h > 0)
    {
        preview.Fill(ZeColor::FromRGBA(0, 0, 0, 0));
        if (generator != nullptr)
        {
            // Blending keeps a transparent pixel transparent: the waveform is drawn white on black
            // and its brightness becomes the coverage of the style colour.
            ZeBitmap coverage(w, h);
            coverage.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
            ZeDrawerToZeBitmap drawer(&coverage);
            generator->PaintWaveform(drawer, 0, 0, w - 1, h - 1, ZeColor::FromRGBA(255, 255, 255, 255), true);
            const ZeColor color = GetColor(1);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    const int32_t a = coverage.GetPixel(x, y).r * color.a / 255;
                    preview.GetRow(y)[x] =
                        ZeColor::FromRGBA(color.r, color.g, color.b, static_cast<uint8_t>(a)).ToUInt32();
                }
        }
    }
    Invalidate();
}

void ZeSignalGeneratorPreviewButton::Randomize()
{
    if (generator == nullptr)
        return;
    generator->presets.RunRandomizer();
    generator->UpdateIfChanged();
}

bool ZeSignalGeneratorPreviewButton::AcceptFiles(const ZeArray<ZeString>& paths)
{
    ZeSignalGeneratorPreviewButton* target = this;
    try
    {
        for (int32_t i = 0; i < paths.Count() && target != nullptr; ++i)
        {
            ZeSampleBuffer buffer;
            buffer.LoadFile(paths[i]);
            buffer.ConvertToFloat(nullptr, 1.0f);
            if (buffer.GetLength() < 2 || buffer.GetChannelCount() < 1)
                throw ZeException(ZeString(), ZeFormatter(ZeString("The audio file {0} contains less than 2 samples."))
                                                  .AddString(paths[i])
                                                  .GetText());
            if (target->generator == nullptr)
                break;
            target->generator->LoadCustomSample(buffer.GetChannel(0), buffer.GetLength(), true);
            target = target->next;
        }
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 0), ZeString());
    }
    return true;
}
