// The file parameter's controls and the path panel with its favourite folders menu.
#include "plugin/editors/panel/ZePathPanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/edit/ZeEdit.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeEvent.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "dialogs/files/ZeFileListBox.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/kinds/ZeFileParameter.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

ZeString Z(const std::string& text)
{
    return ZeString::FromUTF8(text);
}

// A file that cannot be opened reads as an empty string, so a search that expects to find nothing
// also succeeds when there is no file.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The menu's rows as values, and the texts the panel gave them.
std::vector<int64_t> PathPanelValues(const ZeMenu& menu)
{
    std::vector<int64_t> values;
    for (int32_t i = 0; i < menu.GetCount(); ++i)
        values.push_back(menu.GetMenuItem(i)->GetValue());
    return values;
}

// Reads the panel's own item list, not the menu's rows. The separator has no entry here, so a menu
// of three rows can go with two texts.
std::vector<std::string> Texts(const ZePathPanel& panel)
{
    std::vector<std::string> texts;
    for (const ZeFavouriteMenuItem& item : panel.GetFavourites().GetMenuItems())
        texts.push_back(item.text.ToUTF8());
    return texts;
}

// Value of the menu's last item, whether it reads as create or delete. Menu rows hold it as
// int64_t, while OnFavouriteChosen takes int32_t, hence the casts in the tests.
constexpr int64_t kToggle = ZeFavouriteDirectories::kToggleValue;

// A sample folder with a.wav, b.wav and notes.txt, and a file parameter listing its wav files.
struct Fixture
{
    // Member order matters: the two paths below are built from scope.home, and the window must be
    // destroyed before the scope that made it.
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("w");
    std::string samples = scope.home.Path() + "/Samples";
    std::string favourites = scope.home.Path() + "/data/FavoriteDirectories.xml";
    // The parameter's Setup is given the address of this list, so it is declared before the
    // parameter and outlives it.
    ZeFileTypeFilterList waves;
    ZeFileParameter parameter;

    Fixture()
    {
        std::filesystem::create_directories(samples);
        for (const char* name : {"a.wav", "b.wav", "notes.txt"})
            std::ofstream(samples + "/" + name) << "x";
        waves.Add(Z("Wave files"), Z("wav"));
        // The starting value is a.wav, the first of the two listed files, so a move to b.wav shows
        // up as index 1.
        parameter.Setup(nullptr, Z("Sample"), Z("sample"), Z("The sample to play."), Z(samples + "/a.wav"),
                        ZeFilePresentation::FileList, &waves);
        // Boxes recorded by an earlier test would otherwise be counted by the Take checks of this
        // one.
        ZeTestMessageBoxes::Clear();
    }

    // Gives the panel the fixture's own favourites path, so that a test can damage or read the
    // very file the panel uses. The window is the parent, and the tests that call this never
    // delete the panel themselves.
    ZePathPanel* MakePanel() { return new ZePathPanel(window.get(), Z("Sample"), &parameter, Z(favourites)); }
};
} // namespace

