// Tests of the caption-button items of a control: the list, ownership, help, state and copies.
#include "gui/ZeCaptionButton.h"

#include "core/ZeException.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using guitest::HeadlessScope;

// The id doubles as the visible text. With a flag the switch state is read from and written to the
// caller's bool, which has to stay alive as long as the item uses it; without one the item keeps
// the state itself. The caller owns the result until it is added to a control.
ZeCaptionButton* Item(const char* id, bool* flag = nullptr)
{
    const ZeBoolBinding value = flag ? ZeBoolBinding::Outside(flag) : ZeBoolBinding::Own();
    return new ZeCaptionButton(ZeString::FromUTF8(id), ZeContentPtr(ZeString::FromUTF8(id), 24), false, value);
}

// Joins the ids in list order, so one string comparison checks both membership and order. The
// comma goes in front of an id once something has been written, giving "C,A,B,D" with no comma at
// either end.
std::string Ids(const ZeControl& control)
{
    std::string out;
    for (const ZeCaptionButton* b : control.captionButtons)
        out += (out.empty() ? "" : ",") + b->id.ToUTF8();
    return out;
}

// The window is built from scope.root, so scope must stay declared above it: members are
// constructed in this order and destroyed in reverse.
struct CaptionButtons : ::testing::Test
{
    HeadlessScope scope;
    ZeControl window{&scope.root, ZeString::Borrow("CaptionWin")};
};

TEST_F(CaptionButtons, AddInsertAndRemoveKeepOrderAndOwner)
{
    window.colorize = ZeColor::FromRGBA(10, 20, 30, 255);
    ZeCaptionButton* a = Item("A");
    ZeCaptionButton* b = Item("B");
    ZeCaptionButton* c = Item("C");
    ZeCaptionButton* d = Item("D");
    // Set before the item is added, because adding is the moment at which an item takes over the
    // control's colour.
    d->keepOwnColor = true;
    window.AddCaptionButton(a);
    window.AddCaptionButton(b);
    // The list is A,B here. Index -5 becomes 0 and gives C,A,B; index 99 then becomes 3, the
    // current count, and gives C,A,B,D.
    window.InsertCaptionButton(-5, c); // cut to the front
    window.InsertCaptionButton(99, d); // cut to the end
    EXPECT_EQ(Ids(window), "C,A,B,D");
    EXPECT_EQ(a->owner, &window);
    EXPECT_EQ(a->colorize, window.colorize);
    EXPECT_NE(d->colorize, window.colorize);

    // Removing only detaches: the item leaves the list, its owner is cleared and the object stays
    // valid. The caller owns it again, which is why the test deletes it below.
    window.RemoveCaptionButton(a);
    EXPECT_EQ(Ids(window), "C,B,D");
    EXPECT_EQ(a->owner, nullptr);
    // Removing an item that is not in the list is an error and changes nothing.
    EXPECT_THROW(window.RemoveCaptionButton(a), ZeException);
    EXPECT_EQ(Ids(window), "C,B,D");
    delete a;

    b->Remove();
    EXPECT_EQ(Ids(window), "C,D");
    window.DeleteCaptionButtons();
    EXPECT_TRUE(window.captionButtons.IsEmpty());
}

TEST_F(CaptionButtons, ColorizeReachesItemsThatDoNotKeepTheirOwn)
{
    ZeCaptionButton* a = Item("A");
    ZeCaptionButton* own = Item("Own");
    own->keepOwnColor = true;
    window.AddCaptionButton(a);
    window.AddCaptionButton(own);
    // Read after adding, so the later comparison tells whether ApplyColorize touched the item,
    // whatever colour it had by then.
    const ZeColor before = own->colorize;
    window.colorize = ZeColor::FromRGBA(200, 0, 0, 255);
    // Hands the new colour to items already in the list; without keepOwnColor an item follows its
    // control after it was added, too.
    window.ApplyColorize();
    EXPECT_EQ(a->colorize, window.colorize);
    EXPECT_EQ(own->colorize, before);
}

TEST_F(CaptionButtons, ItemsDieWithTheirControl)
{
    // Declared ahead of the control, since the probe's destructor writes through this pointer
    // during the delete below.
    bool flag = false;
    // Reports its own destruction through the bool. The control deletes it through a base pointer,
    // so this also depends on the base destructor being virtual, which the override below makes
    // the compiler check.
    struct Probe : ZeCaptionButton
    {
        Probe(bool* died)
            : ZeCaptionButton(ZeString::Borrow("P"), ZeContentPtr(), false, ZeBoolBinding::Own())
            , died(died)
        {
        }
        ~Probe() override { *died = true; }
        bool* died;
    };
    auto* child = new ZeControl(&window, ZeString::Borrow("child"));
    child->AddCaptionButton(new Probe(&flag));
    delete child;
    EXPECT_TRUE(flag);
}

