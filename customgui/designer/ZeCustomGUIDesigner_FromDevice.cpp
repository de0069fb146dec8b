// "Create items from device": a first custom GUI laid out from the device's multiparameters.
#include "customgui/designer/ZeCustomGUIDesigner.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "customgui/designer/ZeItemRowPlacer.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "templates/ZeTemplateCollection.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The templates of each item kind in the 3D and in the flat look, by name in the installed
// template library; a name the library lacks leaves the item without a template (-1).
struct LookTemplates
{
    // Each name serves twice, stored on the item and passed to FindByName of the matching
    // collection, so a template renamed in the library has to be renamed here as well.
    const char* knob;
    const char* button;
    const char* display;
    const char* slider;
    const char* sliderBackground;
};
constexpr LookTemplates kThreeD{"Knob 3D", "Button 3D", "Display 3D", "Slider 3D", "Slider background 3D"};
constexpr LookTemplates kFlat{"Knob flat", "Button flat", "Display flat", "Slider flat", "Slider background flat"};
constexpr const char* kPadTemplate = "XY pad";

int32_t Find(ZeTemplateCollection& collection, const char* name)
{
    return collection.FindByName(ZeString::FromUTF8(name));
}

// A Units or Menu item on the look's display template.
std::unique_ptr<ZeCustomGUIItem> DisplayItem(const char* type, const LookTemplates& look)
{
    // The cast on the next line is unchecked. It holds for the two types passed in, Units and
    // Menu, and a new caller must pass a type whose class derives from ZeCustomGUIUnitsItem.
    auto item = ZeCustomGUIItem::Create(ZeString::FromUTF8(type));
    auto* units = static_cast<ZeCustomGUIUnitsItem*>(item.get());
    units->templateName = ZeString::FromUTF8(look.display);
    units->templateIndex = Find(ZeTemplateCollection::GetDisplays(), look.display);
    return item;
}

// A Button or Selector item on the look's button template, in upper case with the 3D look.
std::unique_ptr<ZeCustomGUIItem> ButtonItem(const char* type, const LookTemplates& look, bool upperCase)
{
    // As in DisplayItem, the type has to be one whose class derives from ZeCustomGUIButtonItem,
    // since the cast below isn't checked.
    auto item = ZeCustomGUIItem::Create(ZeString::FromUTF8(type));
    auto* button = static_cast<ZeCustomGUIButtonItem*>(item.get());
    button->templateName = ZeString::FromUTF8(look.button);
    button->templateIndex = Find(ZeTemplateCollection::GetButtons(), look.button);
    button->textTransform.upperCase = upperCase;
    return item;
}

// A value text without a trailing ".00".
ZeString WithoutZeroDecimals(ZeString text)
{
    // Only an ending of exactly ".00" is cut: "100.00" becomes "100", while "1.50" and "0.00 dB"
    // stay as they are. The length test keeps the start index of Mid from going negative on
    // shorter texts.
    static const ZeString kZeros(".00");
    if (text.Length() >= 3 && text.Mid(text.Length() - 3, 3) == kZeros)
        text = text.Mid(0, text.Length() - 3);
    return text;
}

ZeString ScaleText(const ZeString& low, int32_t count, const ZeString& high)
{
    // Builds count fields separated by semicolons with text only in the first and the last. With
    // low "0", count 5 and high "100" the loop appends four separators, giving "0;;;;100". The
    // dialog offers counts from 2 to 20, so its texts have at least one separator.
    ZeString text = low;
    for (int32_t i = 0; i < count - 1; ++i)
        text.Append(ZeString(";"));
    text.Append(high);
    return text;
}

