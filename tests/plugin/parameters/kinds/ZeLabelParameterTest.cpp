// The decorating parameters: the label parameter's text control by its options and the position
// parameter's place holder; neither is stored.
#include "plugin/parameters/kinds/ZeLabelParameter.h"

#include "controls/ZeStatic.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <memory>

// Creates the controls behind label and position parameters and reads back their id, text, size
// and colour. Some tests call ZeParameterControls::CreateControl directly under a panel, with no
// plug-in; another lets a plug-in's editor window build them and finds them by id. The last test
// checks that the same parameters carry neither the Stored nor the Automatable flag and save
// nothing.
TEST(ZeLabelParameterTest, TheOptionsChooseTheTextsControl)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("Panel"));
    const ZeColor red = ZeColor::FromRGBA(200, 0, 0, 255);
    // Caption is recognised by controlType 7 and Rule by the type ZeColoredStatic; Plain is a
    // ZeStatic with neither mark.
    enum Made
    {
        Caption,
        Plain,
        Rule
    };
    struct Case
    {
        const char* name;
        uint8_t options;
        Made made;
        int32_t ratio;
        uint8_t sizeFromContent;
    };
    // 0x01 sets the horizontal ratio to 100, 0x02 takes sizeFromContent from 3 to 0 and 0x04 drops
    // the caption type. 0x0D has the plain and coloured bits together, and the coloured control
    // must win while the stretch still applies.
    const Case cases[] = {
        {"a caption by default", 0x00, Caption, 0, 3},
        {"stretched across", 0x01, Caption, 100, 3},
        {"a size of its own", 0x02, Caption, 0, 0},
        {"plain", 0x04, Plain, 0, 3},
        {"coloured wins over plain", 0x0C | 0x01, Rule, 100, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeLabelParameter label;
        label.Setup(nullptr, ZeString("Envelope settings"), ZeString("EnvTitle"), ZeString("What follows."), c.options,
                    3, red);
        // Starts as a non-null dummy so that the comparison below shows CreateControl overwrote
        // it; the test does not dereference the dummy.
        ZeControl* control = reinterpret_cast<ZeControl*>(1);
        int32_t kind = -1;
        ZeControl* made = ZeParameterControls::CreateControl(label, &panel, control, &kind);
        ASSERT_NE(made, nullptr);
        // Owned here, so the control goes at the end of each pass, before the panel that is its
        // parent.
        std::unique_ptr<ZeControl> owned(made);
        EXPECT_EQ(control, made);
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(made->id, ZeString("EnvTitle"));
        EXPECT_EQ(made->parent, &panel);
        auto* shown = dynamic_cast<ZeStatic*>(made);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetContentHandle()->GetText(), ZeString("Envelope settings"));
        EXPECT_EQ(made->help, ZeString("What follows."));
        EXPECT_EQ(made->fontIndex, 3);
        EXPECT_EQ(made->layoutRatio.x, c.ratio);
        EXPECT_EQ(shown->sizeFromContent, c.sizeFromContent);
        EXPECT_EQ(made->colorize, red);
        auto* rule = dynamic_cast<ZeColoredStatic*>(made);
        EXPECT_EQ(rule != nullptr, c.made == Rule);
        if (rule != nullptr)
        {
            EXPECT_EQ(rule->color, red);
        }
        EXPECT_EQ(made->controlType == 7, c.made == Caption);
    }

    // A caption of its own is shown in place of the name.
    ZeLabelParameter titled;
    titled.Setup(nullptr, ZeString("Name"), ZeString("Id"), ZeString(), 0, 0, red);
    titled.SetCaption(ZeString("Shown"));
    ZeControl* control = nullptr;
    // The last argument may be null when the kind is not wanted.
    std::unique_ptr<ZeControl> made(ZeParameterControls::CreateControl(titled, &panel, control, nullptr));
    EXPECT_EQ(dynamic_cast<ZeStatic*>(made.get())->GetContentHandle()->GetText(), ZeString("Shown"));
}

TEST(ZeLabelParameterTest, ThePluginEditorLaysThemOutAmongTheParameters)
{
    // The static pointer refers to the module held by the base class. This destructor runs before
    // that of the base, so the pointer is cleared while the module still exists; declared first,
    // the scope also outlives the host.
    struct EditorScope : stylescopetest::ModuleScope
    {
        EditorScope() { ZeAudioPluginEditor::s_editorModule = &module; }
        ~EditorScope() { ZeAudioPluginEditor::s_editorModule = nullptr; }
    } scope;
    struct DecoratedPlugin final : ZeGainTestPlugin
    {
        DecoratedPlugin()
        {
            title.Setup(this, ZeString("Output stage"), ZeString("StageTitle"), ZeString(), ZeLabelParameter::kStretch,
                        0, ZeColor::FromRGBA(0, 0, 0, 0));
            place.Setup(this, ZeString("Place"), 3, 4);
        }
        // Members are destroyed before the base class, so the parameters are taken out of the
        // plug-in here, while title and place still exist.
        ~DecoratedPlugin() override { ClearParameters(); }
        ZeLabelParameter title;
        ZePositionParameter place;
    };
    ZeTestHost host(new DecoratedPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    ASSERT_NE(window, nullptr);
    auto* title = dynamic_cast<ZeStatic*>(window->FindControl(ZeString("StageTitle")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetContentHandle()->GetText(), ZeString("Output stage"));
    // The coordinates 3 and 4 joined by a comma are the id of the place holder.
    EXPECT_NE(window->FindControl(ZeString("3,4")), nullptr);
    // The window is closed while the host and the editor module are still there.
    plugin.DestroyPluginWindow();
}

TEST(ZeLabelParameterTest, ThePositionIsThePlaceHoldersId)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("Panel"));
    ZePositionParameter position;
    position.Setup(nullptr, ZeString("Anchor"), 12, -3);
    ZeControl* control = nullptr;
    int32_t kind = -1;
    std::unique_ptr<ZeControl> made(ZeParameterControls::CreateControl(position, &panel, control, &kind));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(control, made.get());
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(made->id, ZeString("12,-3"));
    EXPECT_EQ(made->minimalClientSize, (ZeSize{8, 8}));
}

TEST(ZeLabelParameterTest, DecorationsAreNeitherStoredNorAutomated)
{
    ZeGainTestPlugin plugin;
    ZeLabelParameter label;
    label.Setup(&plugin, ZeString("Title"), ZeString(), ZeString(), 0, 0, ZeColor::FromRGBA(0, 0, 0, 0));
    ZePositionParameter position;
    position.Setup(&plugin, ZeString("Place"), 1, 2);
    for (ZeParameter* p : {static_cast<ZeParameter*>(&label), static_cast<ZeParameter*>(&position)})
    {
        EXPECT_FALSE(p->HasFlag(ZeParameterFlag::Stored));
        EXPECT_FALSE(p->HasFlag(ZeParameterFlag::Automatable));
        ZeXMLElement root(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, &root};
        p->Store(save, true);
        EXPECT_EQ(root.GetAttributeCount(), 0);
        EXPECT_EQ(root.GetSubItemCount(), 0);
    }
    // The label and the position were declared after the plug-in and are destroyed first, so it
    // must let go of them now.
    plugin.ClearParameters();
}
