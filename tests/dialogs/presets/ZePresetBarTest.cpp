// Tests of the preset bar: the caption buttons by position, gaps and the secret "Save", the refresh of
// the "Presets" button and the enabled state, the clicks (Ctrl for a random preset, the preset window
// toggled), the bar forgotten with its window, the panel buttons and the colour settings window's bar.
#include "dialogs/presets/ZePresetBar.h"

#include "controls/ZeButton.h"
#include "controls/ZeStyleConfiguration.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "gui/layouts/ZeLayout.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/dialogs/ZePresetDialogsTestSupport.h"

namespace
{
using namespace presettest;

struct Expected
{
    const char* id;
    int16_t position;
    bool gap;
};

void ExpectButtons(const ZeControl& window, const std::vector<Expected>& expected)
{
    ASSERT_EQ(window.captionButtons.Count(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const ZeCaptionButton* b = window.captionButtons[static_cast<int32_t>(i)];
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(U(b->id), expected[i].id);
        EXPECT_EQ(b->position, expected[i].position);
        EXPECT_EQ(b->gap, expected[i].gap);
    }
}

void BuildFullBar(ZePresetManager& manager, ZeControl* window)
{
    ZePresetBar::AddRandomButton(manager, window, false, true);
    ZePresetBar::CreatePresetButtons(manager, window, 1, false, true, true);
    ZePresetBar::AddClipboardButtons(manager, window);
    ZePresetBar::AddFileButtons(manager, window);
}
} // namespace

TEST(ZePresetBarTest, TheBarsButtonsCarryTheirPositionsAndGaps)
{
    for (bool secret : {false, true})
    {
        SCOPED_TRACE(secret ? "secret features" : "plain");
        Scope s;
        ZePresetManager::SetSecretFeatures(secret);
        s.Attach(Preset("A", "a"));
        BuildFullBar(*s.manager, s.window.get());
        std::vector<Expected> expected = {{"Random", 166, true},
                                          {"Presets", 156, false},
                                          {"Previous", 157, false},
                                          {"Next", 158, false},
                                          {"Random", 159, false}};
        if (secret)
            expected.push_back({"Save", 160, false});
        expected.insert(expected.end(), {{"Create", 161, true},
                                         {"Copy", 165, false},
                                         {"Paste", 165, true},
                                         {"Load", 176, false},
                                         {"Save", 176, true}});
        ExpectButtons(*s.window, expected);
        EXPECT_EQ(s.manager->GetBarButtons().Count(), static_cast<int32_t>(expected.size()));
        EXPECT_EQ(s.manager->GetPresetsButton(), s.Button("Presets", 156));
    }
}

TEST(ZePresetBarTest, WithoutNavigationOrNameOnlyTheAskedButtonsAreMade)
{
    Scope s;
    ZePresetManager::SetSecretFeatures(true);
    s.Attach(Preset("A", "a"));
    ZePresetBar::CreatePresetButtons(*s.manager, s.window.get(), 0, true, false, true);
    // Navigation without a shown name: neither "Save" nor "Create".
    ExpectButtons(*s.window, {{"Presets", 156, false}, {"Previous", 157, false}, {"Next", 158, true}});
    EXPECT_FALSE(s.manager->GetPresetsButton()->showContent);
}

TEST(ZePresetBarTest, UpdateShowsTheCurrentNameOrTheDefaultCaptionAndEnablesByTheFile)
{
    Scope s;
    ZeCaptionButton* presets = ZePresetBar::CreatePresetButtons(*s.manager, s.window.get(), 1, false, true, true);
    ZePresetBar::AddClipboardButtons(*s.manager, s.window.get());
    EXPECT_TRUE(presets->showContent);
    EXPECT_EQ(presets->maxWidth, 320);
    EXPECT_EQ(presets->layoutRatioX, 100);
    // Not attached: every button of the bar is disabled.
    s.manager->UpdatePresetBar();
    for (ZeCaptionButton* b : s.manager->GetBarButtons())
        EXPECT_FALSE(b->enabled) << U(b->id);
    EXPECT_EQ(U(presets->content.GetText()), "Presets");

    s.Attach(Preset("A", "a") + Preset("B", "b"));
    s.manager->SelectPresetByIndex(s.window.get(), 1);
    for (ZeCaptionButton* b : s.manager->GetBarButtons())
        EXPECT_TRUE(b->enabled) << U(b->id);
    EXPECT_EQ(U(presets->content.GetText()), "B");
    EXPECT_NE(presets->content.Get()->flags & 0x10, 0) << "a name asks for no width of its own";

    s.manager->SetDefaultCaption(Z("Schemes"));
    s.manager->GetCurrentPreset() = ZeCurrentPreset();
    s.manager->UpdatePresetBar();
    EXPECT_EQ(U(presets->content.GetText()), "Schemes");

    // Clearing the current preset (settings loaded from elsewhere) takes its name off the bar at once.
    s.manager->SelectPresetByIndex(s.window.get(), 0);
    EXPECT_EQ(U(presets->content.GetText()), "A");
    s.manager->ClearCurrentPreset();
    EXPECT_TRUE(s.manager->GetCurrentPreset().name.IsEmpty());
    EXPECT_TRUE(s.manager->GetCurrentPreset().id.IsEmpty());
    EXPECT_EQ(U(presets->content.GetText()), "Schemes");
}

TEST(ZePresetBarTest, WithoutAShownNameTheRefreshChangesNothing)
{
    Scope s;
    s.Attach(Preset("A", "a"));
    ZeCaptionButton* presets = ZePresetBar::CreatePresetButtons(*s.manager, s.window.get(), 0, false, false, false);
    presets->enabled = false;
    s.manager->SelectPresetByIndex(s.window.get(), 0);
    EXPECT_FALSE(presets->enabled);
    EXPECT_TRUE(presets->content.GetText().IsEmpty());
}

TEST(ZePresetBarTest, ClicksWithoutAFileDoNothing)
{
    Scope s;
    s.manager->Setup(&s.owner, ZeString(), s.window.get(), ZeString());
    ZePresetBar::CreatePresetButtons(*s.manager, s.window.get(), 1, false, true, true);
    s.Click(s.Button("Presets", 156));
    s.Click(s.Button("Create", 161));
    EXPECT_EQ(PresetWindows::made, 0);
    EXPECT_EQ(s.manager->GetPresetWindow(), nullptr);
    EXPECT_EQ(s.manager->GetTree().GetSubItemCount(), 0);
    EXPECT_TRUE(s.Boxes().empty());
}

TEST(ZePresetBarTest, PresetsOpensAndClosesTheWindowAndCtrlLoadsARandomPreset)
{
    Scope s;
    s.Attach(Preset("A", "a") + Preset("B", "b") + Preset("C", "c"));
    ZePresetBar::CreatePresetButtons(*s.manager, s.window.get(), 1, false, true, true);
    s.window->ShowWindow();
    ZeCaptionButton* presets = s.Button("Presets", 156);

    s.styled.system.modifiers = kModifierControl;
    s.Click(presets);
    EXPECT_EQ(PresetWindows::made, 0);
    ASSERT_EQ(s.owner.loaded.size(), 1u);
    EXPECT_FALSE(s.manager->GetCurrentPreset().name.IsEmpty());

    s.styled.system.modifiers = 0;
    s.Click(presets);
    EXPECT_EQ(PresetWindows::made, 1);
    ASSERT_NE(s.manager->GetPresetWindow(), nullptr);
    EXPECT_TRUE(s.manager->GetPresetWindow()->flags.visible);
    s.Click(presets);
    EXPECT_EQ(s.manager->GetPresetWindow(), nullptr);
    EXPECT_EQ(PresetWindows::made, 1);
}

TEST(ZePresetBarTest, NavigationRandomizerAndCreateButtonsForwardToTheManager)
{
    Scope s;
    s.Attach(Preset("A", "a") + Preset("B", "b"));
    BuildFullBar(*s.manager, s.window.get());
    s.Click(s.Button("Next", 158));
    s.Click(s.Button("Next", 158));
    s.Click(s.Button("Previous", 157));
    EXPECT_EQ(s.owner.loaded, (std::vector<std::string>{"a", "b", "a"}));
    s.Click(s.Button("Random", 166));
    EXPECT_EQ(s.owner.loaded.size(), 4u);
    EXPECT_TRUE(s.manager->GetCurrentPreset().name.IsEmpty());
    const int32_t before = s.manager->GetPresetCount();
    s.Click(s.Button("Create", 161));
    EXPECT_EQ(s.manager->GetPresetCount(), before + 1);
}

TEST(ZePresetBarTest, PreviousAndNextWrapAroundTheList)
{
    Scope s;
    s.Attach(Preset("A", "a") + Preset("B", "b") + Preset("C", "c"));
    BuildFullBar(*s.manager, s.window.get());
    s.Click(s.Button("Next", 158));
    // Before the first comes the last, after the last the first.
    s.Click(s.Button("Previous", 157));
    s.Click(s.Button("Next", 158));
    s.Click(s.Button("Previous", 157));
    s.Click(s.Button("Previous", 157));
    EXPECT_EQ(s.owner.loaded, (std::vector<std::string>{"a", "c", "a", "c", "b"}));
}

TEST(ZePresetBarTest, SaveReplacesTheCurrentPresetAndReportsWhatStopsIt)
{
    Scope s;
    ZePresetManager::SetSecretFeatures(true);
    s.Attach(Preset("A", "a") + Preset("B", "b"));
    BuildFullBar(*s.manager, s.window.get());
    ZeCaptionButton* save = s.Button("Save", 160);
    ASSERT_NE(save, nullptr);
    s.manager->GetPresetCount(); // the first read stores the file in its own form
    const std::string before = s.ReadFile(s.data + "/Test.presets");

    // Nothing selected: the user is told, and the file stays as it was.
    s.Click(save);
    EXPECT_EQ(s.Boxes(), (std::vector<std::string>{"No preset is selected."}));
    EXPECT_EQ(s.ReadFile(s.data + "/Test.presets"), before);

    // With a current preset its content is replaced, without a box.
    s.Click(s.Button("Next", 158));
    s.owner.value = "new";
    s.Click(save);
    EXPECT_TRUE(s.Boxes().empty());
    s.owner.loaded.clear();
    s.Click(s.Button("Next", 158));
    s.Click(s.Button("Previous", 157));
    EXPECT_EQ(s.owner.loaded, (std::vector<std::string>{"b", "new"}));
}

TEST(ZePresetBarTest, PresetsAndRandomReportAPresetFileTheyCannotUse)
{
    Scope s;
    s.window->ShowWindow();
    ZeRegisterPresetWindows(); // the real preset window
    // A folder without its name: the preset window cannot be built for this file.
    s.Attach("<Directory>" + Preset("A", "a") + "</Directory>" + Preset("B", "b"));
    BuildFullBar(*s.manager, s.window.get());
    s.Click(s.Button("Presets", 156));
    EXPECT_EQ(s.Boxes(), (std::vector<std::string>{"Could not find required attribute (Name)."}));
    EXPECT_EQ(s.manager->GetPresetWindow(), nullptr);

    // Presets whose stored content is damaged: the randomizer says why nothing was loaded.
    s.Attach("<preset name=\"A\" compressed=\"1\">not zlib</preset><preset name=\"B\" compressed=\"1\">x</preset>");
    s.Click(s.Button("Random", 166));
    EXPECT_EQ(s.Boxes().size(), 1u);
    EXPECT_TRUE(s.owner.loaded.empty());
}

TEST(ZePresetBarTest, TheManagerForgetsTheBarWhenItsWindowGoes)
{
    Scope s;
    s.Attach(Preset("A", "a"));
    BuildFullBar(*s.manager, s.window.get());
    s.window.reset();
    EXPECT_EQ(s.manager->GetPresetsButton(), nullptr);
    EXPECT_EQ(s.manager->GetBarButtons().Count(), 0);
    s.manager->Setup(&s.owner, Z("Test"), nullptr, ZeString());
    s.manager->SelectPresetByIndex(nullptr, 0);
}

TEST(ZePresetBarTest, PanelButtonsGoIntoTheLayoutOutsideTheBar)
{
    Scope s;
    s.Attach(Preset("A", "a"));
    auto* layout = new ZeLineLayout(s.window.get(), 0);
    ZePresetPanelButtonOptions options;
    options.withText = true;
    ZeButton* presets = ZePresetBar::CreatePresetPanelButtons(*s.manager, layout, nullptr, true, options);
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(s.window->children.Count(), 4);
    EXPECT_EQ(presets->layoutRatio.x, 0);
    EXPECT_EQ(s.manager->GetPresetsButton(), nullptr);
    EXPECT_EQ(s.manager->GetBarButtons().Count(), 0);
}

TEST(ZePresetBarTest, TheColourSettingsWindowShowsTheBarForItsColourSchemes)
{
    Scope s;
    ZeRegisterPresetButtonsFactory();
    ZeColorSettingsWindow colors(&s.styled.root, s.styled.style.get());
    ZeControl* panel = colors.FindControl(ZeString("colors"));
    ASSERT_NE(panel, nullptr);
    bool found = false;
    for (ZeCaptionButton* b : panel->captionButtons)
        found = found || (U(b->id) == "Presets" && b->position == 156);
    EXPECT_TRUE(found);
    EXPECT_EQ(colors.GetPresets().GetPresetsButton() != nullptr, true);
    ZeBaseStyleConfiguration::SetPresetButtonsFactory(nullptr);
}

TEST(ZePresetBarTest, AColourSchemePickedInThePresetWindowLeavesThatWindowInFrontAtItsSize)
{
    stylescopetest::ModuleScope scope;
    ZeRegisterPresetWindows();
    PresetWindows::root = scope.module.GetRootWindow();
    ZePresetManager::SetPresetWindowFactory(&PresetWindows::Make);
    {
        ZeStyleSettingsPresets writer(nullptr);
        writer.SetupForStyle(ZeString("Charcoal"));
        ZeXMLElement* scheme = writer.GetTree().AddSubItem(ZeString("preset"));
        scheme->SetAttribute(ZeHashedString("MainColor0"), ZeVariant(ZeString("102030FF")));
        writer.Save();
    }
    std::unique_ptr<ZeControl> owner = scope.MakeWindow("Owner");
    std::unique_ptr<ZeColorSettingsWindow> colors =
        ZeColorSettingsWindow::CreateColorSettingsWindow(owner.get(), scope.Style());
    scope.system->CreateNativeWindow(colors.get());
    colors->ShowWindow();
    ZeStyleSettingsPresets& schemes = colors->GetPresets();
    ZePresetMenu::ShowPresetWindow(schemes, colors.get(), false);
    ZeControl* presetWindow = schemes.GetPresetWindow();
    ASSERT_NE(presetWindow, nullptr);
    scope.system->CreateNativeWindow(presetWindow);
    presetWindow->SetSize(ZeSize{420, 310});
    scope.system->ActivateNativeWindow(presetWindow);

    ASSERT_TRUE(schemes.SelectPresetByIndex(presetWindow, 0));
    EXPECT_EQ(colors->GetMainColor(0), ZeColor::FromHexString(ZeString("102030FF")));
    ASSERT_EQ(schemes.GetPresetWindow(), presetWindow);
    EXPECT_EQ(scope.system->activeWindow, presetWindow);
    EXPECT_GE(presetWindow->size.width, 420);
    EXPECT_GE(presetWindow->size.height, 310);

    // Without the scheme window a change brings the colour settings window forward.
    ZePresetMenu::ShowPresetWindow(schemes, colors.get(), false);
    ASSERT_EQ(schemes.GetPresetWindow(), nullptr);
    colors->ApplySettings(false, false);
    EXPECT_EQ(scope.system->activeWindow, colors.get());

    colors.reset();
    ZeWindows::Get()->RemoveWindow(owner.get());
    ZePresetManager::SetPresetWindowFactory(nullptr);
    ZePresetManager::SetWindowHooks(ZePresetWindowHooks{});
}

TEST(ZePresetBarTest, CreateControlsWithFilesBuildsTheWholeBarWithTheRandomizersText)
{
    Scope s;
    s.Attach(Preset("A", "a"));
    ZePresetBar::CreateControlsWithFiles(*s.manager, s.window.get(), 1, true);
    EXPECT_EQ(s.window->captionButtons.Count(), 10);
    ZeCaptionButton* randomizer = s.Button("Random", 166);
    ASSERT_NE(randomizer, nullptr);
    EXPECT_EQ(U(randomizer->content.GetText()), "Random");
    EXPECT_TRUE(s.manager->GetShowName());
    EXPECT_NE(s.Button("Load", 176), nullptr);
    EXPECT_NE(s.Button("Save", 176), nullptr);

    // The second option is the randomizer's text: without it, its icon.
    Scope plain;
    plain.Attach(Preset("A", "a"));
    ZePresetBar::CreateControlsWithFiles(*plain.manager, plain.window.get(), 0, false);
    EXPECT_EQ(plain.window->captionButtons.Count(), 9) << "CreateControls' seven, then Load and Save";
    ASSERT_NE(plain.Button("Random", 166), nullptr);
    EXPECT_EQ(U(plain.Button("Random", 166)->content.GetText()), "");
    EXPECT_NE(plain.Button("Load", 176), nullptr);
}

TEST(ZePresetBarTest, CreateControlsBuildsTheBarWithoutTheFileButtons)
{
    for (bool withText : {false, true})
    {
        SCOPED_TRACE(withText);
        Scope s;
        s.Attach(Preset("A", "a"));
        ZePresetBar::CreateControls(*s.manager, s.window.get(), 0, withText);
        EXPECT_EQ(s.window->captionButtons.Count(), 7); // no "Save" without a shown name
        ZeCaptionButton* randomizer = s.Button("Random", 166);
        ASSERT_NE(randomizer, nullptr);
        EXPECT_EQ(U(randomizer->content.GetText()), withText ? "Random" : "");
        EXPECT_NE(s.Button("Copy", 165), nullptr);
        EXPECT_NE(s.Button("Paste", 165), nullptr);
        EXPECT_EQ(s.Button("Load", 176), nullptr);
        EXPECT_FALSE(s.manager->GetShowName());
    }
}

TEST(ZePresetBarTest, ALoadedPresetRelaysOutTheWindow)
{
    Scope s;
    s.Attach(Preset("A", "a"));
    s.window->ShowWindow();
    s.window->minimalSize = ZeSize{1, 1};
    // Without the windows' hooks the manager cannot reach the window.
    ZePresetManager::SetWindowHooks(ZePresetWindowHooks{});
    ASSERT_TRUE(s.manager->SelectPresetByIndex(s.window.get(), 0));
    EXPECT_EQ(s.window->minimalSize.width, 1);
    ZeRegisterPresetWindows();
    ASSERT_TRUE(s.manager->SelectPresetByIndex(s.window.get(), 0));
    EXPECT_GE(s.window->minimalSize.width, 300);
    EXPECT_GE(s.window->minimalSize.height, 200);
}
