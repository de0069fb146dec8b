// ZeStateImage: settings records, image layers, loading, preparation and painting of state images, and the
// seven-state element record.
#include "style/ZeStateImage.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/text/ZeString.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeColorAdjustment.h"
#include "io/ZeZLIBStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeXMLStyle.h"
#include "style/ZeXMLStyle_Internal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace
{
// Besides answering whether the attribute exists, the lookup leaves it current on the element,
// which is why the readers below follow it with GetAttribute() without a name. No other attribute
// may be looked up between the two calls.
bool FindKey(ZeXMLElement& element, const std::string& name)
{
    return element.HasAttribute(ZeHashedString(ZeString::FromUTF8(name)));
}

// The default stands in for a missing attribute; one that is present is converted as it is, and
// its range is left to the caller.
int32_t ReadInt(ZeXMLElement& element, const std::string& name, int32_t defaultValue)
{
    return FindKey(element, name) ? element.GetAttribute().ToInt() : defaultValue;
}

/// A length, within ze::detail::kMaxStyleLength.
int32_t ReadLength(ZeXMLElement& element, const std::string& name, int32_t defaultValue)
{
    return FindKey(element, name) ? ze::detail::StyleLengthAttribute(element) : defaultValue;
}

/// An image adjustment, within ze::detail::kMaxStyleFactor.
double ReadFactor(ZeXMLElement& element, const std::string& name, double defaultValue)
{
    return FindKey(element, name) ? ze::detail::StyleFactorAttribute(element, defaultValue) : defaultValue;
}

/// Present and not empty: the attribute's text; otherwise empty.
ZeString ReadText(ZeXMLElement& element, const std::string& name)
{
    return FindKey(element, name) ? element.GetAttribute().ToString() : ZeString();
}

// The index of a name is the stored fill mode, so the order is fixed: PaintPicture passes these
// numbers on to the drawer and rejects those above 4.
constexpr const char* kFillModeNames[] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled"};

ZeColor WithScaledAlpha(ZeColor color, int32_t amount) noexcept
{
    // Adding one to the alpha lets full alpha pass the amount through unchanged: alpha 255 with
    // amount 128 gives 256 * 128 / 256 = 128. Alpha 0 stays 0 even with amount 255, since 255 /
    // 256 truncates to 0. The amount counts with its low byte, so 256 acts as 0.
    color.a = static_cast<uint8_t>(((color.a + 1) * (amount & 0xFF)) / 256);
    return color;
}

ZeColor InvertValue(ZeColor color) noexcept
{
    color.InvertBrightness();
    return color;
}

/// The colorize adjustment of a picture: the tint, the flags and the algorithm, everything else neutral.
ZeColorAdjustment ColorizeAdjustment(ZeColor tint, bool saturation, bool brightness, int32_t algorithm) noexcept
{
    ZeColorAdjustment adjustment;
    adjustment.m_enabled = true;
    adjustment.m_color = tint;
    adjustment.m_keepColorSaturation = saturation;
    adjustment.m_mixBrightness = brightness;
    adjustment.m_algorithm = algorithm;
    return adjustment;
}

/// The op as a drawer mode: "None" (0) stays None, so that nothing is drawn; anything outside the
/// name table draws as AlphaBlend.
BlendMode ShapeBlendMode(int32_t op) noexcept
{
    // The cast is reached for None and for the modes the drawer accepts; an op number from
    // elsewhere must not get through to the drawer.
    if (op == static_cast<int32_t>(BlendMode::None) || IsDrawingBlendMode(op))
        return static_cast<BlendMode>(op);
    return BlendMode::AlphaBlend;
}

} // namespace

// Derives the second gradient colour by moving the brightest channel towards the middle and
// scaling the others in proportion, which keeps the hue. Fill (200, 100, 50) with gradient 40 has
// v = 200 and t = 160 and becomes (160, 80, 40); a fill whose brightest channel is 100 goes up to
// 140 instead. Alpha is kept.
ZeColor ze::detail::GradientColor(ZeColor fill, int32_t gradient) noexcept
{
    // The setting's low byte, as a signed number.
    const int32_t gr = static_cast<int8_t>(static_cast<uint8_t>(gradient & 0xFF));
    // Settings of 128 to 255 are negative as a signed byte, so like 0 they leave the fill flat:
    // 200 reads as -56.
    if (gr <= 0)
        return fill;
    const int32_t v = std::max({fill.r, fill.g, fill.b});
    const int32_t t = v >= 128 ? std::max(v - gr, 0) : std::min(v + gr, 255);
    ZeColor out = fill;
    // Black has no proportions to keep, and the division below would be by zero, so it becomes a
    // grey of level t.
    if (v == 0)
    {
        out.r = out.g = out.b = static_cast<uint8_t>(t);
        return out;
    }
    out.r = static_cast<uint8_t>(fill.r * t / v);
    out.g = static_cast<uint8_t>(fill.g * t / v);
    out.b = static_cast<uint8_t>(fill.b * t / v);
    return out;
}

// ---- Settings records ------------------------------------------------------------------------------

