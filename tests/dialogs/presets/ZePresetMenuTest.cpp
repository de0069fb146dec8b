// Tests of the preset menu (the first 100 top-level presets, its fixed items and their choices, a
// vanished preset shown in the error box), the preset window toggle, and the clipboard and file
// transfer of one preset.
#include "dialogs/presets/ZePresetMenu.h"

#include "controls/edit/ZeEdit.h"
#include "controls/menus/ZeMenu.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZePresetBrowser.h"
#include "drawing/ZeSTMLDocument.h"
#include "graphics/ZeBitmap.h"
#include "gui/windowing/ZeClipboard.h"
#include "platform/ZeWindowMessages.h"
#include "presets/ZePresetPictureSource.h"
#include "tests/dialogs/ZePresetDialogsTestSupport.h"

#include <sys/stat.h>

namespace
{
using namespace presettest;

// Looks the menu up in the owner slot of the window after showing it, because the call that opens
// it serves here only as a success check. A failed show is recorded without ending the test, and
// the result is null when the slot holds no ZeMenu, so tests that inspect the menu assert on the
// pointer first.
ZeMenu* OpenMenu(Scope& s, bool withEdit)
{
    EXPECT_TRUE(ZePresetMenu::ShowPresetMenu(*s.manager, s.window.get(), withEdit));
    return dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(s.window.get()));
}

// Picks an item without mouse or keyboard input by posting ChosenEvent with the item's value as
// its code. The value is what GetValue returns, not a caption or a position: 0 to 99 for presets,
// 100000 and up for the fixed items.
void Choose(ZeMenu& menu, int64_t value)
{
    ZeControlEventArgs args;
    args.code = value;
    args.control = &menu;
    menu.ChosenEvent.Post(args);
    // The choice runs first; what it posts (the edit request) runs on the next turn.
    ZeGlobalEventQueue().Run();
    // With a single turn the edit request would still be waiting in the queue, and the edit
    // counter in the choices test would stay at 0.
    ZeGlobalEventQueue().Run();
}
} // namespace

TEST(ZePresetMenuTest, TheMenuListsTheFirstHundredTopLevelPresetsThenItsOwnItems)
{
    Scope s;
    // The folder stands first, so counting it or the preset inside it would shift the list and
    // item 0 would no longer be P0.
    std::string content = "<Directory Name=\"Folder\">" + Preset("Inside", "i") + "</Directory>";
    // 150 presets exceed the limit of 100, so P100 to P149 must be left out of both the menu and
    // the collected names.
    for (int i = 0; i < 150; ++i)
        content += Preset("P" + std::to_string(i), std::to_string(i));
    s.Attach(content);
    s.window->ShowWindow();
    // Both passes use the same manager and window, so the second lookup must find the new menu:
    // 103 items, not the 102 of the first.
    for (bool withEdit : {false, true})
    {
        ZeMenu* menu = OpenMenu(s, withEdit);
        ASSERT_NE(menu, nullptr);
        // 100 presets plus Add and Presets make 102 items; the edit item makes 103.
        ASSERT_EQ(menu->GetCount(), withEdit ? 103 : 102);
        EXPECT_EQ(menu->GetMenuItem(0)->GetValue(), 0);
        EXPECT_EQ(menu->GetMenuItem(99)->GetValue(), 99);
        // The fixed items follow the presets by position, but their values start at 100000, well
        // apart from the preset indices, so a single number tells a command from a preset.
        EXPECT_EQ(menu->GetMenuItem(100)->GetValue(), 100000);
        EXPECT_EQ(menu->GetMenuItem(101)->GetValue(), 100001);
        if (withEdit)
        {
            EXPECT_EQ(menu->GetMenuItem(102)->GetValue(), 100002);
        }
        // The manager's own items carry their help text beside the caption.
        const struct
        {
            int32_t index;
            const char* caption;
            const char* help;
        } own[] = {{100, "Add", "Creates a new preset using current settings."},
                   {101, "Presets", "Displays a full presets window."},
                   {102, "Edit", "Displays an editor for current settings."}};
        for (const auto& item : own)
        {
            // In the pass without editing the menu ends at index 101, so the row for Edit is
            // skipped instead of reading past the last item.
            if (item.index >= menu->GetCount())
                continue;
            SCOPED_TRACE(item.caption);
            const ZeContent* shown = menu->GetMenuItem(item.index)->GetContent().Get();
            // Fatal on purpose of the next line, which dereferences the document. The caption and
            // its help text are both searched in the dump of that one document.
            ASSERT_TRUE(shown && shown->GetSTML());
            const std::string text = shown->GetSTML()->DumpTree();
            EXPECT_NE(text.find(item.caption), std::string::npos) << text;
            EXPECT_NE(text.find(item.help), std::string::npos) << text;
        }
    }
    ZeArray<ZeString> names;
    // The limit is passed in here, and the result must agree with the menu: the folder is skipped
    // and the last name is P99.
    s.manager->CollectPresetNames(s.window.get(), names, 100);
    ASSERT_EQ(names.Count(), 100);
    EXPECT_EQ(U(names[0]), "P0");
    EXPECT_EQ(U(names[99]), "P99");
}