TEST(ZePathPanelTest, FileListControlIsThePathPanelWithItsRow)
{
    Fixture f;
    const std::string drums = f.scope.home.Path() + "/Drums";
    std::filesystem::create_directories(drums);
    // Three files here against two wav files in Samples, so the list's count tells which folder is
    // being shown.
    for (const char* name : {"kick.wav", "snare.wav", "tom.wav"})
        std::ofstream(drums + "/" + name) << "x";
    ZeControl* control = nullptr;
    // Starts at a value that no check expects, so the later comparison proves that CreateControl
    // wrote the hint.
    int32_t hint = -1;
    ZeControl* made = ZeParameterControls::CreateControl(f.parameter, f.window.get(), control, &hint);
    auto* panel = dynamic_cast<ZePathPanel*>(made);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(control, made);
    EXPECT_EQ(hint, 3);
    EXPECT_EQ(ZeParameterControls::GetMainControl(f.parameter), made);
    EXPECT_EQ(panel->help, "The sample to play.");
    EXPECT_EQ(panel->minimalClientSize.width, 400);

    auto* custom = dynamic_cast<ZeCheckBox*>(panel->FindControl(Z("CustomPath")));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->GetContentHandle()->GetText(), "Custom path");
    auto* button = dynamic_cast<ZeButton*>(panel->FindControl(Z("Favourites")));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->help.ToUTF8().find("<name>Favourites</name> button lets you manage"), std::string::npos);
    ASSERT_GE(panel->layouts.Count(), 1);
    EXPECT_NE(dynamic_cast<ZeSideLayout*>(panel->layouts[0]), nullptr) << "the row is the first layout";

    // The check box is the parameter's custom-path state.
    custom->Toggle();
    EXPECT_TRUE(f.parameter.IsCustomPath());

    // The selector opened on the value's folder with its file selected, wav files only.
    EXPECT_EQ(panel->GetCurrentFolder(), Z(f.samples));
    EXPECT_EQ(panel->list->GetSelectedFileName(), "a.wav");
    // Samples holds three files. The filter passes a.wav and b.wav and drops notes.txt, which
    // leaves 2.
    EXPECT_EQ(panel->list->GetCount(), 2);

    // Choosing another file in the list is the parameter's new value.
    int32_t changes = 0;
    f.parameter.OnEdited.AddHandler(f.window.get(), [&](ZeParameterEventArgs&) { ++changes; });
    panel->list->SelectItemByName(Z("b.wav"), true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(f.parameter.GetPath(), Z(f.samples + "/b.wav"));
    // Exactly one edit, even after the queue has run: the panel's own reaction to the new value
    // must not come back as a second edit.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.parameter.GetCurrentIndex(), 1);

    // A path set elsewhere in another folder shows that folder's list at the next tick.
    f.parameter.SetPath(Z(drums + "/snare.wav"));
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(panel->GetCurrentFolder(), Z(drums));
    EXPECT_EQ(panel->list->GetCount(), 3);
    EXPECT_EQ(panel->list->GetSelectedFileName(), "snare.wav");
    EXPECT_EQ(f.parameter.GetCurrentIndex(), 1);

    // The parameter forgets a control that is gone.
    delete made;
    EXPECT_EQ(ZeParameterControls::GetMainControl(f.parameter), nullptr);
    // Neither call has a result to check. The test passes if both return normally when the
    // parameter has no main control left.
    ZeParameterControls::UpdateControl(f.parameter);
    ZeParameterControls::Rescan(f.parameter, true);
}

TEST(ZePathPanelTest, EditBoxAndPathSelectorFollowTheValue)
{
    StyledScope scope;
    auto window = scope.MakeWindow("w");

    ZeFileParameter text;
    text.Setup(nullptr, Z("Folder"), Z("folder"), ZeString(), Z("/data/one"), ZeFilePresentation::EditBox, nullptr);
    text.SetControlWidth(250);
    ZeControl* control = nullptr;
    int32_t hint = -1;
    auto* edit = dynamic_cast<ZeEdit*>(ZeParameterControls::CreateControl(text, window.get(), control, &hint));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(hint, 0);
    EXPECT_EQ(edit->GetText(), "/data/one");
    EXPECT_EQ(edit->minimalClientSize.width, 250);
    text.SetPath(Z("/data/two"));
    // This test does not run the event queue, so the new value is pushed into the edit box by an
    // explicit call.
    ZeParameterControls::UpdateControl(text);
    EXPECT_EQ(edit->GetText(), "/data/two");
    edit->SetText(Z("/data/typed"));
    // Plays the part of the user's edit: the change event is the way from the control back to the
    // parameter, the reverse of UpdateControl.
    edit->FireChangeEvent();
    EXPECT_EQ(text.GetPath(), "/data/typed");

    ZeFileParameter captioned;
    captioned.Setup(nullptr, Z("Output folder"), ZeString(), ZeString(), ZeString(), ZeFilePresentation::EditBox,
                    nullptr);
    // A captioned parameter takes another route through CreateControl: both the return value and
    // the out argument are null, and the edit box is reached only through GetMainControl.
    captioned.SetCaptioned(true);
    EXPECT_EQ(ZeParameterControls::CreateControl(captioned, window.get(), control, &hint), nullptr)
        << "placed by the parent";
    // The variable still pointed to the first edit box, so null here means that CreateControl
    // cleared it.
    EXPECT_EQ(control, nullptr);
    auto* placed = dynamic_cast<ZeEdit*>(ZeParameterControls::GetMainControl(captioned));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetCaption(), "Output folder");
    // SetControlWidth was not called for this parameter, so this is the width without a setting,
    // against the 250 asked for above.
    EXPECT_EQ(placed->minimalClientSize.width, 100);
    EXPECT_FALSE(placed->IsMultiLine());

    ZeFileParameter folder;
    folder.Setup(nullptr, Z("Library"), Z("library"), ZeString(), ZeString(), ZeFilePresentation::PathSelector,
                 nullptr);
    folder.SetBaseFolder(Z("/base"));
    // With the base folder "/base", the full path "/base/drums/kicks" is shown as "drums/kicks".
    // In the other direction, typing "snares" gives "/base/snares".
    folder.SetPath(Z("/base/drums/kicks"));
    auto* selector =
        dynamic_cast<ZePathSelector*>(ZeParameterControls::CreateControl(folder, window.get(), control, &hint));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetPath(), "drums/kicks") << "shown relative to the base folder";
    selector->edit->SetText(Z("snares"));
    selector->FireChangeEvent();
    EXPECT_EQ(folder.GetFullPath(), "/base/snares");
    folder.SetPath(Z("/base/toms"));
    ZeParameterControls::UpdateControl(folder);
    EXPECT_EQ(selector->GetPath(), "toms");

    // Without a base folder the selector shows the whole path.
    ZeFileParameter anywhere;
    anywhere.Setup(nullptr, Z("Folder"), Z("folder"), ZeString(), ZeString(), ZeFilePresentation::PathSelector,
                   nullptr);
    anywhere.SetPath(Z("/samples/drums"));
    auto* plain =
        dynamic_cast<ZePathSelector*>(ZeParameterControls::CreateControl(anywhere, window.get(), control, &hint));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPath(), "/samples/drums");
}