// One designer item as the row placer sees it; the item is held here until the placer hands it to
// the project.
class PlacedItem final : public ZeItemRowPlacer::Item
{
public:
    // m_item is read from item, not from made, which is already empty by then. This depends on
    // item being declared before m_item, because members are initialized in the order of their
    // declaration.
    explicit PlacedItem(std::unique_ptr<ZeCustomGUIItem> made)
        : item(std::move(made))
        , m_item(item.get())
    {
    }
    void SetSize(int32_t width, int32_t height) override
    {
        m_item->width = width;
        m_item->height = height;
    }
    void SetPosition(ZePoint position) override
    {
        m_item->x = position.x;
        m_item->y = position.y;
    }
    void AttachTarget(int32_t index) override { m_item->AttachTarget(index); }
    bool HasSecondTarget() const override { return m_item->hasTarget2; }
    void AttachSecondTarget(int32_t index) override { m_item->AttachTarget2(index); }
    void SetColor(ZeColor color) override { m_item->itemColor = color; }
    // Labels take the flag as upper case, items with shadows as their shadow.
    bool HasFlags() const override { return m_item->shadowSupport; }
    void SetFlags(uint8_t flags) override
    {
        // Only bit 0 of the flags is read. CreateItemsFromDevice sets it for the 3D look, so one
        // flag turns labels to upper case and gives the other items their shadow.
        if (auto* text = dynamic_cast<ZeCustomGUITextItem*>(m_item))
            text->textTransform.upperCase = (flags & 1) != 0;
        else
            m_item->showShadow = (flags & 1) != 0;
    }
    void SetLabelSetting(int32_t value) override
    {
        // Items that aren't texts ignore the setting.
        if (auto* text = dynamic_cast<ZeCustomGUITextItem*>(m_item))
            text->font = value;
    }

    // Becomes null once PlacerCanvas::AddItem has moved the item into the project. The setters
    // work through m_item instead, so they can still be called after that.
    std::unique_ptr<ZeCustomGUIItem> item;
    ZeCustomGUIItem* Get() const noexcept { return m_item; }

private:
    ZeCustomGUIItem* m_item;
};

// The project as the row placer sees it.
class PlacerCanvas final : public ZeItemRowPlacer::Canvas
{
public:
    PlacerCanvas(ZeCustomGUI& project, const ZeColor* palette)
        : m_project(project)
        , m_palette(palette)
    {
    }
    // Sets the back pointer only; ownership passes later in AddItem. The unchecked cast relies on
    // the placer being given nothing but PlacedItem objects, which is what place and MakeLabel
    // create.
    void Adopt(ZeItemRowPlacer::Item& item) override { static_cast<PlacedItem&>(item).Get()->owner = &m_project; }
    ZeItemRowPlacer::Item& MakeLabel() override
    {
        // The wrapper stays in m_labels for the life of the canvas. It is held by pointer, so the
        // reference returned here stays valid when the vector grows with later labels.
        m_labels.push_back(std::make_unique<PlacedItem>(ZeCustomGUIItem::Create(ZeString("Text"))));
        m_labels.back()->Get()->owner = &m_project;
        return *m_labels.back();
    }
    void AddItem(ZeItemRowPlacer::Item& item) override
    {
        auto& placed = static_cast<PlacedItem&>(item);
        // An item can be handed over once. A second call for the same wrapper finds the pointer
        // empty and does nothing, so the project never receives a null item from here.
        if (placed.item != nullptr)
            m_project.AddItem(std::move(placed.item));
    }
    ZeColor GetPaletteColor(int32_t entry) const override { return m_palette[entry]; }

private:
    ZeCustomGUI& m_project;
    const ZeColor* m_palette;
    std::vector<std::unique_ptr<PlacedItem>> m_labels;
};
} // namespace