// SetSwitched answers whether the state really changed. Asking for the state the item already has
// returns false and runs no event.
TEST_F(CaptionButtons, SwitchingRunsTheChangeEventOnce)
{
    bool shared = false;
    ZeCaptionButton* a = Item("A", &shared);
    window.AddCaptionButton(a);
    int changes = 0;
    // A run with code 1 adds 1 and a run with another code adds 100, so the final count of 1
    // proves both a single run and the right code. Two correct runs would give 2, one wrong code
    // 100.
    a->ChangeEvent.AddHandler(&window, [&changes](ZeControlEventArgs& args) { changes += args.code == 1 ? 1 : 100; });
    EXPECT_TRUE(a->SetSwitched(true));
    EXPECT_TRUE(shared);
    EXPECT_FALSE(a->SetSwitched(true));
    EXPECT_EQ(changes, 1);
}

// The flag starts false, so the target is disabled without a click. Later switches reach it
// directly from SetSwitched, with no layout pass in between.
TEST_F(CaptionButtons, EnableButtonEnablesItsTarget)
{
    auto* target = new ZeControl(&window, ZeString::Borrow("target"));
    bool on = false;
    ZeCaptionButton* enable = ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&on), target, false,
                                                                      ZeContentPtr(ZeString::Borrow("On"), 24));
    window.AddCaptionButton(enable);
    EXPECT_EQ(enable->id.ToUTF8(), "Enable");
    EXPECT_FALSE(target->flags.enabled); // applied at once
    enable->SetSwitched(true);
    EXPECT_TRUE(target->flags.enabled);
    enable->SetSwitched(false);
    EXPECT_FALSE(target->flags.enabled);
}

// A bound flag written behind the button's back (a preset load, the owner's own code) reaches the
// target at the next layout pass, on a window and on a panel inside it.
TEST_F(CaptionButtons, TheLayoutPassAppliesAnEnableFlagChangedElsewhere)
{
    auto* panel = new ZeControl(&window, ZeString::Borrow("panel"));
    // The second turn puts the button on the nested panel but still lays out the window, which
    // shows that the pass also reaches the items of controls further down.
    for (ZeControl* owner : {&window, panel})
    {
        SCOPED_TRACE(owner->id.ToUTF8());
        auto* target = new ZeControl(panel, ZeString::Borrow("target"));
        // Lives for one turn of the loop only, while the button holds its address. The button must
        // therefore be deleted before the turn ends, as the last statement does.
        bool on = true;
        owner->AddCaptionButton(ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&on), target, false,
                                                                        ZeContentPtr(ZeString::Borrow("On"), 24)));
        // Confirms the starting point; if the target were already disabled, the next check would
        // pass without the layout pass doing anything.
        ASSERT_TRUE(target->flags.enabled);
        // Written straight to the variable, so SetSwitched does not run and the button learns of
        // the change only when the layout pass reads the flag.
        on = false;
        window.LayoutWindow();
        EXPECT_FALSE(target->flags.enabled);
        on = true;
        window.LayoutWindow();
        EXPECT_TRUE(target->flags.enabled);
        owner->DeleteCaptionButtons();
    }
}

// The fourth argument picks the order: with 0 the first content is the unswitched one, with 1 the
// two trade places. Pointers are compared, so the item has to share the given contents and not
// duplicate them.
TEST_F(CaptionButtons, ATwoStateItemTakesItsContentsInTheOrderWhichSays)
{
    bool flag = false;
    const ZeContentPtr one(ZeString::Borrow("One"), 24);
    const ZeContentPtr two(ZeString::Borrow("Two"), 24);
    std::unique_ptr<ZeCaptionButton> plain(
        ZeCaptionButton::ZeCaptionButton_TwoState(ZeString::Borrow("T"), &flag, 0, one, two));
    EXPECT_TRUE(plain->twoState);
    EXPECT_EQ(plain->id.ToUTF8(), "T");
    EXPECT_EQ(plain->unswitchedContent.Get(), one.Get());
    EXPECT_EQ(plain->switchedContent.Get(), two.Get());
    EXPECT_EQ(plain->value.flag, &flag) << "bound to the target";
    std::unique_ptr<ZeCaptionButton> swapped(
        ZeCaptionButton::ZeCaptionButton_TwoState(ZeString::Borrow("T"), nullptr, 1, one, two));
    EXPECT_EQ(swapped->unswitchedContent.Get(), two.Get());
    EXPECT_EQ(swapped->switchedContent.Get(), one.Get());
    // With own storage the flag pointer aims at the bool inside this very item. A binding that was
    // copied without moving the pointer along would still aim at the source object and fail here.
    EXPECT_EQ(swapped->value.flag, &swapped->value.value) << "no target: its own storage";
    std::unique_ptr<ZeCaptionButton> copy(ZeCaptionButton::ZeCaptionButton_Copy(*plain));
    EXPECT_TRUE(copy->twoState);
}