TEST(ZePathPanelTest, FavouritesMenuCreatesChoosesAndDeletes)
{
    Fixture f;
    ZePathPanel* panel = f.MakePanel();
    // The custom-path state is stored along with the favourite. It is switched off again before
    // the favourite is chosen, so finding it on afterwards proves that it came from the favourite.
    f.parameter.SetCustomPath(true);
    panel->OpenFavouritesMenu();
    ZeMenu* menu = panel->GetFavouritesMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->id, "Menu");
    EXPECT_EQ(PathPanelValues(*menu), std::vector<int64_t>{kToggle})
        << "a missing file: only the create item, no separator";
    EXPECT_EQ(Texts(*panel), std::vector<std::string>{"Create new favorite"});
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty()) << "a missing file is no error";
    // The current path, a.wav, is not a favourite yet, so the toggle item stores it and writes the
    // file.
    panel->OnFavouriteChosen(static_cast<int32_t>(kToggle));
    EXPECT_NE(ReadAll(f.favourites).find("FavoriteDirectories"), std::string::npos);

    // Another path: the favourite is listed, then a separator and the create item.
    f.parameter.SetPath(Z(f.samples + "/b.wav"));
    f.parameter.SetCustomPath(false);
    panel->OpenFavouritesMenu();
    menu = panel->GetFavouritesMenu();
    ASSERT_NE(menu, nullptr);
    // The favourite's value is its index, 0, and the separator reports 0 as well. The value alone
    // cannot tell them apart, so the next check looks at whether the row is enabled.
    EXPECT_EQ(PathPanelValues(*menu), (std::vector<int64_t>{0, 0, kToggle}));
    EXPECT_FALSE(menu->GetMenuItem(1)->IsEnabled()) << "the separator";
    EXPECT_EQ(Texts(*panel), (std::vector<std::string>{f.samples + "/a.wav", "Create new favorite"}));

    // Choosing it puts its path and custom-path state into the parameter.
    panel->OnFavouriteChosen(0);
    EXPECT_EQ(f.parameter.GetPath(), Z(f.samples + "/a.wav"));
    EXPECT_TRUE(f.parameter.IsCustomPath());
    // The test does not run the queue between the choice and this check, so the list must already
    // show the file when OnFavouriteChosen returns.
    EXPECT_EQ(panel->list->GetSelectedFileName(), "a.wav");

    // Now the path is that favourite: the last item deletes it.
    panel->OpenFavouritesMenu();
    // The item keeps the same value as before and only its text differs. What it does depends on
    // whether the current path is among the favourites.
    EXPECT_EQ(Texts(*panel).back(), "Delete this favorite");
    panel->OnFavouriteChosen(static_cast<int32_t>(kToggle));
    EXPECT_EQ(ReadAll(f.favourites).find("a.wav"), std::string::npos);
}