TEST(ZePresetMenuTest, ChoicesLoadAPresetOpenTheWindowOrAskForEditing)
{
    Scope s;
    s.Attach(Preset("A", "a") + Preset("B", "b"));
    s.window->ShowWindow();
    int edits = 0;
    s.manager->OnEditRequest.AddHandler(s.manager.get(), [&edits](ZePresetEventArgs&) { ++edits; });

    // Value 1 is the second preset. The owner records the content it was given, so the expected
    // entry is "b" and not the name "B".
    Choose(*OpenMenu(s, true), 1);
    EXPECT_EQ(s.owner.loaded, (std::vector<std::string>{"b"}));
    EXPECT_TRUE(s.manager->GetCurrentPreset().name.IsEmpty()) << "a menu choice leaves the current preset";

    // Each choice opens its own menu, and 100002 exists only when the menu is opened with editing
    // allowed.
    Choose(*OpenMenu(s, true), 100002);
    EXPECT_EQ(edits, 1);

    Choose(*OpenMenu(s, true), 100001);
    ASSERT_NE(s.manager->GetPresetWindow(), nullptr);
    // The same call opens the window when there is none and closes it when there is one. The
    // window closed here was opened by the menu choice, so both routes must share the window the
    // manager keeps.
    ZePresetMenu::ShowPresetWindow(*s.manager, s.window.get(), false);
    EXPECT_EQ(s.manager->GetPresetWindow(), nullptr) << "a second call closes the window";
    EXPECT_TRUE(s.Boxes().empty());
}

TEST(ZePresetMenuTest, TheRegisteredPresetWindowIsTheBrowserWithItsActions)
{
    Scope s;
    s.Attach(Preset("A", "a"));
    s.window->ShowWindow();
    // Registration comes before the window is shown, since the test expects the manager to create
    // a ZePresetBrowser. The hooks are read through the class and not through this window.
    ZeRegisterPresetWindows();
    ZePresetMenu::ShowPresetWindow(*s.manager, s.window.get(), false);
    auto* browser = dynamic_cast<ZePresetBrowser*>(s.manager->GetPresetWindow());
    ASSERT_NE(browser, nullptr);
    EXPECT_NE(ZePresetBrowser::GetHooks().backup, nullptr);
    EXPECT_NE(ZePresetBrowser::GetHooks().restore, nullptr);
    EXPECT_NE(ZePresetBrowser::GetHooks().exchange, nullptr);
    ZePresetMenu::ShowPresetWindow(*s.manager, s.window.get(), false);
    EXPECT_EQ(s.manager->GetPresetWindow(), nullptr);
    EXPECT_TRUE(s.Boxes().empty());
}

TEST(ZePresetMenuTest, AVanishedPresetIsShownInTheErrorBoxAndNeverEscapes)
{
    Scope s;
    s.Attach(Preset("A", "a") + Preset("B", "b"));
    s.window->ShowWindow();
    // The menu is built while both presets exist, so its value 1 still refers to B after B is
    // removed.
    ZeMenu* menu = OpenMenu(s, false);
    ASSERT_NE(menu, nullptr);
    // The file shrinks behind the menu's back.
    s.manager->GetTree().RemoveSubItem(s.manager->GetTree().GetLastSubItem());
    // The handler is called directly and not through the event queue, so an exception would reach
    // EXPECT_NO_THROW. With B gone only index 0 is valid, and code 1 must end in the error box.
    ZeControlEventArgs args;
    args.code = 1;
    EXPECT_NO_THROW(ZePresetMenu::OnPresetMenuSelect(*s.manager, args));
    EXPECT_EQ(s.Boxes(), (std::vector<std::string>{"Preset hasn't been found."}));
    EXPECT_TRUE(s.owner.loaded.empty());
}

