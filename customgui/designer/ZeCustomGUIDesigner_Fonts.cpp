// The designer's Fonts panel: the eleven text styles by role, their buttons and the presets of the
// whole set.
#include "customgui/designer/ZeCustomGUIDesigner.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZePanel.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "presets/ZePresetManager.h"

namespace
{
// The roles' heights and "Enable global fonts" at creation; the first five roles write the flag
// against true, the others against false.
struct StyleDefaults
{
    double height;
    bool includeGlobalFonts;
    bool includeGlobalFontsDefault;
};
// The rows follow the font index used by GetFont. Raising kFontCount without adding a row leaves
// the new role with height 0 and both flags false.
constexpr StyleDefaults kStyleDefaults[ZeCustomGUI::kFontCount] = {
    {96, true, true},   {48, false, true},  {32, false, true},  {24, false, true},
    {20, false, true},  {20, false, false}, {24, false, false}, {20, false, false},
    {20, false, false}, {20, false, false}, {20, false, false},
};
} // namespace

// Besides building the panel, this writes the starting heights and flags into the project's
// styles, so it overwrites whatever values they held before the call.
void ZeCustomGUIDesigner::BuildFonts(ZeControl* toolbar)
{
    ZeCustomGUI& project = *m_project;
    auto* column = new ZeSideLayout(toolbar, 2);
    auto* panel = new ZePanel(toolbar, ZeString("Fonts"), true);
    panel->SetCaption(ZeString("Fonts"), 2);
    panel->flags.collapsable = true;
    panel->SetCollapsed(ZeBoolBinding::Outside(&project.settings.fontsCollapsed));
    panel->colorize = ZeColor::FromRGBA(0, 0x7F, 0x1B, 255);
    panel->SetHelp(ZeString("<name>Fonts</name> There is a predefined set of fonts to be used. Few fonts look clean, "
                            "and a fixed set makes it easy to tweak all texts of one kind at once: every text of an "
                            "item names its role instead of a font of its own."));
    column->AddControl(panel);

    // The font set is made first because the preset manager gets a plain pointer to it; the set
    // has to stay alive as long as the manager uses it.
    m_fontSet = std::make_unique<ZeCustomGUIFontsPreset>(project);
    m_fontPresets = std::make_unique<ZePresetManager>();
    m_fontPresets->Setup(m_fontSet.get(), ZeString("CustomGUIDesigner_Fonts"), this, ZeString());
    ZePresetBar::CreatePresetButtons(*m_fontPresets, panel, 1, false, true, true);

    // Rows of four, four and three buttons; each strip is a top layout so that the rows stack.
    ZeControl* strip = nullptr;
    ZeLineLayout* row = nullptr;
    for (int32_t i = 0; i < ZeCustomGUI::kFontCount; ++i)
    {
        // The index divided by 4 names the strips Row0 to Row2. A twelfth style would still fit
        // the last strip, while a thirteenth would need its own start at 12.
        if (i == 0 || i == 4 || i == 8)
        {
            strip = new ZePanel(panel, ZeString("Row").Append(ZeString::FromInteger(i / 4)), false);
            (new ZeSideLayout(panel, 2))->AddControl(strip);
            row = new ZeLineLayout(strip, 0);
        }
        ZeCustomGUIFont& font = project.GetFont(i);
        // ShowSettingsWindow looks up the root window through this owner.
        font.owner = &project;
        font.includeGlobalFonts = kStyleDefaults[i].includeGlobalFonts;
        font.includeGlobalFontsDefault = kStyleDefaults[i].includeGlobalFontsDefault;
        font.height = kStyleDefaults[i].height;
        // Prepared only after the height and flags are set, so the first fonts already have the
        // role's size.
        font.PrepareFonts(project.settings.subSizeCount, project.loadErrors);
        font.changedEvent.AddHandler(this,
                                     [this](ZeCustomGUIFontEventArgs& args)
                                     {
                                         // The changed style's fonts must be ready before Rerender
                                         // draws the texts. The project is looked up when the
                                         // event comes, not when the handler is added.
                                         args.font->PrepareFonts(m_project->settings.subSizeCount,
                                                                 m_project->loadErrors);
                                         Rerender();
                                     });
        auto* button = new ZeButton(strip, font.styleName, ZeContentPtr(font.styleName, 0));
        button->minimalClientSize = ZeSize{24, 24};
        button->SetHelp(ZeString("<name>")
                            .Append(font.styleName)
                            .Append(ZeString("</name> opens the settings of "
                                             "this font.")));
        row->AddControl(button);
        // Each click handler copies its own style's pointer, so it does not depend on the loop's
        // variables. The button goes along as the asking control, which makes the designer's
        // window the owner of the settings window.
        ZeCustomGUIFont* shown = &font;
        button->clickEvent.AddHandler(this,
                                      [shown, button](ZeControlEventArgs&) { shown->ShowSettingsWindow(button); });
        // Stored under the style's index, so button and style share one number.
        m_fontButtons[i] = button;
    }
}