void ZeImageRecolor::Load(ZeImageRecolor& out, ZeXMLElement& element, ZeXMLStyle&, const ZeImageRecolor& d,
                          const char* prefix)
{
    // The prefix goes in front of each key, so one element can hold several independent recolor
    // records.
    const std::string p(prefix);
    for (int32_t i = 0; i < 5; ++i)
    {
        // Amounts are stored as bytes, so a number outside 0 to 255 wraps instead of being
        // clamped: 256 becomes 0 and turns that main colour off.
        out.imageAmounts[i] =
            static_cast<uint8_t>(ReadInt(element, p + "changecolortomain" + std::to_string(i), d.imageAmounts[i]));
        out.rectangleAmounts[i] = static_cast<uint8_t>(
            ReadInt(element, p + "changerectcolortomain" + std::to_string(i), d.rectangleAmounts[i]));
    }
    // The colorize amount is not inherited directly: without the key it is taken again from the
    // image amounts, which may themselves be inherited. Amounts of 0, 255, 0, 0 in the first four
    // places give 255, so a picture tinted fully by a main colour also follows the control's own
    // colour fully. An explicit 0 switches that off.
    out.colorizeAmount = ReadInt(element, p + "changecolorbycolorize", -1);
    if (out.colorizeAmount < 0)
        out.colorizeAmount = *std::max_element(out.imageAmounts, out.imageAmounts + 4);
    out.rectangleColorizeAmount = ReadInt(element, p + "changerectcolorbycolorize", -1);
    if (out.rectangleColorizeAmount < 0)
        out.rectangleColorizeAmount = *std::max_element(out.rectangleAmounts, out.rectangleAmounts + 4);
    out.colorizeWithSaturation =
        static_cast<uint8_t>(ReadInt(element, p + "colorizewithsaturation", d.colorizeWithSaturation)) != 0;
    // This key is a switch and not a value: when it is nonzero, the second flag becomes the
    // opposite of the first. The first flag serves the main colours at load time, the second the
    // control's colour at paint time.
    out.colorizeWithSaturation2 = out.colorizeWithSaturation;
    if (ReadInt(element, p + "colorizewithsaturation2", 0) != 0)
        out.colorizeWithSaturation2 = !out.colorizeWithSaturation2;
    out.colorizeWithBrightness =
        static_cast<uint8_t>(ReadInt(element, p + "colorizewithbrightness", d.colorizeWithBrightness)) != 0;
    // The editor writes the algorithm by name; a number is read as well.
    const ZeString algorithm = ReadText(element, p + "colorizationalgorithm");
    if (algorithm.IsEmpty())
        out.algorithm = d.algorithm;
    else if (algorithm[0] >= u'0' && algorithm[0] <= u'9')
        out.algorithm = ReadInt(element, p + "colorizationalgorithm", d.algorithm);
    else
        out.algorithm = ZeColorAdjustment::AlgorithmFromName(algorithm);
}

// The main colours are applied one after the other, each to the result of the one before, so their
// order affects the outcome. An amount of 0 skips its colour.
ZeColor ZeImageRecolor::ApplyToColor(ZeColor color, bool rectangle, ZeXMLStyle& style) const noexcept
{
    const uint8_t* amounts = rectangle ? rectangleAmounts : imageAmounts;
    for (int32_t i = 0; i < 5; ++i)
        if (amounts[i] != 0)
            color.Colorize(WithScaledAlpha(style.GetMainColor(i), amounts[i]), colorizeWithSaturation,
                           colorizeWithBrightness, algorithm);
    return color;
}

// Case is ignored, and a name outside the table means Stretch, which is mode 0.
uint8_t ZeImageGeometry::FillModeFromName(const ZeString& name) noexcept
{
    for (int32_t i = 0; i < 5; ++i)
        if (name.EqualsNoCase(ZeString::FromUTF8(kFillModeNames[i])))
            return static_cast<uint8_t>(i);
    return 0;
}

void ZeImageGeometry::Load(ZeImageGeometry& out, ZeXMLElement& element, ZeXMLStyle& style, const ZeImageGeometry& d)
{
    out.minWidth = ReadLength(element, "minw", d.minWidth);
    out.minHeight = ReadLength(element, "minh", d.minHeight);
    out.hCorner = ReadLength(element, "hcorner", d.hCorner);
    out.vCorner = ReadLength(element, "vcorner", d.vCorner);
    // Oversampling is a property of the element's own pictures, so it falls back to 1 and not to
    // the value in the defaults.
    out.oversampling = ReadInt(element, "Oversampling", 1);
    // A missing or empty key inherits the default, while a text that is not a known name gives
    // Stretch and does not inherit.
    auto fill = [&](const char* key, uint8_t defaultValue)
    {
        const ZeString text = ReadText(element, key);
        return text.IsEmpty() ? defaultValue : FillModeFromName(text);
    };
    out.vFill = fill("vfill", d.vFill);
    out.hFill = fill("hfill", d.hFill);
    out.fill = fill("fill", d.fill);
    ZeImageRecolor::Load(out.recolor, element, style, d.recolor, "");
}

void ZeShapeSettings::Load(ZeShapeSettings& out, ZeXMLElement& element, ZeXMLStyle& style, const ZeShapeSettings& d)
{
    out.width = ReadLength(element, "width", d.width);
    out.height = ReadLength(element, "height", d.height);
    out.minimalSizeByCorners = ReadInt(element, "minimalsizebycorners", d.minimalSizeByCorners) != 0;
    out.cornerSize = ReadLength(element, "cornersize", d.cornerSize);
    out.lineWidth = ReadLength(element, "linewidth", d.lineWidth);
    const ZeString op = ReadText(element, "op");
    // There are three outcomes: without the key the inherited op stays, a known name gives its
    // index, and an unknown name leaves 1.
    out.op = d.op;
    if (!op.IsEmpty())
    {
        // All 27 names count: "None" (0) is a shape that draws nothing.
        out.op = 1;
        for (int32_t i = 0; i <= kBlendModeCount; ++i)
            if (op.EqualsNoCase(ZeString::FromUTF8(kBlendModeNames[i])))
                out.op = i;
    }
    out.alpha = static_cast<uint8_t>(ReadInt(element, "alpha", d.alpha));
    const ZeString color = ReadText(element, "color");
    out.color = color.IsEmpty() ? d.color : ZeColor::FromHexString(color);
    const ZeString rectangleColor = ReadText(element, "rectanglecolor");
    out.rectangleColor = rectangleColor.IsEmpty() ? d.rectangleColor : ZeColor::FromHexString(rectangleColor);
    if (style.GetInvertColors())
    {
        out.color = InvertValue(out.color);
        out.rectangleColor = InvertValue(out.rectangleColor);
    }
    out.rectangleBorderX = ReadLength(element, "rectangleborderx", d.rectangleBorderX);
    out.rectangleBorderY = ReadLength(element, "rectanglebordery", d.rectangleBorderY);
    out.rectangleOffsetX = ReadLength(element, "rectangleofsx", d.rectangleOffsetX);
    out.rectangleOffsetY = ReadLength(element, "rectangleofsy", d.rectangleOffsetY);
    out.gradient = ReadInt(element, "gradient", d.gradient);
    // The last three settings are enumerations that the element parses itself; here too the
    // inherited value goes in as the default.
    out.gradientType = element.GetAttributeGradientType(ZeHashedString("gradienttype"), d.gradientType);
    out.cornerType = element.GetAttributeCornerType(ZeHashedString("cornertype"), d.cornerType);
    out.inversion = element.GetAttributeInversion(ZeHashedString("inversion"), d.inversion);
}

