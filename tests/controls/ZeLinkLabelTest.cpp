// Tests of the link label: its colour, the hand cursor only with a link, and what a click opens.
#include "controls/ZeLinkLabel.h"

#include "controls/ZeImageStatic.h"
#include "drawing/ZeContent.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

// The hooks below capture nothing, so they need a place outside the test to record the address in
// UTF-8 and the mail flag of each opening. Both tests share this list, so each clears it before it
// counts.
std::vector<std::pair<std::string, bool>> g_linkLabelOpened;

TEST(ZeLinkLabel, AClickOpensWebAndMailAddressesAndAnEmptyLinkNothing)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    // The hook is a static shared by the whole test program; the old one is kept so that the last
    // line can put it back.
    auto previous = ZeImageLink::s_openHook;
    ZeImageLink::s_openHook = [](const ZeString& address, bool mail)
    { g_linkLabelOpened.emplace_back(address.ToUTF8(), mail); };
    g_linkLabelOpened.clear();
    struct Case
    {
        const char* text;
        int32_t cursor;
        bool opens, mail;
    };
    const Case cases[] = {
        {"https://example.org", 4, true, false}, {"someone@example.org", 4, true, true}, {"", 0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        g_linkLabelOpened.clear();
        auto* label = new ZeLinkLabel(window.get(), ZeString("link"), ZeString::FromUTF8(c.text));
        EXPECT_EQ(label->GetContentHandle()->Get()->textColorIndex, 2);
        EXPECT_FALSE(label->flags.tabStop);
        // Both sides are compared as booleans, so the 0 of the empty link stands for "not 4" and
        // does not demand a hit-test code of 0.
        EXPECT_EQ(label->GetHitTestCode(ZePoint{0, 0}, nullptr) == 4, c.cursor == 4);
        ZeControlMessage m = controlstest::Message(ZeControlMessage::LeftDown);
        // The press counts as handled even with an empty link, where nothing opens.
        EXPECT_EQ(label->OnMessage(m), 1);
        // This has to stop the test on a mismatch, because the checks below read element 0.
        ASSERT_EQ(g_linkLabelOpened.size(), c.opens ? 1u : 0u);
        if (c.opens)
        {
            EXPECT_EQ(g_linkLabelOpened[0].first, c.text);
            EXPECT_EQ(g_linkLabelOpened[0].second, c.mail);
        }
        // Without this the opening from the press would still be in the list and OnClick would
        // seem to open twice.
        g_linkLabelOpened.clear();
        label->OnClick();
        EXPECT_EQ(g_linkLabelOpened.size(), c.opens ? 1u : 0u) << "OnClick opens the same way as the click";
    }
    ZeImageLink::s_openHook = previous;
}

TEST(ZeLinkLabel, SetAddressReplacesLinkAndCaptionAndKeepsTheLinkColour)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto previous = ZeImageLink::s_openHook;
    ZeImageLink::s_openHook = [](const ZeString& address, bool mail)
    { g_linkLabelOpened.emplace_back(address.ToUTF8(), mail); };
    g_linkLabelOpened.clear();
    // Starting with an empty link makes the later code 4 an effect of SetAddress alone.
    auto* label = new ZeLinkLabel(window.get(), ZeString("link"), ZeString());
    EXPECT_NE(label->GetHitTestCode(ZePoint{0, 0}, nullptr), 4);
    label->SetAddress(ZeString("someone@example.org"));
    EXPECT_EQ(label->link.ToUTF8(), "someone@example.org");
    EXPECT_EQ(label->GetContentHandle()->Get()->text.ToUTF8(), "someone@example.org");
    EXPECT_EQ(label->GetContentHandle()->Get()->textColorIndex, 2);
    EXPECT_EQ(label->GetHitTestCode(ZePoint{0, 0}, nullptr), 4);
    ZeControlMessage m = controlstest::Message(ZeControlMessage::LeftDown);
    label->OnMessage(m);
    ASSERT_EQ(g_linkLabelOpened.size(), 1u);
    EXPECT_EQ(g_linkLabelOpened[0].first, "someone@example.org");
    // SetAddress is given no mail flag; the address itself decides it.
    EXPECT_TRUE(g_linkLabelOpened[0].second);
    ZeImageLink::s_openHook = previous;
}
} // namespace
