// ZeSignalGeneratorPreviewButton: a push button showing a small picture of a signal generator.
#pragma once

#include "controls/ZeButton.h"
#include "graphics/ZeBitmap.h"

#include <cstdint>

class ZeSignalGenerator;

/// A button whose content is the text beside a picture of its generator's waveform, redrawn when
/// the generator is updated or marked changed. A middle click draws a random preset for the
/// generator; audio files dropped on it become the custom samples of its generator and of the
/// generators of the buttons chained after it through next, one file per button. The generator and
/// the chained buttons are not owned and must outlive the button's use of them (or be replaced
/// first); a button whose generator went may still be destroyed. GUI thread.
class ZeSignalGeneratorPreviewButton : public ZeButton
{
public:
    /// previewSize is in style units; (0, 0) shows no picture.
    ZeSignalGeneratorPreviewButton(ZeControl* parent, const ZeString& id, const ZeString& text,
                                   ZeSignalGenerator* generator, ZeSize previewSize);
    ~ZeSignalGeneratorPreviewButton() override;

    /// Moves the subscriptions to the generator (null: none) and redraws the picture.
    void SetGenerator(ZeSignalGenerator* generator);
    void RefreshPreview();
    /// Runs the generator's preset randomizer and renders the result.
    void Randomize();
    /// Loads the files into this generator and the chained ones; a failure is shown in the error box
    /// and ends the drop. Answers true.
    bool AcceptFiles(const ZeArray<ZeString>& paths) override;

    ZeSignalGenerator* generator = nullptr;
    ZeBitmap preview;
    ZeSize previewSize;
    ZeSignalGeneratorPreviewButton* next = nullptr;
};