TEST(ZePathPanelTest, ADamagedFileIsReportedOnceAndKeptUntilTheUserStoresAFavourite)
{
    Fixture f;
    std::filesystem::create_directories(f.scope.home.Path() + "/data");
    // The XML breaks off in the middle of an attribute, so it cannot be parsed.
    const std::string damaged = "<FavoriteDirectories><Dir Path=";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the panel is made.
    std::ofstream(f.favourites) << damaged;
    ZePathPanel* panel = f.MakePanel();
    panel->OpenFavouritesMenu();
    ASSERT_EQ(ZeTestMessageBoxes::Take().size(), 1u) << "the damage is shown in an error box";
    ZeMenu* menu = panel->GetFavouritesMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(PathPanelValues(*menu), std::vector<int64_t>{kToggle});
    EXPECT_EQ(Texts(*panel), std::vector<std::string>{"Create new favorite"});
    panel->OpenFavouritesMenu();
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty()) << "reported once";
    // Compared in full: opening the menu twice must neither repair nor overwrite the damaged file.
    EXPECT_EQ(ReadAll(f.favourites), damaged);

    // A file that cannot be written: the error box, the panel stays.
    std::filesystem::remove(f.favourites);
    // A folder in the file's place makes the write fail whatever rights the user has. The file has
    // to be removed first, because a folder cannot be created over it.
    std::filesystem::create_directories(f.favourites);
    panel->OnFavouriteChosen(static_cast<int32_t>(kToggle));
    EXPECT_EQ(ZeTestMessageBoxes::Take().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(f.favourites));
}

TEST(ZePathPanelTest, AFileDroppedOnFavouritesBecomesThePath)
{
    Fixture f;
    const std::string other = f.scope.home.Path() + "/Elsewhere";
    std::filesystem::create_directories(other);
    std::ofstream(other + "/c.wav") << "x";
    // The base folder decides how a dropped path is stored: Elsewhere lies outside it, and Samples
    // is the base folder itself.
    f.parameter.SetBaseFolder(Z(f.samples));
    ZePathPanel* panel = f.MakePanel();
    auto* button = dynamic_cast<ZeButton*>(panel->FindControl(Z("Favourites")));
    ASSERT_NE(button, nullptr);
    int32_t changes = 0;
    panel->ChangeEvent.AddHandler(f.window.get(), [&](ZeControlEventArgs&) { ++changes; });

    // Outside the base folder: kept as it is and marked custom. The drop goes no further.
    ZeArray<ZeString> dropped;
    dropped.Add(Z(other + "/c.wav"));
    // A second path, one that exists and lies inside the base folder, so that taking the wrong
    // entry would show in the checks below.
    dropped.Add(Z(f.samples + "/b.wav"));
    EXPECT_FALSE(button->AcceptFiles(dropped));
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(f.parameter.IsCustomPath());
    EXPECT_TRUE(f.parameter.IsAbsolute());
    EXPECT_EQ(f.parameter.GetPath(), Z(other + "/c.wav")) << "the first path only";
    EXPECT_EQ(panel->GetCurrentFolder(), Z(other));
    EXPECT_EQ(changes, 1);

    // Inside the base folder: relative, and no longer custom.
    ZeArray<ZeString> inside;
    inside.Add(Z(f.samples + "/b.wav"));
    EXPECT_FALSE(button->AcceptFiles(inside));
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(f.parameter.IsCustomPath());
    EXPECT_FALSE(f.parameter.IsAbsolute());
    // The base folder is cut off the front, so the file in Samples is stored as its bare name.
    EXPECT_EQ(f.parameter.GetPath(), Z("b.wav"));
    EXPECT_EQ(changes, 2);

    // A path that does not exist, or none at all, changes nothing.
    for (const std::string& missing : {other + "/gone.wav", std::string()})
    {
        ZeArray<ZeString> paths;
        paths.Add(Z(missing));
        // The result is false for an ignored drop just as for an accepted one, so it does not tell
        // whether the path was taken. The unchanged path and count below do.
        EXPECT_FALSE(button->AcceptFiles(paths));
    }
    // A list without entries is a separate case from a list holding one empty string: there is no
    // first path to look at.
    EXPECT_FALSE(button->AcceptFiles(ZeArray<ZeString>()));
    // Run before the last checks so that a change still waiting in the queue would be counted.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(f.parameter.GetPath(), Z("b.wav"));
    EXPECT_EQ(changes, 2);
}

TEST(ZePathPanelTest, LoadingItsStateTellsTheOwnersAtOnce)
{
    Fixture f;
    ZePathPanel* panel = f.MakePanel();
    std::vector<const ZeControl*> senders;
    panel->StateEvent.AddHandler(f.window.get(), [&senders](ZeControlEventArgs& a) { senders.push_back(a.control); });
    ZeXMLElement state;
    panel->SaveState(state);
    // The panel gets back the state it has just saved. Although that state is its own, loading it
    // must still raise the event exactly once.
    panel->LoadState(state);
    // Run without the queue: the owner hears before anything else is pumped.
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], panel);
}
