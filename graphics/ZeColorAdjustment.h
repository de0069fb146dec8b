// ZeColorAdjustment: the recolouring settings of a style image (colorize, brightness, contrast, hue, saturation).
#pragma once

#include "core/ZeColor.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeXMLElement;
struct ZeStoreContext;

/// How an image is recoloured: colorized with a colour (mixed in by its alpha), then adjusted in
/// brightness, contrast, saturation and hue (ZeBitmap::AdjustColors applies it). Style sections,
/// custom GUI items and stored images carry one; caches of adjusted images key them by GetKeyText.
///
/// Stored as attributes of an element, each written only when it differs from its default:
/// "ColorizeEnable", "Colorize" (hex RRGGBBAA), "ColorizeSaturation", "ColorizeBrightness",
/// "AdjustBrightness", "AdjustContrast", "AdjustSaturation", "AdjustHue", "ColorizeAlgorithm"
/// (by name). A plain value of any thread; nothing throws but the texts on heap exhaustion.
class ZeColorAdjustment
{
public:
    /// Names of the algorithms of mix brightness, by number.
    static constexpr const char* kAlgorithmNames[3] = {"Full brightness", "Linear brightness",
                                                       "Brightness only saturated"};

    bool m_enabled = false;
    ZeColor m_color = ZeColor::FromRGBA(128, 0, 0, 255);
    double m_brightness = 0.0;
    double m_contrast = 1.0;
    double m_saturation = 0.0;
    double m_hue = 0.0;
    /// Colorize with the colour's saturation instead of scaling it by the pixel's.
    bool m_keepColorSaturation = false;
    /// Mix the pixel's value with the colour's by the algorithm.
    bool m_mixBrightness = false;
    /// 0 full brightness, 1 linear brightness, 2 brightness only saturated.
    int32_t m_algorithm = 0;

    /// Same flags, colour and algorithm, and each double within 1e-10.
    bool IsEqual(const ZeColorAdjustment& other) const noexcept;
    /// Enabled, and the colour's alpha is not 0 or some double differs from its default.
    bool IsActive() const noexcept;
    /// The colour's hex text, then (when enabled) the doubles with 4 decimals if any differs from
    /// its default, the two flags as 0/1 if either is set, and the algorithm's number if not 0.
    ZeString GetKeyText() const;
    /// Colour = its brightness mirrored (ZeColor::InvertBrightness); brightness negated.
    void Invert() noexcept;

    /// The algorithm whose name equals text ignoring case; 0 for an empty or unknown text.
    static int32_t AlgorithmFromName(const ZeString& text);
    /// The stored name of an algorithm number (0 to 2; others give the name of 0).
    static ZeString GetAlgorithmName(int32_t algorithm) noexcept;
    /// The algorithm stored by name in the attribute: defaultValue when the element has no such
    /// attribute, otherwise AlgorithmFromName of its text.
    static int32_t ReadAlgorithm(const ZeXMLElement& element, const ZeString& attribute, int32_t defaultValue);

    /// Saves the settings as attributes of the context's element, each only when it differs from
    /// its default (existing attributes are not removed), or loads them: present attributes are
    /// read, absent ones give the defaults. Throws what the variant conversions throw.
    void Store(ZeStoreContext& context);
};