TEST(ZePresetMenuTest, AnUnattachedManagerShowsNoMenuAndTransfersNothing)
{
    // Attach is left out, so each entry point has to report false by itself. No selector hook is
    // set either, so the two file calls must return before a modal window would wait for input.
    Scope s;
    EXPECT_FALSE(ZePresetMenu::ShowPresetMenu(*s.manager, s.window.get(), false));
    EXPECT_FALSE(ZePresetMenu::ClipboardCopy(*s.manager, s.window.get()));
    EXPECT_FALSE(ZePresetMenu::ClipboardPaste(*s.manager, s.window.get()));
    EXPECT_FALSE(ZePresetMenu::FileSave(*s.manager, s.window.get()));
    EXPECT_FALSE(ZePresetMenu::FileLoad(*s.manager, s.window.get()));
}

TEST(ZePresetMenuTest, TheClipboardCarriesCompactTextOrWithAltPlainXML)
{
    Scope s;
    s.Attach(Preset("A", "a"));
    s.window->ShowWindow();
    // Differs from the stored content "a", so loading "copied" later proves that the text came
    // from the clipboard and not from the preset list.
    s.owner.value = "copied";
    ASSERT_TRUE(ZePresetMenu::ClipboardCopy(*s.manager, s.window.get()));
    EXPECT_EQ(U(ZeClipboard::GetText()).substr(0, 1), "$");
    // The modifier state is read when the copy is made, so the same call now writes the other
    // format.
    s.styled.system.modifiers = kModifierAlt;
    ASSERT_TRUE(ZePresetMenu::ClipboardCopy(*s.manager, s.window.get()));
    EXPECT_EQ(U(ZeClipboard::GetText()).substr(0, 5), "<?xml");
    // The clipboard still holds the XML text of the second copy. Pasting it with Alt released
    // shows that the format is recognised from the text and not from the key.
    s.styled.system.modifiers = 0;
    int loadedEvents = 0;
    s.manager->OnPresetLoaded.AddHandler(s.manager.get(), [&loadedEvents](ZePresetEventArgs&) { ++loadedEvents; });
    EXPECT_TRUE(ZePresetMenu::ClipboardPaste(*s.manager, s.window.get()));
    EXPECT_EQ(s.owner.loaded, (std::vector<std::string>{"copied"}));
    EXPECT_EQ(loadedEvents, 1);
    // Text that is no preset: the owner refuses it and nothing else happens.
    ZeClipboard::SetText(Z("just words"));
    EXPECT_FALSE(ZePresetMenu::ClipboardPaste(*s.manager, s.window.get()));
    EXPECT_EQ(loadedEvents, 1);
    // A refused paste stays silent: it returns false with no event and no box, whereas a bad file
    // is reported in a box.
    EXPECT_TRUE(s.Boxes().empty());
}

TEST(ZePresetMenuTest, FilesAreSavedUnderTheTypedNameAndBadFilesAreReported)
{
    Scope s;
    s.Attach(Preset("A", "a"));
    s.window->ShowWindow();
    const std::string folder = s.styled.home.Path() + "/transfer";
    std::filesystem::create_directories(folder);
    s.owner.value = "saved";
    // The selector is modal and would hold FileSave until it closes, so the hook fills it in and
    // confirms it from inside the call.
    ZeGetFileSelectorWindowHooks().windowShown = [&folder](ZeFileSelectorWindow* w)
    {
        EXPECT_EQ(U(w->id), "File_TestIO");
        // The path supplies the folder; its last part "x" is replaced by the typed name. "Bright"
        // ends up as Bright.xml, so the extension is added on the way.
        w->SetFullFilePath(Z(folder + "/x"), true);
        w->fileNameEdit->SetText(Z("Bright"));
        w->OnOkClicked();
    };
    ASSERT_TRUE(ZePresetMenu::FileSave(*s.manager, s.window.get()));
    const std::string saved = Scope::ReadFile(folder + "/Bright.xml");
    EXPECT_NE(saved.find("saved"), std::string::npos) << saved;
    // No Alt is needed for plain XML here, unlike on the clipboard.
    EXPECT_EQ(saved.substr(0, 5), "<?xml");

    // The file exists and can be read, so the failure comes from its content.
    Scope::WriteFile(folder + "/broken.xml", "this is no tree");
    ZeGetFileSelectorWindowHooks().windowShown = [&folder](ZeFileSelectorWindow* w)
    {
        w->SelectFileInRoot(Z(folder + "/broken.xml"), false);
        w->OnOkClicked();
    };
    EXPECT_FALSE(ZePresetMenu::FileLoad(*s.manager, s.window.get()));
    EXPECT_EQ(s.Boxes(), (std::vector<std::string>{"Error loading file \"" + folder + "/broken.xml\"."}));

    ZeGetFileSelectorWindowHooks().windowShown = [&folder](ZeFileSelectorWindow* w)
    {
        w->SelectFileInRoot(Z(folder + "/Bright.xml"), false);
        w->OnOkClicked();
    };
    EXPECT_TRUE(ZePresetMenu::FileLoad(*s.manager, s.window.get()));
    // Exactly one entry: the broken file handed nothing to the owner.
    EXPECT_EQ(s.owner.loaded, (std::vector<std::string>{"saved"}));

    // Ending the modal window with 2 instead of confirming it counts as no file chosen, so
    // FileSave returns false.
    ZeGetFileSelectorWindowHooks().windowShown = [](ZeFileSelectorWindow* w) { w->EndModal(2); };
    EXPECT_FALSE(ZePresetMenu::FileSave(*s.manager, s.window.get()));
    // The hook lives outside the Scope, so one left in place would also drive selectors opened by
    // later tests.
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
}

