// The item editors of the Panel, Text, Image, Slider, XYPad and Order items: the controls each
// adds to the item settings window below the settings panel and the flag switches, every one bound
// to a field of the item and forwarding its changes to the item's change event.
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "customgui/design/ZeCustomGUIDisplayItems.h"
#include "customgui/design/ZeCustomGUIPanelItem.h"
#include "customgui/design/ZeCustomGUIValueItem.h"
#include "customgui/design/ZeCustomGUIXYPadItem.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "gui/bindings/ZeValueBindingEnum.h"
#include "gui/bindings/ZeValueBindingSpecial.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLKeywords.h"
#include "plugin/parameters/ZeNamedChoices.h"
#include "templates/ZeTemplateCollection.h"

#include <algorithm>

namespace
{
// Every CreateEditor here first runs the base item's editor and then adds its own layouts; all but
// the XYPad's use a local EditorBuilder to make the controls. Bindings receive the addresses of
// item fields, so an edit lands in the item itself, and a handler on the control then raises the
// item's changedEvent. Creation order matters: a control joins its parent's last layout, so a
// layout must exist before its controls, and making another one redirects whatever follows.
// Because bindings and handlers keep plain pointers, the item must outlive the controls.
ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromLatin1(text), 24);
}

ZeString Latin(const char* text)
{
    return ZeString::FromLatin1(text);
}

// A standard icon with an optional text.
ZeContentPtr IconContent(int32_t icon, const char* text)
{
    ZeContentPtr content(Latin(text), 24);
    content.Edit().SetIcon(icon);
    return content;
}

// ---- the gradient types as a choice ----

int32_t FindGradientType(const ZeString& text)
{
    // The result is the position in kZeGradientTypeNames, which is also the number stored in the
    // item's gradientType. Case is ignored, so the name at position 3 typed in capitals still
    // gives 3; text that matches no name gives -1.
    for (int32_t i = 0; i < 8; ++i)
        if (text.EqualsNoCase(ZeString::FromLatin1(kZeGradientTypeNames[i])))
            return i;
    return -1;
}

// FindGradientType walks the same name array with its own literal 8, so a change in the number of
// gradient names must be made in both places.
const ZeNameTable kGradientTypeTable = {nullptr, kZeGradientTypeNames, 8, 8, 2, 2, &FindGradientType};

// ---- building blocks ----

// Makes every change of the control raise the item's change event, in the same run as the
// control's own change.
void Forward(ZeCustomGUIItem& item, ZeControl* control)
{
    // The handler captures this plain pointer by value. It stays usable after Forward returns, but
    // only as long as the item itself lives.
    ZeCustomGUIItem* target = &item;
    control->ChangeEvent.AddHandler(control,
                                    [target](ZeControlEventArgs&)
                                    {
                                        ZeCustomGUIItemEventArgs args{target};
                                        target->changedEvent.ExecuteImmediately(args);
                                    });
}

ZeString Join(const char* a, const char* b, const char* c)
{
    ZeString text = ZeString::FromUTF8(a);
    text.Append(ZeString::FromUTF8(b));
    text.Append(ZeString::FromUTF8(c));
    return text;
}

void AddToLastLayout(ZeControl* parent, ZeControl* control)
{
    // The last layout is the one made most recently for the parent, which is why callers create a
    // layout just before the controls meant for it. A parent without layouts is left alone: the
    // control exists but is placed in no layout.
    if (!parent->layouts.IsEmpty())
        parent->layouts[parent->layouts.Count() - 1]->AddControl(control);
}

// One labelled control of a table: its label, id (may be empty), the binding and its help.
struct Field
{
    const char* label;
    const char* id;
    // EditorBuilder::Add turns this into help text without testing it, so fields that go through
    // Add use an empty string for no help. Only Check accepts null here.
    const char* help;
};

// The builder of one editor: it adds labelled controls to a parent's last layout and forwards their
// changes to the item.
class EditorBuilder
{
public:
    explicit EditorBuilder(ZeCustomGUIItem& item)
        : m_item(item)
    {
    }

