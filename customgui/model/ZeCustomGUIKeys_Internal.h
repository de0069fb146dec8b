// The key conventions of the custom GUI item stores: one call per key both loads and saves it.
#pragma once

#include "core/ZeColor.h"
#include "core/text/ZeString.h"
#include "customgui/model/ZeCustomGUINames.h"
#include "customgui/runtime/ZeGUIDefinition.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

class ZeBitmap;
class ZeColorAdjustment;
class ZeListBox;
class ZeTemplateCollection;
struct ZeCurrentPreset;

namespace ze::detail
{
/// The largest position, size or other pixel length, either way, that a project file gives an item,
/// a text style or the project settings: a stored length beyond it loads as this. It is the GUI
/// definition's own bound, which the export writes the lengths into, and it keeps the rectangles,
/// their scaled sizes and the sums and doublings of the rendering inside 32 bits.
inline constexpr int32_t kMaxDesignLength = ZeGUIDefinition::kMaxLength;

/// The length within -kMaxDesignLength..kMaxDesignLength.
inline int32_t ClampDesignLength(int32_t length) noexcept
{
    return std::clamp(length, -kMaxDesignLength, kMaxDesignLength);
}

/// A pixel setting times a scale factor, rounded to the nearest integer (ties to even).
inline void ScaleRounded(int32_t& value, double factor) noexcept
{
    value = static_cast<int32_t>(std::nearbyint(value * factor));
}

/// Loads or saves keys on one element by the item conventions: saving writes a key only when it
/// differs from its default (reals by 1e-10 or more, texts ignoring case) unless it is always
/// written; loading reads a present key and gives a missing one its default, or leaves the field
/// as it is for the keys kept when missing. Sub-elements are found or added by name.
class ZeCustomGUIKeys
{
public:
    explicit ZeCustomGUIKeys(ZeStoreContext& context) noexcept
        : m_context(context)
        , m_element(*context.element)
        , m_saving(context.IsSaving())
    {
    }

    bool IsSaving() const noexcept { return m_saving; }
    ZeXMLElement& GetElement() const noexcept { return m_element; }
    ZeStoreContext& GetContext() const noexcept { return m_context; }

    void Bool(const char* key, bool& value, bool defaultValue);
    void Int(const char* key, int32_t& value, int32_t defaultValue);
    /// An int key with a range: read within low..high.
    void IntWithin(const char* key, int32_t& value, int32_t defaultValue, int32_t low, int32_t high);
    /// An int key that is a length in pixels: read within -kMaxDesignLength..kMaxDesignLength.
    void Length(const char* key, int32_t& value, int32_t defaultValue);
    void Real(const char* key, double& value, double defaultValue);
    /// A real key with a range: read within low..high (a text that reads as NaN gives the default).
    void RealWithin(const char* key, double& value, double defaultValue, double low, double high);
    void Color(const char* key, ZeColor& value, ZeColor defaultValue);
    /// Written when it differs from the default ignoring case.
    void Text(const char* key, ZeString& value, const ZeString& defaultText);
    /// Always written; kept when missing.
    void TextAlways(const char* key, ZeString& value);
    void ColorAlways(const char* key, ZeColor& value);
    /// Always written; kept when missing ("x,y"). Pairs are pixel lengths: each number is read within
    /// -kMaxDesignLength..kMaxDesignLength.
    void PairAlways(const char* key, int32_t& x, int32_t& y);
    /// Written when either number is not 0; 0,0 when missing. Read within the lengths' range.
    void Pair(const char* key, int32_t& x, int32_t& y);
    /// Six decimals each; written when either differs from its default (always when always is set);
    /// missing: the defaults, or the pair as it is when keepWhenMissing.
    void RealPair(const char* key, double& x, double& y, double defaultX, double defaultY, bool always,
                  bool keepWhenMissing);
    /// An enumeration by name: written when not the table's default.
    void Name(const char* key, int32_t& index, ZeCustomGUIEnum table);
    /// The current-preset sub-element (its own rules).
    void Preset(const char* key, ZeCurrentPreset& preset);
    /// An image sub-element (PNG in its buffer).
    void Image(const char* key, ZeBitmap& bitmap);
    /// The colour adjustment group of most kinds: "ColorizeCollapsed" (default false) and the
    /// adjustment's attributes on this element.
    void ColorizeGroup(bool& collapsed, ZeColorAdjustment& adjustment);
    /// A template name (always written; kept when missing), then its index in the collection (0
    /// when the name is not there). When loading, the item editor's template list of that template
    /// (null while no editor is open) selects the index and repaints.
    void Template(const char* key, ZeString& name, int32_t& index, const ZeTemplateCollection& collection,
                  ZeListBox* list);
    /// A context on the sub-element of that name, found or added, with this context's mode bits.
    ZeStoreContext Sub(const ZeString& name) const;

    /// The two numbers of a pair text: "{0},{1}", and when that does not give two, "{0};{1}".
    static void ReadRealPair(const ZeString& text, double& x, double& y);
    static ZeString WriteRealPair(double x, double y);

private:
    bool Has(const char* key);
    /// The pair of the attribute that Has found, each number within the lengths' range.
    void ReadLengthPair(int32_t& x, int32_t& y);

    ZeStoreContext& m_context;
    ZeXMLElement& m_element;
    bool m_saving;
    ZeHashedString m_name;
};
} // namespace ze::detail