// ---- Layers ----------------------------------------------------------------------------------------

void ZeStateImageLayer::Load(ZeStateImageLayer& layer, ZeXMLElement& element, ZeXMLStyle& style,
                             const ZeImageGeometry& d)
{
    // The steps below change the picture for good, in a fixed order: decoding, inversion, contrast
    // and brightness, saturation, main colours. Decoding has to come first because the stored
    // deltas are not colours yet. The main colours become part of the pixels, so other main
    // colours need the picture loaded again.
    ZeImageGeometry& g = layer.geometry;
    ZeImageGeometry::Load(g, element, style, d);
    // The minimal size must leave at least one pixel between the corners. With a corner of 8 and a
    // minw of 10, the width is raised to 17. Paint compares these sizes with the target rectangle
    // when it chooses among several layers.
    if (2 * g.hCorner >= g.minWidth)
        g.minWidth = 2 * g.hCorner + 1;
    if (2 * g.vCorner >= g.minHeight)
        g.minHeight = 2 * g.vCorner + 1;
    const ZeString id = element.GetRequiredAttribute(ZeHashedString("id")).ToString();
    style.LoadBitmapResource(layer.picture, id, false);
    ZeBitmap& picture = layer.picture;
    // The frames of a strip are square, so the picture's width also tells the decoders the frame
    // size. A picture without width is left alone.
    const int32_t compression = ReadInt(element, "knobcompression", 0);
    // Frame deltas run byte by byte from the second frame on, a last frame cut short included.
    if (compression == 1 && picture.GetWidth() > 0)
        picture.DecodeKnobFrameDeltas(picture.GetWidth());
    else if (compression == 2 && picture.GetWidth() > 0)
    {
        // The strip's alpha plane is stored apart, deflated, as deltas against the first frame.
        ZeString alphaName = id;
        // The alpha plane lies under the picture's own id with "alpha" added: for the id "dial" it
        // is the resource "dialalpha".
        alphaName.AppendAscii("alpha", 5);
        ZeZLIBStream inflater;
        inflater.Open(&style.GetDefinition().GetResource(alphaName).GetStream(), false, 0);
        picture.ReadKnobAlpha(picture.GetWidth(), inflater);
    }
    if (style.GetInvertColors())
        picture.InvertBrightness();
    const double contrast = ReadFactor(element, "changecontrast", 1.0);
    const double brightness = ReadFactor(element, "changebrightness", 0.0);
    // Neutral factors skip the pixel loop, and pictures in palette mode are left out because the
    // loop treats each pixel as a 32-bit colour.
    if ((std::fabs(contrast - 1.0) >= 1e-10 || std::fabs(brightness) >= 1e-10) && !picture.IsPaletteMode())
    {
        // Truncated factors, as the definitions were tuned with them.
        const int32_t c = static_cast<int32_t>(contrast * 255.0);
        const int32_t b = static_cast<int32_t>(brightness * 255.0);
        // The adjustment is confined to the part of the clip rectangle that lies inside the
        // picture, which keeps the row access within bounds.
        const ZeRect clip = picture.GetClipRect();
        for (int32_t y = std::max(clip.y1, 0); y <= std::min(clip.y2, picture.GetHeight() - 1); ++y)
        {
            uint32_t* row = picture.GetRow(y);
            for (int32_t x = std::max(clip.x1, 0); x <= std::min(clip.x2, picture.GetWidth() - 1); ++x)
            {
                // Contrast turns around level 127, and brightness is added afterwards. With
                // contrast 1.5, c is 382: level 200 gives 382 * 73 / 255 + 127 = 236, and level
                // 100 gives 87. A brightness of 0.1 adds 25, so the 236 becomes 261 and is clamped
                // to 255. Alpha is not touched.
                ZeColor p = ZeColor::FromUInt32(row[x]);
                auto adjust = [&](uint8_t v)
                { return static_cast<uint8_t>(std::clamp(c * (v - 127) / 255 + b + 127, 0, 255)); };
                p.r = adjust(p.r);
                p.g = adjust(p.g);
                p.b = adjust(p.b);
                row[x] = p.ToUInt32();
            }
        }
        // The pixels were written straight through the row pointers, so the picture has to be told
        // that its contents changed.
        picture.SetModified();
    }
    const double saturation = ReadFactor(element, "changesaturation", 0.0);
    const double multiply = ReadFactor(element, "multiplysaturation", 1.0);
    // The added saturation is cut to a whole number, so 0.9 passes 0, while the multiplier keeps
    // its fraction.
    if (std::fabs(saturation) >= 1e-10 || std::fabs(multiply - 1.0) >= 1e-10)
        picture.AdjustSaturation(static_cast<int32_t>(saturation), static_cast<float>(multiply));
    for (int32_t i = 0; i < 5; ++i)
        if (g.recolor.imageAmounts[i] != 0)
            picture.AdjustColors(ColorizeAdjustment(WithScaledAlpha(style.GetMainColor(i), g.recolor.imageAmounts[i]),
                                                    g.recolor.colorizeWithSaturation, g.recolor.colorizeWithBrightness,
                                                    g.recolor.algorithm));
}