    // The control comes back under its own type, so callers can go on with it, for instance to
    // replace its help or to widen its column span. Every labelled control passes through here,
    // which is what guarantees that its changes reach the item.
    template <class C> C* Add(ZeControl* parent, const Field& field, C* control)
    {
        control->SetHelp(Help(field));
        ZeControl::AddWithLabel(parent, Text(field.label), control);
        Forward(m_item, control);
        return control;
    }
    ZeValueButton* Value(ZeControl* parent, const Field& field, ZeValueBinding* binding)
    {
        return Add(parent, field, new ZeValueButton(parent, Latin(field.id), binding, true));
    }
    // A ratio of 0 .. 1 shown and typed in percent; the default is the value when the editor opens.
    ZeValueButton* Percent(ZeControl* parent, const Field& field, double& value)
    {
        return Value(parent, field, new ZeValueBindingPercent(ZeValueRef<double>(&value), 0.0, 1.0));
    }
    // Here the default is fixed by the caller: a reset of 0.2 means 20 percent, whatever the field
    // holds when the editor opens.
    ZeValueButton* Percent(ZeControl* parent, const Field& field, double& value, double reset)
    {
        return Value(parent, field, new ZeValueBindingPercent(ZeValueRef<double>(&value), 0.0, 1.0, reset));
    }
    // The field is taken by reference but reset by value, so a caller that passes the field itself
    // as reset freezes the number it holds at that moment as the default.
    ZeValueButton* Int(ZeControl* parent, const Field& field, int32_t& value, int32_t low, int32_t high, int32_t reset)
    {
        return Value(parent, field, new ZeValueBindingInt(ZeValueRef<int32_t>(&value), low, high, reset));
    }
    ZeSwitcher* Choice(ZeControl* parent, const Field& field, ZeValueBinding* binding)
    {
        return Add(parent, field, new ZeSwitcher(parent, Latin(field.id), binding, true, true));
    }
    ZeSwitcher* BlendMode(ZeControl* parent, const Field& field, int32_t& value)
    {
        return Choice(parent, field, new ZeValueBinding_BlendMode(ZeValueRef<int32_t>(&value)));
    }
    ZeColorSelectButton* Color(ZeControl* parent, const Field& field, ZeColor& value)
    {
        return Add(parent, field, new ZeColorSelectButton(parent, Latin(field.id), ZeValueRef<ZeColor>(&value)));
    }
    // A check box of its own (no label), added to the parent's last layout.
    ZeCheckBox* Check(ZeControl* parent, const Field& field, bool& value)
    {
        // The box works on the bool through a byte pointer. This relies on bool being one byte
        // wide and on nothing but 0 or 1 being stored through it.
        auto* box = new ZeCheckBox(parent, Latin(field.id), Text(field.label),
                                   ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(&value)));
        if (field.help != nullptr)
            box->SetHelp(Help(field));
        // The caption is part of the box itself, so it bypasses Add, which would put a second
        // label beside it. That is also why the help and the forwarding are set up by hand here.
        AddToLastLayout(parent, box);
        Forward(m_item, box);
        return box;
    }

    // A captioned section panel in the column (or a top strip of the window when column is null),
    // with vertical layout ratio 0; collapsed binds its collapsed state when given.
    ZePanel* Section(ZeControl& window, ZeLayout* column, const char* caption, int32_t captionType, bool* collapsed,
                     const char* help)
    {
        // The panel is returned without a layout for its contents. The caller has to create one in
        // it before adding anything, or check boxes and buttons would end up in no layout.
        auto* panel = new ZePanel(&window, Latin(caption), true);
        panel->SetCaption(Latin(caption), captionType);
        panel->layoutRatio.y = 0;
        // Without a bound flag the section is not made collapsable here; a caller that wants it
        // anyway sets the panel's flag itself, as the Order editor does.
        if (collapsed != nullptr)
        {
            panel->flags.collapsable = true;
            panel->SetCollapsed(ZeBoolBinding::Outside(collapsed));
        }
        if (help != nullptr)
            panel->SetHelp(ZeString::FromUTF8(help));
        (column != nullptr ? column : ZeSideLayout::ZeSideLayout_Top(&window))->AddControl(panel);
        return panel;
    }
    // The "Enable" caption button of a section, bound to its show flag: it switches the section's
    // contents on and off and raises the item's change event.
    void Enable(ZeControl* panel, bool& flag)
    {
        // The button sits in the caption and not in a layout, so Enable may be called before the
        // section has any layout. The flag is bound by address and must live as long as the
        // button.
        ZeCaptionButton* button = ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&flag), panel, false,
                                                                          IconContent(kZeIconEnable, "Enable"));
        panel->AddCaptionButton(button);
        // Capturing the item's address and not the builder is essential: the builder is a local of
        // CreateEditor and no longer exists when the user clicks.
        ZeCustomGUIItem* target = &m_item;
        button->ChangeEvent.AddHandler(button,
                                       [target](ZeControlEventArgs&)
                                       {
                                           ZeCustomGUIItemEventArgs args{target};
                                           target->changedEvent.ExecuteImmediately(args);
                                       });
    }

    // A text button in the parent's last layout whose click runs the action on the item.
    template <class Action> ZeButton* Button(ZeControl* parent, const char* text, Action action)
    {
        return Button(parent, Text(text), action);
    }
    template <class Action> ZeButton* Button(ZeControl* parent, const ZeContentPtr& content, Action action)
    {
        auto* button = new ZeButton(parent, ZeString(), content);
        AddToLastLayout(parent, button);
        // The action is copied into the handler, so whatever it captures must still be valid at
        // click time; the callers capture the item. Unlike Add, this raises no change event: a
        // click does just what the action does.
        button->ClickEvent.AddHandler(button, [action](ZeControlEventArgs&) { action(); });
        return button;
    }

