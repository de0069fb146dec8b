// ZeStateImage: the picture of one paint state of a style element (recolouring, geometry and shape settings, image
// layers), and ZeElementStates, the seven state images of one element.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "graphics/ZeBitmap.h"
#include "style/ZeForward.h"

#include <cstdint>
#include <memory>

class ZeDrawer;
class ZeXMLElement;

/// How a picture and its shape are recoloured towards the style's five main colours or a control's
/// colorize colour. A plain value.
struct ZeImageRecolor
{
    uint8_t imageAmounts[5] = {};
    uint8_t rectangleAmounts[5] = {};
    int32_t colorizeAmount = 0;
    int32_t rectangleColorizeAmount = 0;
    bool colorizeWithSaturation = true;
    bool colorizeWithSaturation2 = false;
    bool colorizeWithBrightness = true;
    int32_t algorithm = 0;

    /// Reads the recolouring keys, each the prefix followed by its name, over the defaults.
    static void Load(ZeImageRecolor& out, ZeXMLElement& element, ZeXMLStyle& style, const ZeImageRecolor& defaults,
                     const char* prefix);
    /// The colour tinted, in turn, towards every main colour whose (image or rectangle) amount is set.
    ZeColor ApplyToColor(ZeColor color, bool rectangle, ZeXMLStyle& style) const noexcept;
};

/// Fill modes of a picture's centre and edges, as ZeDrawer::PaintImageLayout takes them.
enum class ZeImageFill : uint8_t
{
    Stretch = 0,
    HPattern = 1,
    VPattern = 2,
    Pattern = 3,
    Disabled = 4
};

/// The geometry of an image layer: recolouring, minimal size, corners, oversampling and fill modes.
struct ZeImageGeometry
{
    ZeImageRecolor recolor;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t hCorner = 0;
    int32_t vCorner = 0;
    int32_t oversampling = 1;
    uint8_t hFill = 0;
    uint8_t vFill = 0;
    uint8_t fill = 0;

    static void Load(ZeImageGeometry& out, ZeXMLElement& element, ZeXMLStyle& style, const ZeImageGeometry& defaults);
    /// The fill mode named so (ignoring case); 0 for an unknown name.
    static uint8_t FillModeFromName(const ZeString& name) noexcept;
};

/// The rectangle painted over a state image's picture: size, corners, outline, blend mode, alpha,
/// colours, inset, gradient and corner shape, and how it decides a control's brightness.
struct ZeShapeSettings
{
    int32_t width = 0;
    int32_t height = 0;
    bool minimalSizeByCorners = false;
    int32_t cornerSize = 0;
    int32_t lineWidth = 1;
    int32_t op = 1;
    uint8_t alpha = 255;
    ZeColor color;
    ZeColor rectangleColor;
    int32_t rectangleBorderX = 0;
    int32_t rectangleBorderY = 0;
    int32_t rectangleOffsetX = 0;
    int32_t rectangleOffsetY = 0;
    int32_t gradient = 16;
    int32_t gradientType = 2;
    int32_t cornerType = 1;
    int32_t inversion = 3;

    static void Load(ZeShapeSettings& out, ZeXMLElement& element, ZeXMLStyle& style, const ZeShapeSettings& defaults);
};

/// One picture of a state image, with its geometry and its copies recoloured per control colour
/// (most recently used first, at most 33).
class ZeStateImageLayer
{
public:
    static constexpr int32_t kMaxKeptCopies = 32;

    struct Copy
    {
        uint32_t color = 0;
        ZeBitmap picture;
    };

    ZeImageGeometry geometry;
    ZeBitmap picture;
    ZeArray<std::unique_ptr<Copy>> copies;

    /// Reads the layer from an "image" element; throws "Could not find required attribute ({0})."
    /// without "id".
    static void Load(ZeStateImageLayer& layer, ZeXMLElement& element, ZeXMLStyle& style,
                     const ZeImageGeometry& defaults);
    /// The picture recoloured for the colorize colour (a cached copy, made on first request).
    const ZeBitmap& GetRecolored(ZeColor colorize, const ZeImageRecolor& recolor);
};

/// The picture of one paint state of an element: image layers (the same picture at several sizes),
/// their default geometry and the shape painted over them. Knob looks add a value source for strip
/// frames, arcs and rotation (not owned; they must outlive the painting).
///
/// GUI thread. Loading throws the definition's errors; painting never throws.
class ZeStateImage
{
public:
    ZeStateImage();
    ~ZeStateImage();
    ZeStateImage(const ZeStateImage&) = delete;
    ZeStateImage& operator=(const ZeStateImage&) = delete;