// Keeps recoloured copies with the most recently used first, because recolouring a whole picture
// at each paint would be slow. The key is the control's colour alone, so a layer must be given the
// same recolor settings on every call, as Paint does. The returned reference belongs to the layer
// and ends when its copy is dropped.
const ZeBitmap& ZeStateImageLayer::GetRecolored(ZeColor colorize, const ZeImageRecolor& recolor)
{
    const uint32_t key = colorize.ToUInt32();
    for (int32_t i = 0; i < copies.Count(); ++i)
        if (copies[i]->color == key)
        {
            // Brings the hit to the front and moves those before it back by one: A, B, C with a
            // hit on C becomes C, A, B. The list therefore stays ordered by last use, and trimming
            // at the end removes the copy unused for longest.
            std::rotate(&copies[0], &copies[i], &copies[i] + 1);
            return copies[0]->picture;
        }
    // The copy is completed before the list is touched, so an exception during recolouring leaves
    // the kept copies as they were.
    auto copy = std::make_unique<Copy>();
    copy->color = key;
    copy->picture = picture;
    copy->picture.AdjustColors(ColorizeAdjustment(WithScaledAlpha(colorize, recolor.colorizeAmount),
                                                  recolor.colorizeWithSaturation2, recolor.colorizeWithBrightness,
                                                  recolor.algorithm));
    // Trimming comes before the insertion, so up to kMaxKeptCopies older copies remain beside the
    // new one.
    while (copies.Count() > kMaxKeptCopies)
        copies.RemoveAt(copies.Count() - 1, false, false);
    copies.Insert(0, std::move(copy));
    return copies[0]->picture;
}

// ---- State image -----------------------------------------------------------------------------------

ZeStateImage::ZeStateImage() = default;
ZeStateImage::~ZeStateImage() = default;

// Frees the pictures together with their recoloured copies. The shape and the layer defaults stay,
// so a state without layers can still paint its shape.
void ZeStateImage::DropLayers() noexcept
{
    m_layers.Free();
    m_finished = false;
}

// The pointers are stored and read again at each paint, so value changes need no further call; the
// numbers they point to must outlive their use here. A non-null value source also makes the size
// queries treat the picture as a strip of square frames.
void ZeStateImage::SetKnobInputs(const double* value, const double* arcStart, bool rotation, bool arc,
                                 double baseAngle) noexcept
{
    m_valueSource = value;
    m_arcStartSource = arcStart;
    m_rotation = rotation;
    m_arc = arc;
    m_baseAngle = baseAngle;
}

// Settings pass down from d to the state and from the state to its "image" elements. Mode 1 scales
// all layers, mode 0 only the oversampled ones, and other modes leave the layers at their size but
// still scale the shape. The result is the oversampling of the last scaled layer, or 1 when none
// was scaled; ZeElementStates::Load divides its borders by it.
int32_t ZeStateImage::Load(ZeStateImage& s, ZeXMLElement& e, ZeXMLStyle& style, const ZeStateImage& d, int32_t mode)
{
    ZeShapeSettings::Load(s.shape, e, style, d.shape);
    ZeImageGeometry::Load(s.layerDefaults, e, style, d.layerDefaults);
    s.DropLayers();
    int32_t result = 1;
    ZeXMLSubItemIterator items;
    items.Start(e, ZeString("image"));
    while (items.Next())
    {
        s.m_layers.Add(std::make_unique<ZeStateImageLayer>());
        // The layer lives on the heap, so this reference does not depend on where the list keeps
        // its pointers.
        ZeStateImageLayer& layer = *s.m_layers[s.m_layers.Count() - 1];
        ZeStateImageLayer::Load(layer, *items.GetCurrent(), style, s.layerDefaults);
        // An oversampling below 1 counts as 1, which keeps the divisions below from dividing by
        // zero.
        const int32_t o = std::max(layer.geometry.oversampling, 1);
        if (mode == 1 || (mode == 0 && o > 1))
        {
            result = o;
            // Oversampling is removed before the style scale is applied. A picture 64 pixels wide
            // with oversampling 2 counts as 32, and if ScaleX turns 32 into 48, it is resampled to
            // 48. The corners take the same path so that they still match the picture.
            const int32_t w = style.ScaleX(layer.picture.GetWidth() / o);
            const int32_t h = style.ScaleY(layer.picture.GetHeight() / o);
            // A picture already at its size is kept as it is: resampling it would only soften it.
            if (w != layer.picture.GetWidth() || h != layer.picture.GetHeight())
                layer.picture.Resample(w, h, ZeBitmap::kQualityBicubic);
            layer.geometry.hCorner = style.ScaleX(layer.geometry.hCorner / o);
            layer.geometry.vCorner = style.ScaleY(layer.geometry.vCorner / o);
        }
    }
    // The shape has no oversampling of its own. In mode 0 it follows the style scale once a layer
    // was scaled, so that the outline and the picture keep fitting each other.
    if (mode != 0 || result > 1)
    {
        ZeShapeSettings& sh = s.shape;
        sh.width = style.ScaleX(sh.width);
        sh.height = style.ScaleY(sh.height);
        sh.rectangleBorderX = style.ScaleX(sh.rectangleBorderX);
        sh.rectangleBorderY = style.ScaleY(sh.rectangleBorderY);
        sh.rectangleOffsetX = style.ScaleX(sh.rectangleOffsetX);
        sh.rectangleOffsetY = style.ScaleY(sh.rectangleOffsetY);
        sh.lineWidth = style.ScaleX(sh.lineWidth);
        sh.cornerSize = style.ScaleX(sh.cornerSize);
    }
    // This must follow the scaling, as Finish takes the nominal size and the minimal shape size
    // from the pictures as they are now.
    Finish(s, style);
    return result;
}