private:
    static ZeString Help(const Field& field)
    {
        // The label becomes the subject of the sentence, set in the name tag, which is why the
        // help strings in the fields start with a lower-case verb. The label Width with "sets the
        // width of the outline in pixels." reads as one sentence.
        ZeString help = Latin("<name>");
        help.Append(ZeString::FromUTF8(field.label));
        help.Append(Latin("</name> "));
        help.Append(ZeString::FromUTF8(field.help));
        return help;
    }

    ZeCustomGUIItem& m_item;
};

// The default editor's spacer, then the vertical column that the blocks stack in.
ZeLayout* SpacerAndColumn(ZeCustomGUIItem& item, ZeControl& window)
{
    // The qualified name forces the base version. A plain virtual call would reach the derived
    // CreateEditor that is calling this helper, which would call the helper again without end.
    item.ZeCustomGUIItem::CreateEditor(window);
    return ZeLineLayout::ZeLineLayout_Vertical(&window);
}
} // namespace

// ---- Text ----

void ZeCustomGUITextItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
    EditorBuilder build(*this);

    // One row describes one section of the text editor. A null enabled, collapsed or size leaves
    // out the matching button, collapsing or size control; depth, color and op are dereferenced
    // without a test and must always be set.
    struct Layer
    {
        const char* caption;
        const char* presetKey;
        int32_t section;
        bool* enabled;
        bool* collapsed;
        double* depth;
        int32_t* size;
        ZeColor* color;
        int32_t* op;
        const char* what;
    };
    // The rows are turned into sections in this order. They hold addresses of the item's own
    // fields, so the controls made from them edit the item directly, although the table itself is
    // gone when this method returns.
    const Layer layers[] = {
        {"Background", "TextBackground", ZeCustomGUIGroup::kBackground, &backgroundEnabled, &backgroundCollapsed,
         &backgroundDepth, nullptr, &backgroundColor, &backgroundOp, "background"},
        {"Main", "TextMain", ZeCustomGUIGroup::kText, nullptr, nullptr, &depth, nullptr, &color, &op, "text"},
        {"Outer glow", "TextOuterGlow", ZeCustomGUIGroup::kOuterGlow, &glowEnabled, &glowCollapsed, &glowDepth,
         &glowSize, &glowColor, &glowOp, "outer glow"},
        {"Outline", "TextOutline", ZeCustomGUIGroup::kOutline, &outlineEnabled, &outlineCollapsed, &outlineDepth,
         &outlineSize, &outlineColor, &outlineOp, "outline"},
    };
    for (const Layer& layer : layers)
    {
        ZePanel* panel = build.Section(window, nullptr, layer.caption, 1, layer.collapsed, nullptr);
        if (layer.enabled != nullptr)
            build.Enable(panel, *layer.enabled);
        new ZeLayoutGrid(panel, 2);
        // Add first builds a help text from the empty help string; the SetHelp that follows
        // replaces it with one naming the layer. For the Outline row it says that Depth sets the
        // opacity of the outline. Color and Op below work the same way.
        build.Percent(panel, {"Depth", "Depth", ""}, *layer.depth)
            ->SetHelp(Join("<name>Depth</name> sets the opacity of the ", layer.what, "."));
        // Comparing addresses tells the glow's size from the outline's. Both run from 1 to 64, but
        // the glow resets to 16 while the outline resets to its size at opening: opened with 3, it
        // goes back to 3. Background and Main have a null size and get no control. A further row
        // with a size would need its own branch, since the second one always edits outlineSize.
        if (layer.size == &glowSize)
            build.Int(panel, {"Size", "Size", "sets the distance that the glow reaches from the text."}, glowSize, 1,
                      64, 16);
        else if (layer.size != nullptr)
            build.Int(panel, {"Size", "Size", "sets the distance that the outline reaches from the glyphs."},
                      outlineSize, 1, 64, outlineSize);
        build.Color(panel, {"Color", "Color", ""}, *layer.color)
            ->SetHelp(Join("<name>Color</name> sets the colour of the ", layer.what, "."));
        build.BlendMode(panel, {"Op", "Op", ""}, *layer.op)
            ->SetHelp(Join("<name>Op</name> sets the pixel operation used to paint the ", layer.what, "."));
    }

    auto* edit = ZeEdit::ZeEdit_MultiLine(&window, ZeString(), text, false);
    // This ties the edit to the item's own string, so the item must not go before the edit does.
    edit->text = &text;
    edit->layoutRatio.y = 100;
    edit->flags.collapsable = true;
    edit->SetCollapsed(ZeBoolBinding::Outside(&textCollapsed));
    edit->SetCaption(Latin("Text"), 2);
    edit->SetHelp(Latin("<name>Text</name> contains the text to be rendered. If not specified, the "
                        "<reference>Name</reference> is used instead."));
    // The edit is not made through the builder, so without this call typing would not raise the
    // item's change event.
    Forward(*this, edit);
    window.SetOverlayControl(edit);
}