    /// Loads from the element over the default state image; returns the oversampling of the last
    /// resampled layer (1 when none was). Mode -1 keeps the pictures' size, 0 resamples oversampled
    /// pictures, 1 resamples all of them to the style scale.
    static int32_t Load(ZeStateImage& image, ZeXMLElement& element, ZeXMLStyle& style, const ZeStateImage& defaults,
                        int32_t mode);
    /// Reads the geometry and shape keys of the element over the image's own settings.
    static void LoadSettings(ZeStateImage& image, ZeXMLElement& element, ZeXMLStyle& style);
    /// Drops the layers and makes the image a plain dark red shape (fill 7F0000FF, no outline, 255
    /// high, tinted towards main colour 1), then finishes it.
    static void Reset(ZeStateImage& image, ZeXMLStyle& style);
    /// Recomputes nominal and shape size and recolours the shape colours after loading.
    static void Finish(ZeStateImage& image, ZeXMLStyle& style);
    /// Resamples oversampled layers down to their nominal size.
    static void ReduceOversampling(ZeStateImage& image);
    /// Resamples every layer to the style scale.
    static void ScaleLayers(ZeStateImage& image, ZeXMLStyle& style);
    /// Turns the pictures by 90 degrees clockwise and swaps every x and y setting.
    static void Rotate(ZeStateImage& image);
    /// Paints the picture and the shape into rect with the alpha; geometry false stretches the
    /// picture plainly. A picture of zero size, or too small for its corners or frames, is left out
    /// and only the shape is painted. Returns 0.
    static int32_t Paint(ZeStateImage& image, const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, uint8_t alpha,
                         bool geometry) noexcept;
    /// The shape's fill and outline colours tinted by the control's colorize colour.
    static void GetControlColors(const ZeStateImage& image, const ZeStyleTarget& target, ZeColor& fill,
                                 ZeColor& outline) noexcept;
    /// Sets the target's bright flag by the image's inversion mode; returns it.
    static bool ApplyInversion(const ZeStateImage& image, ZeStyleTarget& target, ZeXMLStyle& style,
                               bool parentBright) noexcept;
    /// Drops every layer with its copies and clears the finished flag.
    void DropLayers() noexcept;
    /// The nominal size (height = width for knobs), (0, 0) without layers.
    ZePoint GetNominalSize() const noexcept;
    /// The first layer's picture size, or the shape's size without layers.
    ZePoint GetFirstLayerSize() const noexcept;
    ZePoint GetShapeSize() const noexcept;
    bool HasLayers() const noexcept { return m_layers.Count() != 0; }
    int32_t GetLayerCount() const noexcept { return m_layers.Count(); }
    ZeStateImageLayer& GetLayer(int32_t index) noexcept { return *m_layers[index]; }
    bool IsFinished() const noexcept { return m_finished; }
    /// Knob inputs: the value 0..1 and arc start sources (not owned), the arc and rotation flags and
    /// the base angle in radians.
    void SetKnobInputs(const double* value, const double* arcStart, bool rotation, bool arc, double baseAngle) noexcept;

    ZeImageGeometry layerDefaults;
    ZeShapeSettings shape;

private:
    /// Paints the picture part; false when the picture cannot be painted (zero size, too small for
    /// its corners or frames).
    static bool PaintPicture(ZeStateImage& image, const ZeBitmap& picture, const ZeStateImageLayer& layer,
                             ZeDrawer& drawer, ZeRect rect, uint8_t alpha, bool geometry) noexcept;

    bool m_finished = false;
    ZeArray<std::unique_ptr<ZeStateImageLayer>> m_layers;
    int32_t m_nominalWidth = 1;
    int32_t m_nominalHeight = 1;
    const double* m_valueSource = nullptr;
    const double* m_arcStartSource = nullptr;
    bool m_arc = false;
    bool m_rotation = false;
    double m_baseAngle = 0.0;
};

/// The seven state images of an element (normal, focused, highlighted, focused and highlighted,
/// clicked, clicked and highlighted, disabled), one alpha each, and the element's border, content
/// offset and default layout border.
///
/// GUI thread. Load throws the definition's errors.
class ZeElementStates
{
public:
    enum State : int32_t
    {
        Normal = 0,
        Focused,
        Highlighted,
        FocusedHighlighted,
        Clicked,
        ClickedHighlighted,
        Disabled,
        StateCount
    };

    ZeElementStates();
    ~ZeElementStates();
    ZeElementStates(const ZeElementStates&) = delete;
    ZeElementStates& operator=(const ZeElementStates&) = delete;

    /// Reads the element's states and keys; mode as ZeStateImage::Load.
    void Load(ZeXMLElement& element, ZeXMLStyle& style, int32_t mode);
    ZeStateImage& SelectImage(uint8_t paintState) noexcept;
    uint8_t SelectAlpha(uint8_t paintState) const noexcept;
    int32_t Paint(const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, uint8_t paintState,
                  bool geometry) noexcept;
    /// Turns a horizontal element into a vertical one.
    void SwapAxes();
    void SetRotation(const double* value, const double* arcStart, bool rotation, bool arc, double baseAngle) noexcept;
    /// Empties the seven images and zeroes border, content offset, layout border and the
    /// invert-clicked flag; the alphas stay.
    void Clear() noexcept;

    ZeStateImage& GetImage(int32_t state) noexcept { return m_images[state]; }
    uint8_t GetAlpha(int32_t state) const noexcept { return m_alphas[state]; }

    ZePoint border;
    ZePoint contentOffset;
    ZePoint defaultLayoutBorder;
    bool invertClicked = false;

private:
    ZeStateImage m_images[StateCount];
    uint8_t m_alphas[StateCount] = {255, 255, 255, 255, 255, 255, 255};
};

namespace ze::detail
{
/// The second colour of a two-part gradient: the colour's largest channel moved by the low byte
/// of gradient, read as a signed byte, away from the middle (down from 128 on, else up), the
/// channels scaled to it (black becomes grey of that value). A low byte of 0 or less (0 or 128 to
/// 255) gives the colour back.
ZeColor GradientColor(ZeColor fill, int32_t gradient) noexcept;
} // namespace ze::detail
