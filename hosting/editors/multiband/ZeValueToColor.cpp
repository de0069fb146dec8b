// ZeValueToColor: the gradient bar, the colour buttons and the presets of a five-colour map.
#include "hosting/editors/multiband/ZeValueToColor.h"

#include "controls/ZeColorSelectButton.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "gui/layouts/ZeLayout.h"
#include "hosting/multiband/ZeSpectralAnalyzer.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "presets/ZePresetPictureSource.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Paints a preset's picture outside any paint pass: the style's shape colour it answers is the one
/// the control painted its checker with last.
class PreviewDrawer final : public ZeDrawerToZeBitmap
{
public:
    PreviewDrawer(ZeBitmap* target, ZeColor shape) noexcept
        : ZeDrawerToZeBitmap(target)
        , m_shape(shape)
    {
    }
    ZeColor GetStyleColor(int32_t) override { return m_shape; }

private:
    ZeColor m_shape;
};
} // namespace

/// The control's presets: the bound map through StoreColorMap, and a picture of each stored map.
class ZeValueToColor::PresetObject : public ZeStoredPresetObject, public ZePresetPictureSource
{
public:
    explicit PresetObject(ZeValueToColor& owner)
        : m_owner(owner)
    {
    }
    bool HasContentPreview() const override { return true; }
    void Store(ZeStoreContext& context) override
    {
        if (m_owner.m_map == nullptr)
            return;
        uint32_t map[kColors];
        std::copy(m_owner.m_map, m_owner.m_map + kColors, map);
        StoreColorMap(map, context);
        std::copy(std::begin(map), std::end(map), m_owner.m_map);
    }
    bool SavePreset(ZeXMLElement& preset, int32_t index, ZeControl* parent, bool named,
                    const ZeString& proposed) override
    {
        return m_owner.m_map != nullptr && ZeStoredPresetObject::SavePreset(preset, index, parent, named, proposed);
    }
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override
    {
        if (m_owner.m_map == nullptr)
            return false;
        ZeStoredPresetObject::LoadPreset(preset, window);
        m_owner.RefreshButtons();
        m_owner.Invalidate();
        m_owner.FireChangeEvent();
        return true;
    }
    ZeImage* CreatePresetPicture(ZeXMLElement& preset, ZeControl*) override
    {
        return m_owner.MakePresetPreview(preset);
    }
    /// A map's preset is shown as its colours, not by its name.
    bool PictureReplacesName() const override { return true; }

private:
    ZeValueToColor& m_owner;
};

ZeValueToColor::ZeValueToColor(ZeControl* parent, const ZeString& id, uint32_t* colors)
    : ZeControl(parent, id)
    , m_map(colors)
    , m_presetObject(std::make_unique<PresetObject>(*this))
    , m_presets(std::make_unique<ZePresetManager>())
{
    layoutRatio.x = 100;
    layoutRatio.y = 100;
    m_presets->Setup(m_presetObject.get(), ZeString("ZeValueToColor5"), this, ZeString());
    ZeSideLayout* side = ZeSideLayout::ZeSideLayout_Top(this);
    for (int32_t i = 0; i < kColors; ++i)
    {
        // Without a map the buttons keep colours of their own, so that they never write elsewhere.
        m_buttonColors[i] = ZeColor::FromUInt32(m_map != nullptr ? m_map[i] : kDefaultMap[i]);
        auto* button = new ZeColorSelectButton(this, ZeString::FromInteger(i), ZeString(),
                                               ZeValueRef<ZeColor>(&m_buttonColors[i]));
        button->ChangeEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { OnButtonChanged(i); });
        side->AddControl(button);
    }
}

ZeValueToColor::~ZeValueToColor() = default;

void ZeValueToColor::OnButtonChanged(int32_t index)
{
    if (m_map != nullptr)
        m_map[index] = m_buttonColors[index].ToUInt32();
    Invalidate();
    FireChangeEvent();
}

void ZeValueToColor::RefreshButtons()
{
    if (m_map == nullptr)
        return;
    for (int32_t i = 0; i < kColors; ++i)
        m_buttonColors[i] = ZeColor::FromUInt32(m_map[i]);
    for (ZeControl* child : children)
        child->Invalidate();
}

