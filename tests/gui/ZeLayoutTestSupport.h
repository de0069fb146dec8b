// Shared fixture of the layout tests: a window with children of given sizes and ratios.
#pragma once

#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayout_Internal.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

/// A control whose plastic size keeps width x height at a constant area (the axis flag says which
/// extent is given).
class PlasticControl : public ZeControl
{
public:
    PlasticControl(ZeControl* parent, int32_t controlArea)
        : ZeControl(parent, ZeString("P"))
        , area(controlArea)
    {
        flags.plastic = true;
    }
    int32_t ComputePlasticSize(int32_t axis, int32_t innerExtent) override
    {
        (void)axis;
        return innerExtent > 0 ? area / innerExtent : 0;
    }
    int32_t area;
};

/// A control that answers fixed resize flags.
class ResizingControl : public ZeControl
{
public:
    ResizingControl(ZeControl* parent, uint8_t resizeBits)
        : ZeControl(parent, ZeString("R"))
        , bits(resizeBits)
    {
    }
    uint8_t GetResizeFlags() override { return bits; }
    uint8_t bits;
};

struct LayoutFixture : ::testing::Test
{
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeControl> window = std::make_unique<ZeControl>(&root, ZeString("Main"));

    void SetUp() override { SetSpacing(0, 0); }
    void TearDown() override { SetSpacing(0, 0); }

    /// A window of its own for one case of a table; it owns the layouts made for it.
    std::unique_ptr<ZeControl> Holder() { return std::make_unique<ZeControl>(&root, ZeString("H")); }

    /// Sets the style's "DefLayoutSpace" and "DefGridLayoutSpace".
    static void SetSpacing(int32_t layoutSpace, int32_t gridSpace)
    {
        ze::detail::g_layoutStyleMetrics[ze::detail::kDefLayoutSpace] = layoutSpace;
        ze::detail::g_layoutStyleMetrics[ze::detail::kDefGridLayoutSpace] = gridSpace;
    }

    /// A child of the window whose size is its minimal size.
    ZeControl* Child(int32_t width, int32_t height, int32_t ratioX = 100, int32_t ratioY = 100,
                     ZeControl* parent = nullptr)
    {
        auto* c = new ZeControl(parent ? parent : window.get(), ZeString("C"));
        c->minimalSize = {width, height};
        c->size = {width, height};
        c->layoutRatio = {ratioX, ratioY};
        return c;
    }
};

/// The rectangle a control occupies in its parent.
inline ZeRect RectOf(const ZeControl* c)
{
    return {c->position.x, c->position.y, c->position.x + c->size.width - 1, c->position.y + c->size.height - 1};
}

inline std::string Utf8Of(const ZeString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.Length(); ++i)
        out += static_cast<char>(s[i]);
    return out;
}

inline std::string Show(const ZeRect& r)
{
    return "(" + std::to_string(r.x1) + ", " + std::to_string(r.y1) + ", " + std::to_string(r.x2) + ", " +
           std::to_string(r.y2) + ")";
}

#define EXPECT_RECT(actual, ...) EXPECT_EQ(Show(actual), Show(ZeRect{__VA_ARGS__}))
