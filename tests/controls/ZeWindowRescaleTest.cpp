// Tests of a styled window taken to a display of another scale: it paints and measures with the
// style's copy for the new scale, its controls grow with it, and it comes back to its first size
// at the first scale.
#include "ZeControlsTestSupport.h"
#include "ZeStyleModuleScope.h"
#include "core/settings/ZeGlobalSettings.h"
#include "graphics/ZeBitmap.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{
using stylescopetest::ModuleScope;

struct HdpiOn
{
    bool saved = ZeGetGlobalSettings().hdpi;
    HdpiOn() { ZeGetGlobalSettings().hdpi = true; }
    ~HdpiOn() { ZeGetGlobalSettings().hdpi = saved; }
};

ZeControl* FindById(ZeControl* control, const char* id)
{
    if (control->id == ZeString::FromUTF8(id))
        return control;
    for (ZeControl* child : control->children)
        if (ZeControl* found = FindById(child, id))
            return found;
    return nullptr;
}

TEST(ZeWindowRescale, AWindowOnADisplayOfTwiceTheScalePaintsTwiceAsLarge)
{
    HdpiOn hdpi;
    ModuleScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement layout;
    controlstest::Parse(
        layout, "<window caption=\"Rescaled\" captiontype=\"normal\" minclientsizex=\"200\"><top>"
                "<panel id=\"p\" caption=\"Panel\" captiontype=\"small\" layoutborderx=\"6\" layoutbordery=\"6\">"
                "<vertical><static text=\"A static text\"/></vertical></panel>"
                "<container><horizontal><button id=\"a\" text=\"Button\"/>"
                "<button id=\"b\" text=\"Switched\" switchable=\"1\" switched=\"1\"/></horizontal></container>"
                "</top></window>");
    window->LoadProperties(layout);
    scope.system->CreateNativeWindow(window.get());
    window->ShowWindow();
    // A rescale takes the focus away; the first picture is painted without it too.
    window->ClearFocusAndHover();
    window->Invalidate();
    scope.system->Frame(window.get());
    ZeControl* button = FindById(window.get(), "a");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(window->GetScaledStyle(), scope.Style());
    const ZeSize windowBefore = window->GetShownSize();
    const ZeSize buttonBefore = button->GetShownSize();
    ZeBitmap before = *scope.system->GetBackBuffer(window.get());
    before.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("rescale-before.png")));

    scope.system->displayScale = 2.0;
    scope.system->UpdateWindowScale(window.get(), false);
    scope.system->Frame(window.get());
    auto* scaled = dynamic_cast<ZeVellumar*>(window->GetScaledStyle());
    ASSERT_NE(scaled, nullptr);
    EXPECT_NE(scaled, scope.Style());
    EXPECT_EQ(scaled->GetScale(), 2.0);
    EXPECT_EQ(button->GetScaledStyle(), scaled);
    // Lengths of the style are doubled and rounded one by one: the sizes are within a few pixels
    // of twice the first ones.
    const ZeSize buttonAfter = button->GetShownSize();
    const ZeSize windowAfter = window->GetShownSize();
    for (const auto& [after, first] : {std::pair{buttonAfter, buttonBefore}, std::pair{windowAfter, windowBefore}})
    {
        EXPECT_GE(after.width, first.width * 17 / 10);
        EXPECT_LE(after.width, first.width * 22 / 10);
        EXPECT_GE(after.height, first.height * 17 / 10);
        EXPECT_LE(after.height, first.height * 22 / 10);
    }
    ZeBitmap* after = scope.system->GetBackBuffer(window.get());
    EXPECT_EQ(after->GetWidth(), windowAfter.width);
    EXPECT_EQ(after->GetHeight(), windowAfter.height);
    after->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("rescale-after.png")));

    // Back on a display of the first scale, the window is what it was.
    scope.system->displayScale = 1.0;
    scope.system->UpdateWindowScale(window.get(), false);
    scope.system->Frame(window.get());
    EXPECT_EQ(window->GetScaledStyle(), scope.Style());
    EXPECT_EQ(button->GetShownSize(), buttonBefore);
    EXPECT_EQ(window->GetShownSize(), windowBefore);
    ZeBitmap* back = scope.system->GetBackBuffer(window.get());
    back->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("rescale-back.png")));
    ASSERT_EQ(back->GetWidth(), before.GetWidth());
    ASSERT_EQ(back->GetHeight(), before.GetHeight());
    int32_t differing = 0;
    for (int32_t y = 0; y < before.GetHeight(); ++y)
        for (int32_t x = 0; x < before.GetWidth(); ++x)
            differing += back->GetPixel(x, y).ToUInt32() != before.GetPixel(x, y).ToUInt32();
    EXPECT_EQ(differing, 0);
}
} // namespace