// ---- Order ----

void ZeCustomGUIOrderItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
    EditorBuilder build(*this);
    ZePanel* panel =
        build.Section(window, nullptr, "Font", 1, nullptr, "<name>Font</name> controls the text rendering properties.");
    // Set by hand because Section was given no flag to bind: the section can be collapsed, but
    // that state is not kept in any field of the item.
    panel->flags.collapsable = true;
    ZeSideLayout::ZeSideLayout_Top(panel);
    build.Check(panel, {"Space is newline", "SpaceIsNewline", nullptr}, spaceIsNewline);
    build.Check(panel, {"Uppercase", "UpperCase", nullptr}, upperCase);

    // From here on this grid is the panel's last layout, so the two check boxes stay in the strip
    // above it. In four columns a label takes one and a span of 3 fills the row, giving Depth and
    // Font a row each; Color with Layout, and Shift X with Shift Y, then share one.
    auto* grid = new ZeLayoutGrid(panel, 4);
    ZeValueButton* depth = build.Percent(panel, {"Depth", "Depth", "sets the opacity of the text."}, textDepth);
    grid->SetColumnSpan(depth, 3, true);
    ZeSwitcher* font = build.Choice(panel, {"Font", "Font", "sets the font used for the text."},
                                    new ZeValueBinding_FontRole(ZeValueRef<int32_t>(&textFont)));
    grid->SetColumnSpan(font, 3, true);
    build.Color(panel, {"Color", "Color", "sets the text colour."}, textColor);
    // The builder has no helper for a selector, so the control is made here and passed to Add
    // directly, which still gives it label, help and forwarding.
    build.Add(panel, {"Layout", "Layout", "sets the alignment of the text."},
              new ZeSelector(panel, Latin("Layout"), new ZeValueBinding_Alignment(ZeValueRef<int32_t>(&textLayout)),
                             true, true));
    build.Int(panel, {"Shift X", "ShiftX", "moves the text horizontally."}, textShiftX, -256, 256, 0);
    build.Int(panel, {"Shift Y", "ShiftY", "moves the text vertically."}, textShiftY, -256, 256, 0);
}

// ---- Panel ----

