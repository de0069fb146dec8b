// Shared fixture of the layout tests: a window with children of given sizes and ratios.
#pragma once

#include "core/ZeObject.h"
#include "gui/ZeControl.h"
#include "gui/ZeGuiModule.h"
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

/// Style services that answer only the style values, from a table the test sets, and a frame
/// border the test sets (none at first); every other answer is that of a missing style. They count
/// the value questions, so a test can see the layouts ask.
struct SpacingStyleServices : ZeGuiStyleServices
{
    bool PaintStandardLook(ZeControl&, ZeDrawer&) noexcept override { return true; }
    ZeFont* GetFont(ZeControl*, int32_t) override { return nullptr; }
    ZeColor GetColor(ZeControl*, uint8_t, int32_t) override { return ZeColor(); }
    ZeAlphaMask* GetStandardIcon(ZeControl*, int32_t) override { return nullptr; }
    ZeBitmap* GetStandardBitmap(ZeControl*, int32_t) override { return nullptr; }
    int32_t GetStyleValue(ZeControl* control, int32_t index) override
    {
        lastAsker = control;
        return index >= 0 && index < 50 ? values[index] : 0;
    }
    std::unique_ptr<ZeObject> CreateStyleFromLibrary(std::unique_ptr<ZeResourceLibrary>, const ZeXMLElement*,
                                                     ZeModule*) override
    {
        return nullptr;
    }
    std::unique_ptr<ZeObject> CreateStyle(ZeXMLElement&, ZeModule*) override { return nullptr; }
    void ApplyConfiguration(ZeObject&, ZeXMLElement&, ZeModule*) override {}
    void SaveConfiguration(ZeObject&, ZeXMLElement&) override {}
    std::unique_ptr<ZeObject> CopyStyle(ZeObject&, ZeModule*) override { return nullptr; }
    bool MatchesConfiguration(ZeObject&, ZeXMLElement&) override { return false; }
    int32_t AddBorders(ZeControl&, bool vertical, int32_t length) override
    {
        return length + 2 * (vertical ? frameBorder.y : frameBorder.x);
    }
    int32_t SubtractBorders(ZeControl&, bool vertical, int32_t length) override
    {
        return length - 2 * (vertical ? frameBorder.y : frameBorder.x);
    }

    int32_t values[50] = {};
    /// The frame border of every control.
    ZePoint frameBorder;
    /// The control the last style value was asked for.
    ZeControl* lastAsker = nullptr;
};

struct LayoutFixture : ::testing::Test
{
    SpacingStyleServices styleServices;
    ZeGuiStyleServices* previousServices = ZeGuiStyleServices::Get();
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeControl> window = std::make_unique<ZeControl>(&root, ZeString("Main"));

    // The services are installed for the fixture's whole life (not in SetUp, which derived fixtures
    // replace) and removed after the controls are gone.
    LayoutFixture() { ZeGuiStyleServices::Set(&styleServices); }
    ~LayoutFixture() override
    {
        window.reset();
        ZeGuiStyleServices::Set(previousServices);
    }

    /// A window of its own for one case of a table; it owns the layouts made for it.
    std::unique_ptr<ZeControl> Holder() { return std::make_unique<ZeControl>(&root, ZeString("H")); }

    /// Sets the style's "DefLayoutSpace" and "DefGridLayoutSpace".
    void SetSpacing(int32_t layoutSpace, int32_t gridSpace)
    {
        styleServices.values[ze::detail::kDefLayoutSpace] = layoutSpace;
        styleServices.values[ze::detail::kDefGridLayoutSpace] = gridSpace;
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