// Replaces the whole content of the project. One pass over the multiparameters picks an item kind
// and size for each, and the placer lays the items out in rows through state, which the loop also
// edits itself to break rows, step colors and choose targets. A second pass then stretches the
// rows over the background.
void ZeCustomGUIDesigner::CreateItemsFromDevice(const DeviceItemsOptions& options)
{
    ZeCustomGUI& project = *m_project;
    project.ClearItems();
    // This overwrites the Text opacity setting of the project, also when no device is loaded: 0.8
    // for the 3D look, 1.0 for the flat one.
    project.settings.globalText = options.threeD ? 0.8 : 1.0;
    if (m_device == nullptr)
    {
        // The items are already cleared at this point, so the canvas has to be rendered again even
        // though nothing new is made.
        Rerender();
        return;
    }
    const LookTemplates& look = options.threeD ? kThreeD : kFlat;
    ZeAudioPlugin& device = *m_device;

    PlacerCanvas canvas(project, colorMarkers);
    ZeItemRowPlacer::State state;
    state.rowWidthLimit = project.background.GetWidth();
    state.flags = options.threeD ? 1 : 0;
    // The loop goes on changing state after the placer is built, for example targetIndex before
    // each item, and counts on both working with the same object. State therefore has to outlive
    // the placer, as it does by being declared first.
    ZeItemRowPlacer placer(canvas, state);
    const auto newRow = [&state]
    {
        // The next row starts below the tallest item of the current one. After the title, with
        // rowHeight 100 at y 0, the new row begins at y 100 and rowHeight starts again from 0.
        state.position.x = 0;
        state.position.y += state.rowHeight;
        state.rowHeight = 0;
    };
    // Counts the items placed since the last row break made in this function. Zero means that a
    // group is just starting, which is what lets a section header be written.
    int32_t inRow = 0;
    ZeString section;
    ZeString tab;
    bool pendingGroup = true;
    bool barsRun = false;
    bool skipNext = false;

    for (int32_t index = 0; index < device.GetMultiParameterCount(); ++index)
    {
        ZeMultiParameter* parameter = ZePluginModulation(device).GetMultiParameter(index);
        // Parameters without a name or with a name starting with an asterisk get no item. The
        // empty test must come before the look at the first character.
        if (parameter == nullptr || parameter->Name.IsEmpty() || parameter->Name[0] == u'*')
            continue;
        // This comes after the name test, so an unnamed parameter behind a pad doesn't use up the
        // skip; the next named one does. A skipped parameter doesn't update the section or the tab
        // either.
        if (skipNext)
        {
            skipNext = false;
            continue;
        }
        // Its group: "tab#section" with tabs, else the section alone.
        ZeString groupSection = parameter->Group;
        ZeString groupTab;
        bool hasTab = false;
        // With tabs, "Main#Filter" has its hash at 4, so the tab is "Main" and the section is the
        // 6 characters from index 5, "Filter". Without tabs the search is left out and the whole
        // text is the section.
        const int32_t hash = options.useTabs ? parameter->Group.Find(ZeString("#")) : -1;
        if (hash >= 0)
        {
            hasTab = true;
            groupTab = parameter->Group.Mid(0, hash);
            groupSection = parameter->Group.Mid(hash + 1, parameter->Group.Length() - hash - 1);
        }
        // A group without a hash changes the section but keeps the tab of the parameters before
        // it, so it counts as part of that tab.
        if (!groupSection.EqualsNoCase(section) || (hasTab && !groupTab.EqualsNoCase(tab)))
        {
            section = groupSection;
            if (hasTab)
                tab = groupTab;
            pendingGroup = true;
        }
        // Parameters of other tabs are dropped after the group tracking, not before it.
        // pendingGroup stays set, so the row break is made by the next parameter that belongs to
        // the wanted tab.
        if (!tab.EqualsNoCase(project.settings.tabName))
            continue;
        // Nothing is broken when the row is still empty, which keeps the first group from skipping
        // a color.
        if (pendingGroup && inRow > 0)
        {
            newRow();
            inRow = 0;
            ++state.colorIndex;
        }
        pendingGroup = false;

        state.targetIndex = index;
        const auto place = [&](std::unique_ptr<ZeCustomGUIItem> made, int32_t width, int32_t height, int32_t label,
                               bool attach) -> ZeCustomGUIItem*
        {
            // The wrapper lives only for this call, and the item moves on to the project inside
            // Place. The raw pointer is fetched beforehand because placed.item may be empty
            // afterwards.
            PlacedItem placed(std::move(made));
            ZeCustomGUIItem* item = placed.Get();
            placer.Place(placed, width, height, label, attach);
            // Items placed without a target, here the section headers, get the group color
            // directly. The modulo lets the colors repeat when there are more groups than markers.
            if (!attach)
                item->itemColor = colorMarkers[state.colorIndex % kColorMarkerCount];
            ++inRow;
            return item;
        };

        // True only until the first row break moves y down, so there is one title, and it is made
        // only once a parameter has passed the filters above.
        if (state.position.y == 0)
        {
            // The title: the output device's name in the title role.
            auto title = ZeCustomGUIItem::Create(ZeString("Text"));
            auto* text = static_cast<ZeCustomGUITextItem*>(title.get());
            text->name = ZeFile::GetFileNameWithoutExtension(project.settings.output);
            text->font = 0;
            text->width = 512;
            text->height = 100;
            if (state.position.x > 0 && state.position.x + 512 > state.rowWidthLimit)
                newRow();
            text->x = state.position.x;
            text->y = state.position.y;
            text->itemColor = colorMarkers[state.colorIndex % kColorMarkerCount];
            // The title goes straight into the project and not through the placer, so the row
            // height and the x position have to be advanced by hand before newRow can use them.
            state.rowHeight = std::max(state.rowHeight, 100);
            state.position.x += 512;
            project.AddItem(std::move(title));
            newRow();
            inRow = 0;
            ++state.colorIndex;
        }
        // The header is written when the project holds at most the title or when a group has just
        // begun. A group with an empty section gets none, and its items simply start a new row.
        if ((project.GetItemCount() <= 1 || inRow == 0) && !section.IsEmpty())
        {
            auto header = ZeCustomGUIItem::Create(ZeString("Text"));
            auto* text = static_cast<ZeCustomGUITextItem*>(header.get());
            text->font = 1;
            text->name = section;
            text->textTransform.upperCase = options.threeD;
            place(std::move(header), 512, 64, ZeItemRowPlacer::kNoLabel, false);
            newRow();
            inRow = 0;
            // Adds 24 pixels between the header and its items on top of the row height.
            state.position.y += 24;
        }

        const ZeString low = WithoutZeroDecimals(parameter->GetValueText(0.0));
        const ZeString high = WithoutZeroDecimals(parameter->GetValueText(1.0));
        const int32_t mode = parameter->GUIEditorMode;
        // Tested first because an open run overrides the parameter's own mode. With modes 28, 5,
        // 30 in a row, all three become 64 by 64 Units items, and the 30 closes the run after its
        // own item. A 30 outside a run doesn't match here.
        if (barsRun || mode == 28 || mode == 29)
        {
            barsRun = mode != 30;
            place(DisplayItem("Units", look), 64, 64, 1, true);
        }
        else if (mode >= 18 && mode <= 21)
        {
            auto pad = ZeCustomGUIItem::Create(ZeString("XYPad"));
            auto* p = static_cast<ZeCustomGUIXYPadItem*>(pad.get());
            p->templateName = ZeString::FromUTF8(kPadTemplate);
            p->templateIndex = Find(ZeTemplateCollection::GetXYPads(), kPadTemplate);
            p->backgroundTemplateName = ZeString::FromUTF8(look.display);
            p->backgroundTemplateIndex = Find(ZeTemplateCollection::GetDisplays(), look.display);
            place(std::move(pad), 160, 160, 2, true);
            // The next named parameter gets no item of its own, whatever its mode or group.
            skipNext = true;
        }
        else if (mode == 16 || mode == 17 || parameter->Mode == 1 || parameter->Mode == 2)
        {
            // The parameter's Mode outranks the editor modes tested further down: with Mode 1 and
            // editor mode 12 the result is a Button, not a Menu.
            place(ButtonItem("Button", look, options.threeD), 128, 40, 2, true);
        }
        else if (mode == 12 || mode == 13)
        {
            place(DisplayItem("Menu", look), 128, 40, 1, true);
        }
        else if (mode == 9 || mode == 10 || mode == 11 || mode == 14 || mode == 15)
        {
            place(ButtonItem("Selector", look, options.threeD), 512, 40, 1, true);
        }
        else if (mode >= 5 && mode <= 7)
        {
            auto slider = ZeCustomGUIItem::Create(ZeString("Slider"));
            auto* s = static_cast<ZeCustomGUISliderItem*>(slider.get());
            s->templateName = ZeString::FromUTF8(look.slider);
            s->templateIndex = Find(ZeTemplateCollection::GetSliders(), look.slider);
            s->trackTemplateName = ZeString::FromUTF8(look.sliderBackground);
            s->trackTemplateIndex = Find(ZeTemplateCollection::GetSliderBackgrounds(), look.sliderBackground);
            s->units = ScaleText(low, options.unitsPerSlider, high);
            place(std::move(slider), 256, 40, 1, true);
        }
        else if (mode == 0 || mode == 1)
        {
            auto knob = ZeCustomGUIItem::Create(ZeString("Knob"));
            auto* k = static_cast<ZeCustomGUIKnobItem*>(knob.get());
            k->templateName = ZeString::FromUTF8(look.knob);
            k->templateIndex = Find(ZeTemplateCollection::GetKnobs(), look.knob);
            if (options.threeD)
            {
                k->showUnits = true;
                k->showUnitText = false;
                k->nameUpperCase = true;
            }
            else
            {
                k->showUnitsInside = true;
                k->unitsInsideSpaceIsNewline = true;
            }
            k->units = ScaleText(low, options.unitsPerKnob, high);
            // Mode 1 gives the large knob of 160 pixels, mode 0 the one of 96.
            const int32_t size = mode == 1 ? 160 : 96;
            place(std::move(knob), size, size, 0, true);
        }
        else
        {
            // Whatever matched no branch, such as modes 2 to 4 or 8, is shown as a plain Units
            // display.
            place(DisplayItem("Units", look), 128, 40, 1, true);
        }
    }

    // The rows spread over the background's height.
    const int32_t count = project.GetItemCount();
    if (count > 2)
    {
        const ZeCustomGUIItem& last = *project.GetItem(count - 1);
        const int32_t bottom = last.y + last.height;
        const double height = project.background.GetHeight();
        // With the last item ending at 500 on a background 1000 high the factor is 2, and an item
        // at y 164 moves to 328. Only y is scaled, sizes stay. A bottom below 1 isn't used as a
        // divisor.
        const double factor = bottom >= 1 ? height / bottom : height;
        for (int32_t i = 0; i < count; ++i)
            project.GetItem(i)->y = static_cast<int32_t>(std::lround(project.GetItem(i)->y * factor));
    }
    // Leaves exactly the first item selected; with no items the loop does nothing.
    for (int32_t i = 0; i < count; ++i)
        project.GetItem(i)->selected = i == 0;
    project.ApplyDefaultUnitsInside(true, true, true);
    Rerender();
    // The Settings panel shows the new text opacity.
    Invalidate();
}