// Overlays an element's settings on the present ones: copies of the current values serve as
// defaults, so absent keys keep what was there. Layers are not read, and the main colours are not
// applied to the colours.
void ZeStateImage::LoadSettings(ZeStateImage& s, ZeXMLElement& element, ZeXMLStyle& style)
{
    const ZeImageGeometry geometry = s.layerDefaults;
    const ZeShapeSettings shape = s.shape;
    ZeImageGeometry::Load(s.layerDefaults, element, style, geometry);
    ZeShapeSettings::Load(s.shape, element, style, shape);
}

// Builds a plain look without pictures. The amount for main colour 1 has to be set before Finish,
// which applies it at full strength to the fill colour.
void ZeStateImage::Reset(ZeStateImage& s, ZeXMLStyle& style)
{
    s.DropLayers();
    s.shape.rectangleColor.a = 0;
    s.shape.color = ZeColor::FromRGBA(0x7F, 0x00, 0x00, 0xFF);
    s.shape.height = 255;
    s.layerDefaults.recolor.imageAmounts[1] = 255;
    Finish(s, style);
}

// Must run once after each load: it tints the shape's colours in place, so a second call would
// tint them again.
void ZeStateImage::Finish(ZeStateImage& s, ZeXMLStyle& style)
{
    if (s.HasLayers())
    {
        // The nominal size comes from the first layer, while the shape must be at least as large
        // as the last layer's picture.
        s.m_nominalWidth = s.m_layers[0]->picture.GetWidth();
        s.m_nominalHeight = s.m_layers[0]->picture.GetHeight();
        const ZeBitmap& last = s.m_layers[s.m_layers.Count() - 1]->picture;
        s.shape.width = std::max(s.shape.width, last.GetWidth());
        s.shape.height = std::max(s.shape.height, last.GetHeight());
    }
    s.m_finished = true;
    s.shape.color = s.layerDefaults.recolor.ApplyToColor(s.shape.color, false, style);
    s.shape.rectangleColor = s.layerDefaults.recolor.ApplyToColor(s.shape.rectangleColor, true, style);
    // Here the layers' minimal sizes replace the shape size instead of enlarging it, so the
    // control may become smaller than its picture. Layers with minimal widths of 17 and 33 give a
    // width of 33.
    if (s.HasLayers() && s.shape.minimalSizeByCorners)
    {
        s.shape.width = 0;
        s.shape.height = 0;
        for (const auto& layer : s.m_layers)
        {
            s.shape.width = std::max(s.shape.width, layer->geometry.minWidth);
            s.shape.height = std::max(s.shape.height, layer->geometry.minHeight);
        }
    }
    // A single stretched picture without corners, at a size well away from its own, is enlarged
    // with the nearest pixel on the GPU, so that it keeps its hard edges instead of blurring.
    const double factor = style.GetResizeFactor();
    if (s.m_layers.Count() == 1 && (factor >= 1.2 || factor <= 0.8))
    {
        ZeStateImageLayer& layer = *s.m_layers[0];
        // Fill mode 0 is Stretch. Pictures with corners or patterns are drawn in parts and keep
        // their normal filtering.
        if (layer.geometry.fill == 0 && layer.geometry.hCorner == 0 && layer.geometry.vCorner == 0)
            layer.picture.SetPixelated(true);
    }
}

// Brings oversampled layers down to their real size: a picture 128 pixels wide with oversampling 4
// becomes 32 wide, and a corner of 10 becomes 2. Setting the oversampling to 1 makes a second call
// harmless. Layers that Load has already scaled still carry their oversampling number, so they
// must not come here.
void ZeStateImage::ReduceOversampling(ZeStateImage& s)
{
    for (int32_t i = 0; i < s.m_layers.Count(); ++i)
    {
        ZeStateImageLayer& layer = *s.m_layers[i];
        const int32_t o = layer.geometry.oversampling;
        if (o <= 1)
            continue;
        layer.picture.Resample(layer.picture.GetWidth() / o, layer.picture.GetHeight() / o, ZeBitmap::kQualityBilinear);
        layer.geometry.hCorner /= o;
        layer.geometry.vCorner /= o;
        layer.geometry.minWidth /= o;
        layer.geometry.minHeight /= o;
        layer.geometry.oversampling = 1;
        // The nominal size describes the first layer, so it shrinks with that layer alone.
        if (i == 0)
        {
            s.m_nominalWidth /= o;
            s.m_nominalHeight /= o;
        }
    }
}

// Works from each picture's present size, divided by its oversampling, so a second call would
// scale the scaled picture again.
void ZeStateImage::ScaleLayers(ZeStateImage& s, ZeXMLStyle& style)
{
    for (const auto& layer : s.m_layers)
    {
        int32_t w = layer->picture.GetWidth();
        int32_t h = layer->picture.GetHeight();
        if (layer->geometry.oversampling >= 2)
        {
            w /= layer->geometry.oversampling;
            h /= layer->geometry.oversampling;
        }
        layer->picture.Resample(style.ScaleX(w), style.ScaleY(h), ZeBitmap::kQualityBilinear);
    }
}

// Turns a horizontal look into a vertical one or back; widths and heights, borders and offsets
// have to change places together with the pixels.
void ZeStateImage::Rotate(ZeStateImage& s)
{
    for (const auto& layer : s.m_layers)
    {
        layer->picture.RotateClockwise();
        // The recoloured copies were made from the picture before the turn and would still be
        // found by their colour, so they have to go.
        layer->copies.Free();
        std::swap(layer->geometry.hCorner, layer->geometry.vCorner);
        std::swap(layer->geometry.minWidth, layer->geometry.minHeight);
    }
    std::swap(s.layerDefaults.minWidth, s.layerDefaults.minHeight);
    std::swap(s.layerDefaults.hFill, s.layerDefaults.vFill);
    std::swap(s.shape.width, s.shape.height);
    std::swap(s.shape.rectangleBorderX, s.shape.rectangleBorderY);
    std::swap(s.shape.rectangleOffsetX, s.shape.rectangleOffsetY);
}

