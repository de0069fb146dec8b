// Helpers of the graph and special-control tests: a painted picture compared with a stored one, and
// an open menu watched as its owner goes.
#pragma once

#include "core/ZeEvent.h"
#include "core/threads/ZeLock.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "gui/ZePopupDocumenter.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace graphstest
{
/// A lock that can never be taken: code that must take it fails as it would under contention.
class RefusingLock final : public ZeLock
{
public:
    bool Lock(bool, int32_t, bool) override { return false; }
    void Unlock(int32_t) override {}
};

/// Shows a window built on the scope's root headless: the built-in style, no saved state, its
/// native window, shown (so laid out) and painted once.
inline void ShowHeadless(controlstest::StyledScope& scope, ZeControl& window)
{
    window.style = scope.style.get();
    window.flags.autoSaveState = false;
    ZeTestShowWindow(scope.system, window);
    scope.system.Frame(&window);
}

/// Shows an owner's tool window as a user's (its state saved when hidden), runs deleteOwner and
/// expects the window's state file to have been written on the way.
template <class DeleteOwner>
void ExpectStateSavedWhenOwnerGoes(controlstest::StyledScope& scope, ZeControl& window, DeleteOwner deleteOwner)
{
    ShowHeadless(scope, window);
    window.flags.autoSaveState = true;
    ASSERT_TRUE(window.flags.visible);
    const std::string path = window.GetStateFilePath().ToUTF8();
    std::filesystem::remove(path);
    deleteOwner();
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

/// The first control of class T in the subtree (depth first) whose help text begins with prefix: a
/// control without an id is found by its help. Null when there is none.
template <class T> T* FindByHelp(ZeControl& control, const std::string& prefix)
{
    if (auto* found = dynamic_cast<T*>(&control); found != nullptr && control.help.ToUTF8().rfind(prefix, 0) == 0)
        return found;
    for (ZeControl* child : control.children)
        if (T* found = FindByHelp<T>(*child, prefix))
            return found;
    return nullptr;
}

/// The centre of a shown control in its window's coordinates (where a script clicks it).
inline ZePoint Centre(const ZeControl& control)
{
    const ZeSize size = control.GetShownSize();
    return ZePoint{control.windowPosition.x + size.width / 2, control.windowPosition.y + size.height / 2};
}

/// Writes the shot to the test output as name and expects it to equal tests/data/graphs/name pixel
/// for pixel; the first difference is reported with the path of the written picture.
inline void ExpectStoredPicture(ZeBitmap& shot, const std::string& name)
{
    const std::string actual = controlstest::OutputPath(name);
    shot.SavePNGFile(ZeString::FromUTF8(actual));
    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/graphs/" + name));
    ASSERT_EQ(expected.GetWidth(), shot.GetWidth());
    ASSERT_EQ(expected.GetHeight(), shot.GetHeight());
    int32_t differing = 0;
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
            if (shot.GetPixel(x, y) != expected.GetPixel(x, y) && differing++ == 0)
                ADD_FAILURE() << "first difference at " << x << "," << y << "; see " << actual;
    EXPECT_EQ(differing, 0);
}

/// For its life, documents pop-ups by recording their ids; Context() is a documentation run's
/// context that the recorder never reads.
struct PopupRecorder
{
    PopupRecorder()
        : previous(ZeSetPopupDocumenter(&Record))
    {
        Ids().clear();
    }
    ~PopupRecorder() { ZeSetPopupDocumenter(previous); }
    PopupRecorder(const PopupRecorder&) = delete;
    PopupRecorder& operator=(const PopupRecorder&) = delete;

    static std::vector<std::string>& Ids()
    {
        static std::vector<std::string> ids;
        return ids;
    }
    static void Record(ZeControl& popup, ZeDocumentationContext&) { Ids().push_back(popup.id.ToUTF8()); }
    ZeDocumentationContext* Context() noexcept { return reinterpret_cast<ZeDocumentationContext*>(m_storage); }

    ZePopupDocumenter previous;

private:
    alignas(std::max_align_t) unsigned char m_storage[256] = {};
};

/// Destroys the window that holds the owner while the owner's menu is open and expects the menu to
/// go once, while the owner is still whole (still of its own class, not only a base control coming
/// apart), so that the owner's own handlers on the menu may still use its members.
template <class Owner>
void ExpectMenuGoesWhileOwnerIsWhole(std::unique_ptr<ZeControl>& window, Owner* owner, ZeControl* menu)
{
    ASSERT_NE(menu, nullptr);
    struct Probe
    {
        ZeControl* owner = nullptr;
        int32_t destroyed = 0;
        bool ownerWhole = false;
    } probe{owner};
    ZeEventReceiver watcher;
    menu->DestroyEvent.AddHandler(&watcher,
                                  [p = &probe](ZeControlEventArgs&)
                                  {
                                      ++p->destroyed;
                                      p->ownerWhole = dynamic_cast<Owner*>(p->owner) != nullptr;
                                  });
    window.reset();
    EXPECT_EQ(probe.destroyed, 1);
    EXPECT_TRUE(probe.ownerWhole) << "the menu went after the owner's own destructor";
}
} // namespace graphstest
