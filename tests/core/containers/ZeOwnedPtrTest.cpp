// Tests of ZeOwnedPtr: release order, replacement, transfer and the before-release hook.
#include "core/containers/ZeOwnedPtr.h"

#include "core/ZeObject.h"

#include <concepts>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

using OwnedPtrLog = std::vector<std::string>;

// An object that, while being destroyed, looks back at the field that owned it.
struct Tracked : ZeObject
{
    // The owner stays null for objects made without a field to look back at; their entry is then
    // just "delete b", with no suffix.
    Tracked(OwnedPtrLog& log, std::string name, const ZeOwnedPtr<Tracked>* owner = nullptr)
        : log(log)
        , name(std::move(name))
        , owner(owner)
    {
    }
    ~Tracked() override
    {
        // The entry reads the owner during destruction, so the owning field must still exist at
        // that moment, even when the field's own destructor is what deletes this object.
        std::string entry = "delete " + name;
        if (owner != nullptr)
            entry += owner->Get() == nullptr ? " (field null)" : " (field set)";
        log.push_back(entry);
    }

    // The log is held by reference, so a test declares its log before the pointers that write to
    // it on their way out.
    OwnedPtrLog& log;
    std::string name;
    const ZeOwnedPtr<Tracked>* owner;
};

struct DerivedTracked : Tracked
{
    using Tracked::Tracked;
    // A derived destructor runs before its base's, so this entry precedes "delete a". A missing
    // entry would show that the deletion bypassed the virtual destructor.
    ~DerivedTracked() override { log.push_back("delete derived part of " + name); }
};

// Stand-ins for a family that must close before it is deleted; each entry notes whether the
// owning field still held the object at that moment.
struct TestControl : ZeObject
{
    explicit TestControl(OwnedPtrLog& log)
        : log(log)
    {
    }
    ~TestControl() override { log.push_back("delete" + FieldState()); }
    virtual void Close() noexcept { log.push_back("close" + FieldState()); }

    // Without an isHeld function the suffix is empty, which gives the bare "close" and "delete"
    // entries.
    std::string FieldState() const { return isHeld ? (isHeld() ? " (held)" : " (field null)") : ""; }

    OwnedPtrLog& log;
    std::function<bool()> isHeld;
};

struct TestButton : TestControl
{
    using TestControl::TestControl;
    void Close() noexcept override { log.push_back("close button" + FieldState()); }
};

} // namespace

// std::derived_from also holds for TestControl itself, so this one specialization serves the base
// and TestButton alike. It has to stand before the first ZeOwnedPtr of either type is used.
template <class T>
requires std::derived_from<T, TestControl>
struct ZeOwnedPtrTraits<T>
{
    // The call goes through a reference to a virtual function, so a button runs its own Close.
    static void BeforeRelease(T& control) noexcept { control.Close(); }
};

TEST(ZeOwnedPtrTest, DestructionClearsTheFieldBeforeDeleting)
{
    OwnedPtrLog log;
    {
        ZeOwnedPtr<Tracked> field;
        field.Reset(new Tracked(log, "a", &field));
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (OwnedPtrLog{"delete a (field null)"}));
}

TEST(ZeOwnedPtrTest, ReplacingDeletesTheOldObjectWhileTheFieldIsNull)
{
    OwnedPtrLog log;
    ZeOwnedPtr<Tracked> field;
    field.Reset(new Tracked(log, "old", &field));
    // The raw pointer is kept to compare identity after the field has taken the object over.
    Tracked* replacement = new Tracked(log, "new", &field);
    field.Reset(replacement);
    EXPECT_EQ(log, (OwnedPtrLog{"delete old (field null)"}));
    EXPECT_EQ(field.Get(), replacement);

    field = nullptr;
    EXPECT_FALSE(field);
    EXPECT_EQ(log.back(), "delete new (field null)");
}

TEST(ZeOwnedPtrTest, DetachGivesUpOwnershipWithoutDeleting)
{
    OwnedPtrLog log;
    Tracked* raw = nullptr;
    {
        ZeOwnedPtr<Tracked> field(new Tracked(log, "a"));
        raw = field.Detach();
        EXPECT_FALSE(field);
    }
    EXPECT_TRUE(log.empty());
    // After Detach the test owns the object; without this delete it would leak and the log would
    // stay empty.
    delete raw;
    EXPECT_EQ(log.size(), 1u);
}

TEST(ZeOwnedPtrTest, MovingTransfersOwnershipAndDeletesThroughTheVirtualDestructor)
{
    OwnedPtrLog log;
    {
        ZeOwnedPtr<DerivedTracked> derived(new DerivedTracked(log, "a"));
        ZeOwnedPtr<ZeObject> root(std::move(derived));
        EXPECT_FALSE(derived);
        ASSERT_TRUE(root);

        ZeOwnedPtr<ZeObject> other(new Tracked(log, "b"));
        other = std::move(root); // deletes b, takes a
        EXPECT_FALSE(root);
        EXPECT_EQ(log, (OwnedPtrLog{"delete b"}));
    }
    EXPECT_EQ(log, (OwnedPtrLog{"delete b", "delete derived part of a", "delete a"}));
}

TEST(ZeOwnedPtrTest, ControlsCloseWhileStillHeldThenAreDeletedWithTheFieldNull)
{
    OwnedPtrLog log;
    {
        ZeOwnedPtr<TestButton> field(new TestButton(log));
        // The lambda refers to the field that owns the object storing it. That holds because the
        // object is deleted while the field still exists.
        field->isHeld = [&field] { return field.Get() != nullptr; };
    }
    // The hook declared for the base family reaches the derived class and its override.
    EXPECT_EQ(log, (OwnedPtrLog{"close button (held)", "delete (field null)"}));

    log.clear();
    ZeOwnedPtr<TestControl> control(new TestControl(log));
    // The second control outlives the check below and logs its own end later, so just the first
    // one's two entries are expected.
    control.Reset(new TestControl(log));
    EXPECT_EQ(log, (OwnedPtrLog{"close", "delete"}));
}
