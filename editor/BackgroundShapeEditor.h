// BackgroundShapeEditor: the panel that makes a painter's background image, either generated (a
// rounded rectangle with a lit bevel and a solid or gradient interior) or loaded from a file and
// drawn as a nine-part image; and BackgroundImageInfo, what it reports about that image.
#pragma once

#include "controls/panels/ZePanel.h"
#include "core/ZeColor.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <memory>

class ZeBitmap;
class ZeEnvelope;
class ZeEnvelopeCurve;
class ZeEnvelopeFunction;
class ZeGraphEditor;
class ZePresetManager;
class ZeValueBindingInt;

/// The size, corners, fills and oversampling of a section's background image. Fills are
/// `ImageFillMode` values: 0 "Stretch", 1 "HPattern", 2 "VPattern", 3 "Pattern", 4 "Disabled".
struct BackgroundImageInfo
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t hCorner = 0;
    int32_t vCorner = 0;
    int32_t hFill = 0;
    int32_t vFill = 0;
    int32_t fill = 0;
    int32_t maxImageSize = 4096;
    int32_t oversampling = 1;
};

/// The stored names of the fill modes, by number.
extern const char* const kBackgroundFillNames[5];

/// The background shape editor ("Generated" and "Image" tabs, "Invert" in its caption, its own
/// presets "zebgpreset" and one preset list per curve). Every change recomputes the image
/// information (Update) and posts the editor's change event. Its state carries the loaded image as
/// deflated TGA bytes ("imagedata"); stored bytes that decode neither as TGA nor as JPEG are
/// reported in the error box and leave the image empty.
///
/// Ownership: the editor owns its curves, their envelopes, its image and its preset managers. GUI
/// thread. Render never throws but for memory exhaustion.
class BackgroundShapeEditor : public ZePanel, public ZePresetObject
{
public:
    BackgroundShapeEditor(ZeControl* parent, const ZeString& id);
    ~BackgroundShapeEditor() override;

    /// Enables the controls that matter in the current settings and recomputes the image information.
    void Update();
    /// Image mode with the bitmap and the given corners, fills, maximum size and oversampling.
    void SetImage(const ZeBitmap& bitmap, const BackgroundImageInfo& information);
    /// Paints the result into the inclusive rectangle of the target.
    void Render(ZeBitmap& target, const ZeRect& rect);

    /// Runs Update and posts the change event.
    void OnChange();
    void OnLoadImage();
    void OnSaveImage();
    void OnClearImage();

    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;
    void LoadDefaultState() override;

    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;
    using ZePanel::LoadPreset;

    int32_t mode = 0;
    int32_t cornerRadius = 8;
    int32_t borderType = 1;
    int32_t interiorType = 1;
    float borderDistance = 4.0f;
    float smoothingDistance = 10.0f;
    ZeColor color1 = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeColor color2 = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeColor innerColor1 = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeColor innerColor2 = ZeColor::FromRGBA(255, 255, 255, 255);
    double lightDirection[2] = {1.0, 1.0};
    double gradientDirection[2] = {1.0, 1.0};
    uint8_t invertLight = 0;
    uint8_t invertGradient = 0;
    bool invert = false;
    std::unique_ptr<ZeBitmap> image;
    BackgroundImageInfo info;

    std::unique_ptr<ZeEnvelopeCurve> borderShape;
    std::unique_ptr<ZeEnvelopeCurve> lightShape;
    ZeGraphEditor* borderShapeEditor = nullptr;
    ZeGraphEditor* lightShapeEditor = nullptr;
    std::unique_ptr<ZePresetManager> presets;
    std::unique_ptr<ZePresetManager> borderShapePresets;
    std::unique_ptr<ZePresetManager> lightShapePresets;

private:
    void BuildGeneratedPage(ZeControl* page);
    void BuildImagePage(ZeControl* page);
    void LimitCornerKnobs();
    void RenderGenerated(ZeBitmap& target, const ZeRect& rect);
    void RenderImage(ZeBitmap& target, const ZeRect& rect);
    /// The bevel part of a shader: border colours, the two curves (evaluated from the given
    /// functions, which outlive the render), widths, light and opacity.
    template <class Shader>
    void SetBevel(Shader& shader, ZeColor c1, ZeColor c2, ZeEnvelopeFunction& border, ZeEnvelopeFunction& light) const;

    ZeValueBindingInt* m_hCornerBinding = nullptr;
    ZeValueBindingInt* m_vCornerBinding = nullptr;
    ZeControl* m_hCornerKnob = nullptr;
    ZeControl* m_vCornerKnob = nullptr;
    ZeControl* m_color2Button = nullptr;
    ZeControl* m_innerColor2Button = nullptr;
};
