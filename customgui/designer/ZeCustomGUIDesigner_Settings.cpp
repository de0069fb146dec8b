// The designer's Settings panel: Output and Tab name, and the "Advanced" group (prefix, editing,
// appearance and the output's appearance and behaviour).
#include "customgui/designer/ZeCustomGUIDesigner.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeValueButton.h"
#include "customgui/items/ZeCustomGUI.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"

namespace
{
ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 0);
}

// A panel without caption in a new top strip of parent, holding a grid of the given columns.
ZePanel* AddGridStrip(ZeControl* parent, const char* id, int32_t columns)
{
    auto* strip = new ZePanel(parent, ZeString::FromUTF8(id), false);
    (new ZeSideLayout(parent, 2))->AddControl(strip);
    // The grid is created under the strip itself, so callers add their labels and controls with
    // the strip as parent and never handle the grid.
    new ZeLayoutGrid(strip, columns);
    return strip;
}

// What a change of a setting does to the canvas.
enum class OnChange
{
    // The value is still written by its binding, but no handler is attached to the button.
    Nothing,
    // Calls RepaintCanvas, for settings that need no new rendering of the items.
    Repaint,
    // Calls Rerender, for settings that change how the items themselves look.
    Rerender,
};
} // namespace

// Copies the three text settings from the project into their edit lines, the opposite direction of
// the change handlers. Each control is tested for null, so this may be called while part of the
// panel hasn't been built.
void ZeCustomGUIDesigner::ShowTextSettings()
{
    const ZeCustomGUISettings& settings = m_project->settings;
    if (m_outputSelector != nullptr)
        m_outputSelector->edit->SetText(settings.output);
    if (m_tabNameEdit != nullptr)
        m_tabNameEdit->SetText(settings.tabName);
    if (m_prefixEdit != nullptr)
        m_prefixEdit->SetText(settings.prefix);
}

namespace
{
// An edit line whose every change is copied into the setting.
ZeEdit* AddTextSetting(ZeControl* strip, ZeEventReceiver* receiver, const char* id, const char* caption,
                       ZeString& setting, const char* help)
{
    // The edit receives the current text in its constructor, before the handler is attached, so
    // filling it in doesn't write back to the setting.
    auto* edit = new ZeEdit(strip, ZeString::FromUTF8(id), setting, false);
    edit->SetHelp(ZeString::FromUTF8(help));
    ZeControlBuilder::AddWithLabel(strip, Text(caption), edit);
    // The handler keeps a reference to the setting itself. The string, and with it the project's
    // settings object, has to stay in place as long as the edit can raise events.
    edit->ChangeEvent.AddHandler(receiver, [edit, &setting](ZeControlEventArgs&) { setting = edit->GetText(); });
    return edit;
}
} // namespace

void ZeCustomGUIDesigner::BuildPathSettings(ZeControl* panel)
{
    ZeCustomGUISettings& settings = m_project->settings;
    ZePanel* strip = AddGridStrip(panel, "Paths", 2);
    m_outputSelector = new ZeFilePathSelector(strip, ZeString("Output device"), false, ZeString("Output device"),
                                              &outputFilter, m_project->deviceFolder);
    // The text is set before the handlers below are attached, so showing the stored output can't
    // trigger a write to the project.
    m_outputSelector->edit->SetText(settings.output);
    m_outputSelector->SetHelp(ZeString("<name>Output</name> is the device the GUI is made for. Export writes the GUI "
                                       "into it."));
    ZeControlBuilder::AddWithLabel(strip, Text("Output"), m_outputSelector);
    ZeFilePathSelector* selector = m_outputSelector;
    // The selector and the edit line inside it raise separate change events. Both are handled the
    // same way, so a path set through either one reaches the project. These handlers look up
    // m_project on each call and don't hold a reference to the setting.
    m_outputSelector->ChangeEvent.AddHandler(this, [this, selector](ZeControlEventArgs&)
                                             { m_project->settings.output = selector->GetPath(); });
    m_outputSelector->edit->ChangeEvent.AddHandler(this, [this, selector](ZeControlEventArgs&)
                                                   { m_project->settings.output = selector->GetPath(); });
    m_tabNameEdit = AddTextSetting(strip, this, "TabName", "Tab name", settings.tabName,
                                   "<name>Tab name</name> is the tab of the device that the GUI is made for.");
}