TEST(ZePresetMenuTest, AChosenFileThatIsNoRegularFileIsReportedAtOnce)
{
    Scope s;
    s.Attach(Preset("A", "a"));
    s.window->ShowWindow();
    const std::string folder = s.styled.home.Path() + "/transfer";
    std::filesystem::create_directories(folder);
    // Opening a named pipe for reading waits for a writer that never comes.
    const std::string pipe = folder + "/pipe.xml";
    // Fatal on failure, because a missing file could produce the same error box and the test would
    // prove nothing about pipes.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ZeGetFileSelectorWindowHooks().windowShown = [&pipe](ZeFileSelectorWindow* w)
    {
        w->SelectFileInRoot(Z(pipe), false);
        w->OnOkClicked();
    };
    // A blocking open would hang here instead of failing, so returning at all is part of what is
    // tested.
    EXPECT_FALSE(ZePresetMenu::FileLoad(*s.manager, s.window.get()));
    // The lambda refers to the local path and must not outlive this test.
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    EXPECT_EQ(s.Boxes(), (std::vector<std::string>{"Error loading file \"" + pipe + "\"."}));
    EXPECT_TRUE(s.owner.loaded.empty());
}

namespace
{
/// An owner whose presets are shown as pictures: a 6 x 3 one for each preset but "Plain".
class PicturedOwner : public presettest::Owner, public ZePresetPictureSource
{
public:
    bool HasContentPreview() const override { return true; }
    bool PictureReplacesName() const override { return true; }
    // Each call hands out a new bitmap and keeps no pointer to it, so releasing it falls to the
    // caller. Null means that the preset has no picture and is listed by name.
    ZeImage* CreatePresetPicture(ZeXMLElement& preset, ZeControl*) override
    {
        if (preset.GetAttributeString("name", ZeString()) == ZeString("Plain"))
            return nullptr;
        return new ZeBitmap(6, 3);
    }
};
} // namespace

TEST(ZePresetMenuTest, PresetsThatArePicturesAreListedAsTheirPictures)
{
    Scope s;
    s.Attach(Preset("Warm", "w") + Preset("Plain", "p"));
    PicturedOwner pictured;
    // The owner is swapped before the menu is opened, because the menu gets its pictures from the
    // owner the manager holds at that time.
    s.manager->Setup(&pictured, presettest::Z("Test"), s.window.get(), ZeString());
    s.window->ShowWindow();
    ZeMenu* menu = OpenMenu(s, false);
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->GetCount(), 2);
    const ZeContent* first = menu->GetMenuItem(0)->GetContent().Get();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->flags & ZeContent::kHasPicture, 0) << "the picture in the name's place";
    EXPECT_TRUE(first->text.IsEmpty());
    EXPECT_EQ(first->borderX, 1);
    EXPECT_EQ(first->borderY, 1);
    // A picture takes the place of the name only; the item keeps its index as value, so choosing
    // works as for named presets.
    EXPECT_EQ(menu->GetMenuItem(0)->GetValue(), 0);
    // A preset without a picture keeps its name; choosing either loads it.
    const ZeContent* second = menu->GetMenuItem(1)->GetContent().Get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->flags & ZeContent::kHasPicture, 0);
    EXPECT_EQ(menu->GetMenuItem(1)->GetValue(), 1);
    Choose(*menu, 0);
    ASSERT_EQ(pictured.loaded.size(), 1u);
    EXPECT_EQ(pictured.loaded[0], "w");
    // The pictured owner is declared after the scope and destroyed before it, so the manager is
    // given back the scope's owner first and keeps no dangling pointer.
    s.manager->Setup(&s.owner, presettest::Z("Test"), s.window.get(), ZeString());
}