ZeSize ZeValueToColor::GetContentMinimalSize(ZeSize)
{
    return ZeSize{ScaleWidth(96), ScaleHeight(24)};
}

uint32_t ZeValueToColor::ColumnColor(const uint32_t* colors, int32_t x, int32_t x1, int32_t x2) noexcept
{
    const int32_t w = x2 - x1 + 1;
    // The bar is divided by five: the blends fill the first four fifths, the last fifth is the
    // last colour alone.
    double g = std::min(5.0 * (x - x1) / std::max(w, 1), 4.0);
    int32_t h = 0;
    if (g < 0.0)
        g = 0.0;
    else
        h = std::min(static_cast<int32_t>(g), 3);
    const auto l = static_cast<uint32_t>(static_cast<uint8_t>(std::lround((g - h) * 255.0)));
    const uint32_t c0 = colors[h];
    const uint32_t c1 = colors[h + 1];
    if (l == 255)
        return c1;
    if (l == 0)
        return c0;
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
    {
        const uint32_t a = (c0 >> shift) & 0xFF;
        const uint32_t b = (c1 >> shift) & 0xFF;
        result |= (((a * (255 - l) + b * l) >> 8) & 0xFF) << shift;
    }
    return result;
}

void ZeValueToColor::PaintScale(ZeDrawer& drawer, const uint32_t* map, const ZeRect& scale, const ZeRect& target)
{
    // The checker under the scale shows how transparent each colour is; it follows the style's
    // shape colour and is rebuilt only when that colour changes.
    const ZeColor shape = drawer.GetStyleColor(1);
    if (shape.ToUInt32() != m_patternColor.ToUInt32() || m_pattern.GetWidth() == 0)
    {
        m_patternColor = shape;
        const uint32_t light = shape.ToUInt32() | 0xFF000000u;
        const uint32_t dark = ((light >> 1) & 0x007F7F7Fu) | 0xFF000000u;
        m_pattern.SetSize(kPatternSquare * 2, kPatternSquare * 2);
        for (int32_t y = 0; y < kPatternSquare * 2; ++y)
            for (int32_t x = 0; x < kPatternSquare * 2; ++x)
                m_pattern.GetPixels()[y * kPatternSquare * 2 + x] =
                    ((x / kPatternSquare) ^ (y / kPatternSquare)) != 0 ? dark : light;
    }
    drawer.TileBitBlt(target, m_pattern, ZeRect{0, 0, m_pattern.GetWidth() - 1, m_pattern.GetHeight() - 1}, 255,
                      BlendMode::Copy);
    if (map == nullptr)
        return;
    const int32_t top = std::min(target.y1, target.y2);
    const int32_t bottom = std::max(target.y1, target.y2);
    for (int32_t x = target.x1; x <= target.x2; ++x)
        drawer.FillRectangle(ZeRect{x, top, x, bottom}, ZeColor::FromUInt32(ColumnColor(map, x, scale.x1, scale.x2)),
                             BlendMode::AlphaBlend);
}

void ZeValueToColor::PaintContents(ZeDrawer& drawer)
{
    const ZeRect& c = clientRect;
    const ZeRect inset{c.x1 + 4, c.y1 + 4, c.x2 - 4, c.y2 - 4};
    if (inset.x2 < inset.x1 || inset.y2 < inset.y1)
        return;
    PaintScale(drawer, m_map, inset, inset);
}

ZeBitmap* ZeValueToColor::MakePresetPreview(ZeXMLElement& preset)
{
    uint32_t map[kColors];
    std::copy(std::begin(kDefaultMap), std::end(kDefaultMap), map);
    ZeStoreContext load{0, &preset};
    StoreColorMap(map, load);
    auto bitmap = std::make_unique<ZeBitmap>(std::max(1, ScaleWidth(200)), std::max(1, ScaleHeight(24)));
    const ZeRect whole{0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1};
    // Before the control's first paint the checker takes a mid grey.
    PreviewDrawer drawer(bitmap.get(), m_pattern.GetWidth() != 0 ? m_patternColor : ZeColor::FromUInt32(0xFF808080u));
    PaintScale(drawer, map, whole, whole);
    return bitmap.release();
}