void ZeCustomGUIDesigner::BuildAdvancedSettings(ZeControl* settingsPanel)
{
    // The bindings made below point straight into this object. Replacing the project's settings
    // object while the panel exists would leave them pointing at the old one; changing its values
    // in place is fine.
    ZeCustomGUISettings& settings = m_project->settings;
    auto* advanced = new ZePanel(settingsPanel, ZeString("Advanced"), true);
    advanced->SetCaption(ZeString("Advanced"), 2);
    advanced->flags.collapsable = true;
    // The collapsed state is bound to the settings, so it belongs to the project and isn't lost
    // when the panel is rebuilt.
    advanced->SetCollapsed(ZeBoolBinding::Outside(&settings.settingsAdvancedCollapsed));
    (new ZeSideLayout(settingsPanel, 2))->AddControl(advanced);

    ZePanel* prefix = AddGridStrip(advanced, "PrefixRow", 2);
    m_prefixEdit = AddTextSetting(prefix, this, "Prefix", "Prefix", settings.prefix,
                                  "<name>Prefix</name> is put before the names of all exported image files.");

    // One row of the tables below. The binding is created with the table and passed to a single
    // ZeValueButton, so each row must be used exactly once.
    struct Setting
    {
        const char* label;
        ZeValueBinding* binding;
        OnChange change;
        const char* help;
    };
    // The values are stored as fractions: a maximum of 1.0 stands for 100 percent and 2.0 for 200
    // percent. The last argument is the reset value, for example 0.85 for the export quality.
    const auto percent = [](double& value, double maximum, double reset)
    { return new ZeValueBindingPercent(ZeValueRef<double>(&value), 0.0, maximum, reset); };
    const auto integer = [](int32_t& value, int32_t minimum, int32_t maximum)
    { return new ZeValueBindingInt(ZeValueRef<int32_t>(&value), minimum, maximum); };
    // Covers 0 to 2048, with 0 shown as "Off" in place of a number.
    const auto orOff = [](int32_t& value)
    { return new ZeValueBinding_IntSpecialValue(ZeValueRef<int32_t>(&value), 0, 2048, 0, ZeString("Off")); };
    const Setting editing[] = {
        {"Animation speed", new ZeValueBinding_PercentQuadratic(ZeValueRef<double>(&settings.animate), 0.0, 1.0, 0.01),
         OnChange::Nothing,
         "<name>Animation speed</name> animates the visual controls, as a quick check of how they move."},
        {"Snap", integer(settings.snap, 1, 100), OnChange::Repaint,
         "<name>Snap</name> is the step to which positions and sizes snap."},
        {"Grid opacity", percent(settings.gridAlpha, 1.0, 0.0), OnChange::Repaint,
         "<name>Grid opacity</name> is the visibility of the Snap grid."},
    };
    // All four scale or shape the rendered items themselves, so each one asks for a new rendering
    // and not just a repaint.
    const Setting appearance[] = {
        {"Blur radius", integer(settings.blurRadius, 2, 256), OnChange::Rerender,
         "<name>Blur radius</name> is the radius of the gaussian blur of Panel items."},
        {"Shadows", percent(settings.globalShadows, 2.0, 1.0), OnChange::Rerender,
         "<name>Shadows</name> scales the shadows of all items that have them."},
        {"Knob borders", percent(settings.globalKnobBorders, 2.0, 1.0), OnChange::Rerender,
         "<name>Knob borders</name> scales the borders of all knobs that have them."},
        {"Text opacity", percent(settings.globalText, 2.0, 1.0), OnChange::Rerender,
         "<name>Knob text</name> scales the opacity of most texts of all items."},
    };
    const Setting output[] = {
        {"Export quality", percent(settings.jpqQuality, 1.0, 0.85), OnChange::Repaint,
         "<name>Export quality</name> is the compression quality of the exported background image."},
        {"Export sizes", integer(settings.subSizeCount, 1, 4), OnChange::Repaint,
         "<name>Export sizes</name> is the number of size variants exported (2: full and half size)."},
        {"Disabled control opacity", percent(settings.disabledAlpha, 1.0, 0.12), OnChange::Repaint,
         "<name>Disabled control opacity</name> is the visibility of disabled controls."},
        {"Override height", orOff(settings.overrideHeight), OnChange::Nothing,
         "<name>Override height</name> overrides the height of the GUI."},
        {"Bottom stretch size", orOff(settings.bottomStretchSize), OnChange::Nothing,
         "<name>Bottom stretch size</name> is the number of bottom pixel rows of the background that stretch below "
         "the GUI (Off disables it)."},
    };
    struct Group
    {
        const char* caption;
        const Setting* settings;
        int32_t count;
    };
    // The counts are written by hand and have to follow the tables. A count too small hides the
    // last settings, and one too large reads past the end of the array.
    const Group groups[] = {
        {"Editing", editing, 3},
        {"Appearance", appearance, 4},
        {"Output appearance & behaviour", output, 5},
    };
    for (const Group& group : groups)
    {
        auto* caption = new ZeStatic(advanced, ZeString::FromUTF8(group.caption), Text(group.caption));
        caption->colorize = ZeColor::FromRGBA(0x7F, 0, 0, 255);
        (new ZeSideLayout(advanced, 2))->AddControl(caption);
        // Four columns hold two pairs of label and button side by side, so the four Appearance
        // settings fill two rows.
        ZePanel* grid = AddGridStrip(advanced, group.caption, 4);
        for (int32_t i = 0; i < group.count; ++i)
        {
            const Setting& s = group.settings[i];
            auto* button = new ZeValueButton(grid, ZeString::FromUTF8(s.label), s.binding, true);
            button->SetHelp(ZeString::FromUTF8(s.help));
            ZeControlBuilder::AddWithLabel(grid, Text(s.label), button);
            // Settings marked Nothing fall through both tests and get no handler.
            if (s.change == OnChange::Repaint)
                button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { RepaintCanvas(); });
            else if (s.change == OnChange::Rerender)
                button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Rerender(); });
        }
        // The group is recognized by the address of its table, not by its caption, so the caption
        // can be reworded freely. The color needs this extra step because it uses a
        // ZeColorSelectButton and not a ZeValueBinding, and so has no place in the table.
        if (group.settings == output)
        {
            // The button is bound directly to the setting, and no canvas update is attached to it
            // here.
            auto* color =
                ZeColorSelectButton::ZeColorSelectButton_Bound(grid, ZeString("Bottom color"), &settings.bottomColor);
            color->SetHelp(ZeString("<name>Bottom color</name> fills the bottom when Bottom stretch size is Off and "
                                    "Auto bottom fill is off."));
            ZeControlBuilder::AddWithLabel(grid, Text("Bottom color"), color);
        }
    }
}