// Gives the shape's colours for one control. They already contain the main colours from Finish;
// the control's own colour is added on top without changing the state image.
void ZeStateImage::GetControlColors(const ZeStateImage& s, const ZeStyleTarget& target, ZeColor& fill,
                                    ZeColor& outline) noexcept
{
    fill = s.shape.color;
    outline = s.shape.rectangleColor;
    const ZeColor k = target.colorize;
    // Alpha 0 means that the control has no colour of its own.
    if (k.a == 0)
        return;
    const ZeImageRecolor& r = s.layerDefaults.recolor;
    if (r.colorizeAmount > 0)
        fill.Colorize(WithScaledAlpha(k, r.colorizeAmount), r.colorizeWithSaturation2, r.colorizeWithBrightness,
                      r.algorithm);
    if (r.rectangleColorizeAmount > 0)
        outline.Colorize(WithScaledAlpha(k, r.rectangleColorizeAmount), r.colorizeWithSaturation2,
                         r.colorizeWithBrightness, r.algorithm);
}

// Sets the target's bright flag from the shape's inversion setting. True tells the caller that the
// flag was taken from the parent and has to follow it; with an unknown setting the flag stays as
// it was.
bool ZeStateImage::ApplyInversion(const ZeStateImage& s, ZeStyleTarget& target, ZeXMLStyle& style,
                                  bool parentBright) noexcept
{
    switch (s.shape.inversion)
    {
    case 0: target.bright = false; return false;
    case 1: target.bright = true; return false;
    case 2: target.bright = parentBright; return true;
    case 3:
    {
        // The decision uses the fill as the control shows it, with its own colour mixed in, so two
        // controls with the same look can differ.
        ZeColor fill;
        ZeColor outline;
        GetControlColors(s, target, fill, outline);
        // The indices are looked up once, at first use, and shared by all styles; the values are
        // read from the given style on each call. If an index is missing, the limit is 128 and the
        // physical measure is off.
        static const int32_t limitIndex = ZeXMLStyle::FindStyleValue("AutoColorInvertLimit");
        static const int32_t physicalIndex = ZeXMLStyle::FindStyleValue("AutoColorInvertPhysical");
        const int32_t limit = limitIndex >= 0 ? style.GetStyleValue(limitIndex) : 128;
        const int32_t physical = physicalIndex >= 0 ? style.GetStyleValue(physicalIndex) : 0;
        // The physical level weights the channels by how bright they appear, the other takes the
        // strongest channel. Pure red has a physical level of 19595 * 255 / 65536 = 76 and is dark
        // at a limit of 128, but its strongest channel is 255, which counts as bright. A level
        // equal to the limit is bright as well.
        const int32_t level = physical != 0 ? (19595 * fill.r + 38469 * fill.g + 7471 * fill.b) / 65536
                                            : std::max({fill.r, fill.g, fill.b});
        target.bright = level >= limit;
        return false;
    }
    default: return false;
    }
}

// With a value source the picture is a strip of square frames, so one frame counts and not the
// strip: a picture of 48 x 1536 gives 48 x 48.
ZePoint ZeStateImage::GetNominalSize() const noexcept
{
    if (!HasLayers())
        return {0, 0};
    return {m_nominalWidth, m_valueSource != nullptr ? m_nominalWidth : m_nominalHeight};
}

// Unlike the nominal size, this is the picture's present size, and a strip counts with its full
// height.
ZePoint ZeStateImage::GetFirstLayerSize() const noexcept
{
    if (!HasLayers())
        return {shape.width, shape.height};
    return {m_layers[0]->picture.GetWidth(), m_layers[0]->picture.GetHeight()};
}

// As with the nominal size, a value source makes the result square, because the shape's height may
// have grown to that of a whole strip.
ZePoint ZeStateImage::GetShapeSize() const noexcept
{
    return {shape.width, m_valueSource != nullptr ? shape.width : shape.height};
}