TEST_F(CaptionButtons, CopySharesContentsAndBorrowsSlots)
{
    ZeCaptionButton* a = Item("A");
    a->help = ZeString::Borrow("help");
    a->position = 7;
    a->gap = true;
    // The original owns this object. A copy that also claimed it would release it a second time,
    // so the copy's slot must hold the same pointer marked as not owned.
    a->slots.Insert(ZeMakeTag("TEST"), ZeSlotValue::Object(new ZeObject(), ZeSlotOwnership::Owned));
    a->ClickEvent.AddHandler(&window, [](ZeControlEventArgs&) {});
    std::unique_ptr<ZeCaptionButton> copy(ZeCaptionButton::ZeCaptionButton_Copy(*a));
    EXPECT_EQ(copy->content.Get(), a->content.Get());
    EXPECT_EQ(copy->help.ToUTF8(), "help");
    EXPECT_EQ(copy->position, 7);
    EXPECT_TRUE(copy->gap);
    // Handlers stay behind: a copy carries contents and settings, but a click on it does not run
    // what was attached to the original.
    EXPECT_EQ(copy->ClickEvent.GetHandlerCount(), 0);
    const int slot = copy->slots.Find(ZeMakeTag("TEST"));
    // Stops the test on a negative index, which means the tag was not found and must not reach
    // GetValue.
    ASSERT_GE(slot, 0);
    EXPECT_FALSE(copy->slots.GetValue(slot).IsOwned());
    EXPECT_EQ(copy->slots.GetValue(slot).GetObject(), a->slots.GetValue(a->slots.Find(ZeMakeTag("TEST"))).GetObject());
    // The copy outlives the original here, so its destructor runs while its slot still names the
    // original's object.
    delete a;
}

// The two flags act at different places. A hidden item is left out of both answers, while
// countsHelp only affects HasHelp: with it off the text still appears on the page, as the third
// row shows.
TEST_F(CaptionButtons, ItemHelpCountsForTheControlAndItsPage)
{
    struct Case
    {
        const char* name;
        bool shown;
        bool counts;
        const char* help;
        bool hasHelp;
        const char* page;
    } const cases[] = {
        {"shown with help", true, true, "Pins the view.", true, "<p><s/><left>Pins the view."},
        {"hidden", false, true, "Pins the view.", false, ""},
        {"help not counted", true, false, "Pins the view.", false, "<p><s/><left>Pins the view."},
        {"no help", true, true, "", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeControl panel(&window, ZeString::Borrow("panel"));
        ZeCaptionButton* item = Item("Pin");
        item->shown = c.shown;
        item->countsHelp = c.counts;
        item->help = ZeString::FromUTF8(c.help);
        panel.AddCaptionButton(item);
        EXPECT_EQ(panel.HasHelp(true), c.hasHelp);
        EXPECT_EQ(CollectSubControlHelp(&panel).ToUTF8(), c.page);
    }
}

TEST_F(CaptionButtons, SwitchStatesAreSavedAndLoadedByName)
{
    bool pinned = true;
    bool locked = false;
    ZeCaptionButton* pin = Item("Pin", &pinned);
    ZeCaptionButton* lock = Item("Lock", &locked);
    ZeCaptionButton* plain = Item("Plain");
    // Saving is chosen per item. Plain leaves the flag off and must therefore leave no attribute
    // behind.
    pin->savesState = lock->savesState = true;
    window.AddCaptionButton(pin);
    window.AddCaptionButton(lock);
    window.AddCaptionButton(plain);
    // Keeps the window's position and size out of the saved state, so the test deals with the
    // items alone.
    window.flags.saveWindowPos = window.flags.saveWindowSize = false;

    ZeXMLElement saved;
    window.SaveState(saved);
    // The item's id is the attribute name and the state is written as "1" or "0". A switched-off
    // item is written as well, so loading can tell off from absent.
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("Pin"), ZeString()).ToUTF8(), "1");
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("Lock"), ZeString()).ToUTF8(), "0");
    EXPECT_FALSE(saved.HasAttribute(ZeHashedString("Plain")));

    int changes = 0;
    lock->ChangeEvent.AddHandler(&window, [&changes](ZeControlEventArgs&) { ++changes; });
    ZeXMLElement state;
    state.SetAttribute("Lock", ZeVariant(ZeString::Borrow("257"))); // the low byte counts: 1
    window.LoadState(state);
    // Loading writes through the binding into the outside bool and marks the item as changed, so
    // code that needs to react looks at that mark instead of waiting for an event.
    EXPECT_TRUE(locked);
    EXPECT_TRUE(lock->changed);
    EXPECT_TRUE(pinned); // absent: kept
    EXPECT_FALSE(pin->changed);
    EXPECT_EQ(changes, 0); // loading runs no event

    // Without sub-control state nothing of the items is written.
    window.flags.saveSubControlState = false;
    ZeXMLElement none;
    window.SaveState(none);
    EXPECT_FALSE(none.HasAttribute(ZeHashedString("Pin")));
}
} // namespace