void ZeCustomGUIPanelItem::CreateEditor(ZeControl& window)
{
    // The sections below are all added to this one column, so they stack in the order in which
    // they are created.
    ZeLayout* column = SpacerAndColumn(*this, window);
    EditorBuilder build(*this);

    ZePanel* blur = build.Section(window, column, "Blur overlay", 2, &blurCollapsed,
                                  "<name>Blur overlay</name> fills the panel with the blurred version of the "
                                  "background.");
    build.Enable(blur, enableBlur);
    new ZeLayoutGrid(blur, 2);
    build.Percent(blur, {"Depth", "Depth", "sets the opacity of the blurred background."}, blurAmount, 1.0);
    build.BlendMode(blur, {"Op", "Op", "sets the pixel operation used to paint the blurred background."}, blurOp);

    ZePanel* adjustment = build.Section(window, column, "Adjustment", 2, &adjustmentCollapsed,
                                        "<name>Adjustment</name> alters the background image.");
    build.Enable(adjustment, enableAdjustment);
    new ZeLayoutGrid(adjustment, 2);
    // Percent is limited to 0 to 1, while these fields need other ranges: -1 to 1 is shown as -100
    // to 100 percent, and the contrast's 0 to 2 as 0 to 200. No reset is passed, as in the shorter
    // form of Percent.
    const auto ratio = [](double& value, double low, double high)
    { return new ZeValueBindingPercent(ZeValueRef<double>(&value), low, high); };
    build.Value(adjustment, {"Brightness", "Brightness", "changes the brightness of the background."},
                ratio(brightness, -1.0, 1.0));
    build.Value(adjustment, {"Contrast", "Contrast", "changes the contrast of the background."},
                ratio(contrast, 0.0, 2.0));
    build.Value(adjustment, {"Hue", "Hue", "turns the hue of the background."}, ratio(hue, -1.0, 1.0));
    build.Value(adjustment, {"Saturation", "Saturation", "changes the saturation of the background."},
                ratio(saturation, -1.0, 1.0));

    ZePanel* fill = build.Section(window, column, "Color overlay", 2, &fillCollapsed,
                                  "<name>Color overlay</name> fills the panel with a colour or gradient.");
    build.Enable(fill, enableFill);
    // The check box needs this strip as the last layout. The grid made right after it takes over
    // for the labelled controls.
    ZeSideLayout::ZeSideLayout_Top(fill);
    build.Check(fill, {"Enable gradient", "", "fills the panel with a gradient of the two colours."}, enableGradient);
    new ZeLayoutGrid(fill, 2);
    build.Percent(fill, {"Depth", "Depth", "sets the opacity of the fill."}, fillDepth, 0.2);
    build.Color(fill, {"Color 1", "Color1", "sets the fill colour, or the first colour of the gradient."}, fillColor1);
    build.Color(fill, {"Color 2", "Color2", "sets the second colour of the gradient."}, fillColor2);
    build.BlendMode(fill, {"Op", "Op", "sets the pixel operation used to paint the fill."}, fillOp);
    // The field stores only a number; kGradientTypeTable links it to the names, with
    // FindGradientType for the way from text to number.
    build.Choice(fill, {"Gradient", "Gradient", "sets the direction and shape of the gradient."},
                 new ZeNamedChoiceBinding(ZeValueRef<int32_t>(&gradientType), kGradientTypeTable));

    ZePanel* border = build.Section(window, column, "Border", 2, &borderCollapsed,
                                    "<name>Border</name> paints a coloured outline around the panel.");
    build.Enable(border, enableBorder);
    new ZeLayoutGrid(border, 2);
    build.Percent(border, {"Depth", "Depth", "sets the opacity of the outline."}, borderDepth);
    build.Int(border, {"Width", "Width", "sets the width of the outline in pixels."}, borderWidth, 1, 64, 1);
    build.Color(border, {"Color", "Color", "sets the colour of the outline."}, borderColor);
    build.BlendMode(border, {"Op", "Op", "sets the pixel operation used to paint the outline."}, borderOp);

    // The template section is the list of display templates itself.
    ZeTemplateCollection::GetDisplays();
    // The list is kept in a member, so it can be reached after this method returns; opening
    // another editor for the same item overwrites the pointer with the newer list.
    templateList = CreateDisplayTemplateList(&window, Latin("Templates"), templateIndex);
    // Picking a template is a selection and not a plain value change, so it goes to the item's own
    // OnTemplatePicked and not through Forward.
    templateList->SelectionChangedEvent.AddHandler(templateList,
                                                   [this](ZeControlEventArgs& args) { OnTemplatePicked(args); });
    // The list takes the place of a section panel, so the steps that Section would do are repeated
    // here: ratio 0, the collapsable flag, the bound collapsed state and the place in the column.
    templateList->layoutRatio.y = 0;
    templateList->flags.collapsable = true;
    templateList->SetCollapsed(ZeBoolBinding::Outside(&templateCollapsed));
    column->AddControl(templateList);
    build.Enable(templateList, enableTemplate);
    ZeSideLayout::ZeSideLayout_Top(templateList);
    build.Percent(templateList, {"Depth", "", "sets the opacity of the template image."}, templateDepth, 1.0);
    // Bound as a plain factor and not as a percentage: it runs from 0.1 to 2.0 and resets to 1.0.
    build.Value(
        templateList,
        {"Resize", "", "resizes the control corners: it does not change the control size, only its visual appearance."},
        new ZeValueBindingDouble(ZeValueRef<double>(&resize), 0.1, 2.0, 1.0));
}