// Chooses one way of drawing and returns false when nothing was drawn. Exceptions end here because
// painting is noexcept, so a failed picture is left out and the rest of the control still appears.
bool ZeStateImage::PaintPicture(ZeStateImage& s, const ZeBitmap& picture, const ZeStateImageLayer& layer,
                                ZeDrawer& drawer, ZeRect rect, uint8_t alpha, bool geometry) noexcept
{
    const int32_t w = picture.GetWidth();
    const int32_t h = picture.GetHeight();
    // A picture without pixels has nothing to divide into frames or corners.
    if (w <= 0 || h <= 0)
        return false;
    const BlendMode op = ShapeBlendMode(s.shape.op);
    ZeRect source{0, 0, w - 1, h - 1};
    try
    {
        // Without geometry the whole picture is fitted into the rectangle, and rotation, frames
        // and corners are ignored.
        if (!geometry)
        {
            drawer.PaintImageFitted(rect, picture, source, 0, alpha, op, -1, -1);
            return true;
        }
        if (s.m_rotation)
        {
            const double value = s.m_valueSource != nullptr ? *s.m_valueSource : 0.0;
            // The value turns the picture through the full circle less the gap of twice the base
            // angle. With a base angle of pi / 4, value 1 gives -3 pi / 2 and value 0.5 gives half
            // of that.
            const double angle = (2.0 * s.m_baseAngle - 2.0 * std::numbers::pi) * value;
            drawer.RotatedBlt(rect, picture, source, static_cast<float>(angle), alpha, op);
            return true;
        }
        if (s.m_valueSource != nullptr)
        {
            // A strip of square frames needs at least one whole frame.
            if (h < w)
                return false;
            // The clamp keeps the frame inside the strip. A strip of 48 x 1536 has 32 frames, so
            // value 0.5 gives 31 * 0.5 = 15.5, rounded to 16 in the usual rounding mode, and the
            // source rows are 768 to 815.
            const double value = std::clamp(*s.m_valueSource, 0.0, 1.0);
            const int32_t frame = static_cast<int32_t>(std::nearbyint((h / w - 1) * value));
            source = ZeRect{0, frame * w, w - 1, frame * w + w - 1};
            if (s.m_arc)
            {
                const double m = s.m_arcStartSource != nullptr ? *s.m_arcStartSource : 0.0;
                // When the arc covers the whole range, the frame is drawn uncut. Otherwise only
                // the sector from the start value to the current one appears: with a base angle of
                // pi / 4, a start of 0.5 and value 1, it runs from pi to 7 pi / 4.
                if (!(m < 1e-4 && value > 0.9999))
                {
                    const double b = s.m_baseAngle;
                    const double u = 2.0 * std::numbers::pi - 2.0 * b;
                    drawer.StretchBltArc(rect, picture, source, b + u * m, b + u * value, alpha, op);
                }
                else
                    drawer.StretchBlt(rect, picture, source, alpha, op);
                return true;
            }
        }
        // From here on, source is either the whole picture or one frame, and the corners are
        // checked against that part.
        const ZeImageGeometry& g = layer.geometry;
        // Corners that do not fit into the picture would be read from outside it.
        if (g.hCorner < 0 || g.vCorner < 0 || 2 * g.hCorner > source.GetWidth() || 2 * g.vCorner > source.GetHeight() ||
            g.fill > 4 || g.hFill > 4 || g.vFill > 4)
            return false;
        drawer.PaintImageWithCorners(rect, picture, source, ZePoint{g.hCorner, g.vCorner}, g.fill, g.hFill, g.vFill,
                                     alpha, op, 1.0);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// Draws the picture first and the shape over it. Both are weakened by the state's alpha a, the
// picture also by the shape's alpha setting.
int32_t ZeStateImage::Paint(ZeStateImage& s, const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, uint8_t a,
                            bool geometry) noexcept
{
    const ZeColor k = target.colorize;
    // The result fits a byte and reaches a when the shape's alpha is 255: with a = 200 and a shape
    // alpha of 127 it is 200 * 128 / 256 = 100.
    const uint8_t pictureAlpha = static_cast<uint8_t>((a * (s.shape.alpha + 1)) / 256);
    ZeStateImageLayer* layer = nullptr;
    // A single layer is used at any size. Among several, the first whose minimal size fits the
    // rectangle wins, so larger ones must come before smaller ones in the definition. If none
    // fits, no picture is drawn, but the shape still is.
    if (s.m_layers.Count() == 1)
        layer = s.m_layers[0].get();
    else
        for (const auto& candidate : s.m_layers)
            if (candidate->geometry.minWidth <= rect.GetWidth() && candidate->geometry.minHeight <= rect.GetHeight())
            {
                layer = candidate.get();
                break;
            }
    if (layer != nullptr)
    {
        const ZeBitmap* picture = &layer->picture;
        if (k.a != 0 && s.layerDefaults.recolor.colorizeAmount > 0 && picture->GetWidth() > 0 &&
            picture->GetHeight() > 0)
        {
            try
            {
                picture = &layer->GetRecolored(k, s.layerDefaults.recolor);
            }
            catch (...)
            {
                // If the recoloured copy cannot be made, for example for lack of memory, the
                // picture appears in its loaded colours.
                picture = &layer->picture;
            }
        }
        PaintPicture(s, *picture, *layer, drawer, rect, pictureAlpha, geometry);
    }

    // With both colours fully transparent there is no shape to draw, and the colour work below is
    // spared.
    if (s.shape.color.a == 0 && s.shape.rectangleColor.a == 0)
        return 0;
    ZeColor fill;
    ZeColor outline;
    GetControlColors(s, target, fill, outline);
    fill.a = static_cast<uint8_t>((a * (fill.a + 1)) / 256);
    outline.a = static_cast<uint8_t>((a * (outline.a + 1)) / 256);

    ZeShapedRectangle shape;
    const ZeShapeSettings& sh = s.shape;
    // The border insets the shape on both sides, while the offset shifts it as a whole: x from 0
    // to 99 with a border of 4 and an offset of 2 becomes 6 to 97.
    shape.rect = ZeRect{
        rect.x1 + sh.rectangleBorderX + sh.rectangleOffsetX, rect.y1 + sh.rectangleBorderY + sh.rectangleOffsetY,
        rect.x2 - sh.rectangleBorderX + sh.rectangleOffsetX, rect.y2 - sh.rectangleBorderY + sh.rectangleOffsetY};
    // The mode is chosen separately for outline and fill, after the alphas were reduced, so the
    // same shape can switch to AlphaBlend when its state is painted translucently over a picture.
    auto blendFor = [&](ZeColor color)
    {
        if (sh.op == 12 && s.HasLayers() && color.a < 255)
            return BlendMode::AlphaBlend;
        return ShapeBlendMode(sh.op);
    };
    shape.borderBlend = blendFor(outline);
    shape.fillBlend = blendFor(fill);
    shape.borderWidth = sh.lineWidth;
    shape.cornerSize = sh.cornerSize;
    shape.borderColor = outline;
    shape.fillColor = fill;
    // The second colour is derived from the final fill, so the gradient follows the control's
    // colour and carries the same alpha.
    shape.fillColor2 = ze::detail::GradientColor(fill, sh.gradient);
    shape.gradientStyle = sh.gradientType;
    shape.shapeType = sh.cornerType;
    drawer.PaintShapedRectangle(shape);
    return 0;
}

// ---- Element states --------------------------------------------------------------------------------

ZeElementStates::ZeElementStates()
{
    Clear();
}

ZeElementStates::~ZeElementStates() = default;

// Resets the metrics and drops the pictures; the shape settings and the alphas of the states keep
// their values until the next Load.
void ZeElementStates::Clear() noexcept
{
    for (ZeStateImage& image : m_images)
        image.DropLayers();
    border = {};
    contentOffset = {};
    defaultLayoutBorder = {};
    invertClicked = false;
}

// Fills the seven states, which fall back on the element's own keys and not on one another. A
// state missing from the definition loses its layers, and SelectImage then passes over it.
void ZeElementStates::Load(ZeXMLElement& e, ZeXMLStyle& style, int32_t mode)
{
    // The element's own geometry and shape keys are the defaults of every state.
    ZeStateImage defaults;
    {
        ZeStateImage fresh;
        ZeShapeSettings::Load(defaults.shape, e, style, fresh.shape);
        ZeImageGeometry::Load(defaults.layerDefaults, e, style, fresh.layerDefaults);
    }
    static constexpr const char* kStateNames[StateCount] = {"normal",  "focused",   "hl",      "focusedhl",
                                                            "clicked", "clickedhl", "disabled"};
    static constexpr const char* kAlphaNames[StateCount] = {
        "normalalpha", "Focusedalpha", "HLalpha", "FocusedHLalpha", "Clickedalpha", "ClickedHLalpha", "Disabledalpha"};
    // The normal state is the last resort of SelectImage, so it is loaded even when the element
    // lacks it: the sub-item is added and takes the defaults. Its result is also the one that
    // scales the metrics below.
    int32_t factor =
        ZeStateImage::Load(m_images[Normal], *e.FindOrAddSubItem(ZeString("normal")), style, defaults, mode);
    m_alphas[Normal] = static_cast<uint8_t>(ReadInt(e, kAlphaNames[Normal], 255));
    for (int32_t state = Focused; state < StateCount; ++state)
    {
        if (ZeXMLElement* item = e.FindSubItem(ZeString::FromUTF8(kStateNames[state])))
            ZeStateImage::Load(m_images[state], *item, style, defaults, mode);
        else
            m_images[state].DropLayers();
        // The alpha is read even when the state has no element, because SelectAlpha uses it with
        // the picture of another state. A definition can thus fade a disabled control without a
        // disabled picture.
        m_alphas[state] = static_cast<uint8_t>(ReadInt(e, kAlphaNames[state], 255));
    }
    border = {ReadLength(e, "borderx", 2), ReadLength(e, "bordery", 2)};
    contentOffset = {ReadLength(e, "contentoffsetx", 0), ReadLength(e, "contentoffsety", 0)};
    if (factor > 1)
    {
        // Border and offset are given in oversampled pixels here. Scaling before dividing rounds
        // later: with factor 2, a border of 6 that scales to 9 becomes 4.
        border = {style.ScaleX(border.x) / factor, style.ScaleY(border.y) / factor};
        contentOffset = {style.ScaleX(contentOffset.x) / factor, style.ScaleY(contentOffset.y) / factor};
    }
    // The layout border is given in plain pixels, so it takes the style scale whatever the factor
    // is.
    defaultLayoutBorder = {style.ScaleX(ReadLength(e, "deflayoutborderx", 0)),
                           style.ScaleY(ReadLength(e, "deflayoutbordery", 0))};
    invertClicked = ReadInt(e, "invertclicked", 0) != 0;
}

// Looks for the most specific state that has pictures; a state with just a shape counts as absent.
// Disabled wins over all other flags. A clicked and highlighted control tries clickedhl, clicked,
// then the focused states if it has the focus, then hl and at last normal.
ZeStateImage& ZeElementStates::SelectImage(uint8_t flags) noexcept
{
    const bool h = (flags & kPaintStateHighlighted) != 0;
    auto present = [&](int32_t state) { return m_images[state].HasLayers(); };
    if ((flags & kPaintStateEnabled) == 0)
        return present(Disabled) ? m_images[Disabled] : m_images[Normal];
    if ((flags & kPaintStateClicked) != 0)
    {
        if (h && present(ClickedHighlighted))
            return m_images[ClickedHighlighted];
        if (present(Clicked))
            return m_images[Clicked];
    }
    if ((flags & kPaintStateFocused) != 0)
    {
        if (h && present(FocusedHighlighted))
            return m_images[FocusedHighlighted];
        if (present(Focused))
            return m_images[Focused];
    }
    if (h && present(Highlighted))
        return m_images[Highlighted];
    return m_images[Normal];
}

// Follows the same priorities as SelectImage but without its fallbacks: the flags alone decide. A
// disabled control painted with the normal picture still gets the disabled alpha.
uint8_t ZeElementStates::SelectAlpha(uint8_t flags) const noexcept
{
    const bool h = (flags & kPaintStateHighlighted) != 0;
    if ((flags & kPaintStateEnabled) == 0)
        return m_alphas[Disabled];
    if ((flags & kPaintStateClicked) != 0)
        return m_alphas[h ? ClickedHighlighted : Clicked];
    if ((flags & kPaintStateFocused) != 0)
        return m_alphas[h ? FocusedHighlighted : Focused];
    return m_alphas[h ? Highlighted : Normal];
}

// Picture and alpha are chosen separately from the same flags, so they may belong to different
// states.
int32_t ZeElementStates::Paint(const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, uint8_t flags,
                               bool geometry) noexcept
{
    return ZeStateImage::Paint(SelectImage(flags), target, drawer, rect, SelectAlpha(flags), geometry);
}

// All states turn together with the metrics, including those without pictures, since their shape
// settings have axes too. Another call turns the pictures clockwise again and does not undo the
// first.
void ZeElementStates::SwapAxes()
{
    for (ZeStateImage& image : m_images)
        ZeStateImage::Rotate(image);
    std::swap(border.x, border.y);
    std::swap(contentOffset.x, contentOffset.y);
    std::swap(defaultLayoutBorder.x, defaultLayoutBorder.y);
}

// All states share the same sources, so a knob keeps its position when its paint state changes.
void ZeElementStates::SetRotation(const double* value, const double* arcStart, bool rotation, bool arc,
                                  double baseAngle) noexcept
{
    for (ZeStateImage& image : m_images)
        image.SetKnobInputs(value, arcStart, rotation, arc, baseAngle);
}