void ZeCustomGUIDesigner::OnCreateItemsFromDevice()
{
    // The choices start from their defaults each time.
    DeviceItemsOptions options;
    // The check boxes write into these bytes while the window is open, and they are turned into
    // the bool options only after OK. They are declared before the window so that they outlive it.
    uint8_t threeD = 1;
    uint8_t useTabs = 1;
    // A window is made under the root pseudo-control, never as a child of the designer.
    ZeControl window(ze::detail::DialogRootFor(this), ZeString("CustomGUIDesigner_CreateItemsFromDevice"));
    window.InitializeAsWindow(this, ZeString("Create items from device"));
    auto* checks = new ZeSideLayout(&window, 2);
    auto* box3D = new ZeCheckBox(&window, ZeString("3D"), ZeContentPtr(ZeString("3D"), 0),
                                 ZeCheckStateReference::Outside(&threeD));
    box3D->SetHelp(ZeString("<name>3D</name> gives the items a 3D look with shadows; a flat look otherwise."));
    checks->AddControl(box3D);
    auto* boxTabs = new ZeCheckBox(&window, ZeString("UseTabs"), ZeContentPtr(ZeString("Use tabs"), 0),
                                   ZeCheckStateReference::Outside(&useTabs));
    boxTabs->SetHelp(ZeString("<name>Use tabs</name> splits group names of the form tab#section into a tab and a "
                              "section."));
    checks->AddControl(boxTabs);
    auto* grid = new ZeLayoutGrid(&window, 2);
    const auto addValue = [&](const char* id, const char* caption, int32_t* value, const char* help)
    {
        // The button edits the field of the local options directly, within 2 to 20. Leaving the
        // window without OK drops the options, so no separate undo is needed.
        auto* button = new ZeValueButton(&window, ZeString::FromUTF8(id),
                                         new ZeValueBindingInt(ZeValueRef<int32_t>(value), 2, 20), true);
        button->SetHelp(ZeString::FromUTF8(help));
        // The label is added before its button so that the caption takes the left of the two
        // columns. If no label comes back, only the button goes into the grid.
        if (ZeLabel* label =
                ZeControlBuilder::AddWithLabel(&window, ZeContentPtr(ZeString::FromUTF8(caption), 0), button))
            grid->AddControl(label);
        grid->AddControl(button);
    };
    addValue("UnitsPerKnob", "Units per knob", &options.unitsPerKnob,
             "<name>Units per knob</name> is the number of scale labels of each knob.");
    addValue("UnitsPerSlider", "Units per slider", &options.unitsPerSlider,
             "<name>Units per slider</name> is the number of scale labels of each slider.");
    ZeControlBuilder::AddOkCancelButtons(&window, 0, nullptr, ZeContentPtr(), ZeContentPtr());
    // Any result but 1 ends here, before the project's items are cleared.
    if (window.RunModal() != 1)
        return;
    options.threeD = threeD != 0;
    options.useTabs = useTabs != 0;
    Guarded([&] { CreateItemsFromDevice(options); });
}