// ---- Image ----

void ZeCustomGUIImageItem::CreateEditor(ZeControl& window)
{
    ZeLayout* column = SpacerAndColumn(*this, window);
    EditorBuilder build(*this);

    ZePanel* main = build.Section(window, column, "Main", 1, nullptr, nullptr);
    ZeSideLayout::ZeSideLayout_Top(main);
    // Elements of a braced list are evaluated from left to right, so the buttons enter the strip
    // in the order written. The code below addresses them by position, so inserting or moving one
    // means adjusting the index 6, the bound 7 and the test for 2.
    ZeButton* buttons[] = {
        build.Button(main, "Load stock image", [this] { AskImageFile(true); }),
        build.Button(main, "Load image", [this] { AskImageFile(false); }),
        build.Button(main, IconContent(kZeIconRotateLeft, ""), [this] { RotateImageLeft(); }),
        build.Button(main, IconContent(kZeIconRotateRight, ""), [this] { RotateImageRight(); }),
        build.Button(main, "Mirror H", [this] { MirrorImageHorizontally(); }),
        build.Button(main, "Mirror V", [this] { MirrorImageVertically(); }),
        build.Button(main, "HQ resize", [this] { ResampleImageToItemSize(); }),
    };
    buttons[6]->SetHelp(Latin("<name>HQ resize</name> makes the image itself take its current on-screen "
                              "proportions, which gives a better look when the image's own size was very "
                              "different."));
    // All seven get the same minimum height, but only buttons 2 to 6 get a horizontal ratio of 0;
    // the two load buttons keep the default one.
    for (int32_t i = 0; i < 7; ++i)
    {
        buttons[i]->minimalClientSize.height = 32;
        if (i >= 2)
            buttons[i]->layoutRatio.x = 0;
    }
    new ZeLayoutGrid(main, 2);
    build.Percent(main, {"Depth", "Depth", "sets the opacity of the image."}, depth, 1.0);
    build.BlendMode(main, {"Op", "Op", "sets the pixel operation used to paint the image."}, op);
    ZeSideLayout::ZeSideLayout_Bottom(main);

    ZePanel* maskPanel = build.Section(window, column, "Mask", 1, nullptr, nullptr);
    ZeSideLayout::ZeSideLayout_Top(maskPanel);
    ZeButton* maskButtons[] = {
        build.Button(maskPanel, "Load mask", [this] { AskMaskFile(); }),
        build.Button(maskPanel, "Clear mask", [this] { ClearMask(); }),
        build.Button(maskPanel, "Invert", [this] { InvertMask(); }),
    };
    for (ZeButton* button : maskButtons)
        button->minimalClientSize.height = 32;
    // Index 2 is the Invert button, the only one of the three whose horizontal ratio is set to 0.
    maskButtons[2]->layoutRatio.x = 0;
}

// ---- Slider ----

void ZeCustomGUISliderItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
    EditorBuilder build(*this);

    ZePanel* fill = build.Section(window, nullptr, "Color fill", 1, nullptr,
                                  "<name>Color fill</name> paints the slider with a colour, for a slider without "
                                  "any images.");
    build.Enable(fill, showColors);
    // Four columns hold two pairs of label and colour button, so both colours fit in one row.
    new ZeLayoutGrid(fill, 4);
    build.Color(fill, {"Color", "", "sets the colour of the highlight bar that shows the slider's position."}, color);
    build.Color(fill, {"Color bg", "", "sets the colour of the background that always covers the whole slider."},
                colorBg);

    ZeLayout* column = ZeLineLayout::ZeLineLayout_Vertical(&window);
    (void)column;
}

// ---- XYPad ----

void ZeCustomGUIXYPadItem::CreateEditor(ZeControl& window)
{
    // Called for its effects on the window, the base editor's controls and the vertical layout;
    // this item adds no control of its own, so the returned layout is not needed.
    ZeLayout* column = SpacerAndColumn(*this, window);
    (void)column;
}
