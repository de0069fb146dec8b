// The item editors of the Panel, Text, Image, Slider, XYPad and Order items: the controls each
// adds to the item settings window below the settings panel and the flag switches, every one bound
// to a field of the item and forwarding its changes to the item's change event.
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "customgui/designer/ZeCustomGUIItemPanels.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "plugin/editors/panel/ZePluginEditorPanel.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "templates/ZeTemplateCollection.h"

#include <string>

namespace
{
using Builder = ZeCustomGUIPanelBuilder;

// Shared by the icon buttons and the text buttons of the Image editor, so that neighbours in one
// row are asked for the same height.
constexpr int32_t kImageButtonHeight = 32;

// The default editor's spacer at the top, then the vertical column the blocks stack in.
ZeLayout* SpacerAndColumn(ZeCustomGUIItem& item, ZeControl& window)
{
    // The qualified name calls the base class's version directly. Called by virtual dispatch
    // through item, it would land in the derived CreateEditor that is using this helper and never
    // end.
    item.ZeCustomGUIItem::CreateEditor(window);
    // The column is made after the default editor has put its own controls in the window. Callers
    // hand it to each block they want stacked here; a section given a null column goes in a strip
    // of its own instead.
    return ZeLineLayout::ZeLineLayout_Vertical(&window);
}

// A section that is never folded: the blocks make sections collapsable by default.
ZePanel* FixedSection(ZeCustomGUIItem& item, ZeControl& parent, ZeLayout* column, const ZeCustomGUISection& section)
{
    ZePanel* panel = Builder::AddSection(item, parent, column, section);
    // This has to follow AddSection, which sets the flag itself. The sections made this way carry
    // no collapsed flag of the item (Main and Mask name none, Color fill passes null), so a fold
    // would have no field to be kept in.
    panel->flags.collapsable = false;
    return panel;
}

// A button showing a standard icon, in the target's last layout.
ZeButton* AddIconButton(Builder& build, int32_t icon, const char* help, std::function<void()> onClick)
{
    // Caption and id are empty because the icon set below takes the place of the text; the help is
    // what tells the user what the button does.
    ZeButton* button = build.AddButton("", "", help, std::move(onClick), kImageButtonHeight);
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, 24);
    button->SetContent(content);
    return button;
}

// A template list in the row with a top strip for its labelled controls: the list is built by make,
// kept by the item through keep and runs picked on its change.
template <class Make, class Picked>
ZeListBox* AddTemplateList(ZeLayout& row, ZeListBox*& keep, Make make, Picked picked)
{
    // The order matters: the list is made, then stored in the item's pointer, then given its
    // handler. A handler that works on the item therefore finds the pointer already set, however
    // early it runs.
    ZeListBox* list = make();
    keep = list;
    // The handlers passed in capture the item as a plain pointer, so the item has to outlive the
    // list.
    list->SelectionChangedEvent.AddHandler(list, picked);
    row.AddControl(list);
    // New controls go in the last layout of their target. Making the strip here means that a
    // caller who next points its builder at the returned list gets its Depth or Resize control
    // above the entries.
    ZeSideLayout::ZeSideLayout_Top(list);
    return list;
}

// One load button and its clear button side by side in a new top strip of the page; the Slider
// editor's pair carries no help text, the others say what they do.
void AddImageRow(Builder& build, const char* load, const char* clear, ZeBitmap& image,
                 bool (ZeCustomGUIItem::*loader)(ZeBitmap&), bool withHelp = true)
{
    // Each call opens a fresh strip, so successive calls give rows stacked from the top. It also
    // takes over from a layout made earlier on the page, such as the grid of the Slider's corner
    // sizes.
    ZeSideLayout::ZeSideLayout_Top(&build.GetTarget());
    // The text is built in a local string because it is joined from the caption; c_str() below
    // stays valid until the function returns. Without help the string is empty, so the buttons get
    // an empty text and not a null pointer.
    const std::string loadHelp =
        withHelp ? std::string("<name>") + load + "</name> loads this image of the control from a file."
                 : std::string();
    const std::string clearHelp =
        withHelp ? std::string("<name>") + clear + "</name> removes this image of the control." : std::string();
    // The member pointer chooses how the file is read and the bitmap reference chooses where it
    // goes, so one loader serves several image fields of an item. Clearing needs just the bitmap.
    build.AddLoadImageButton("", load, image, loader, loadHelp.c_str());
    build.AddClearImageButton("", clear, image, clearHelp.c_str());
}
// The "Images" tab holder of a kind with template and own-image pages (a tab change marks the
// item's images stale) and its "Template" page, whose "To all" copies the images; returns the page.
ZePanel* AddImagesTabs(ZeCustomGUIItem& item, ZeControl& window, ZeLayout* column, bool& reloadImages,
                       ZeTabSetHolder*& tabs)
{
    // The holder goes back through the reference parameter because the caller still needs it, to
    // add its Custom page and to bind the selected tab.
    tabs = Builder::AddTabHolder(item, window, column, ZeString("Images"));
    // The capture refers to the item's own field and not to this function's parameter, so it stays
    // good after the return for as long as the item lives. The handler loads nothing itself; it
    // just raises the flag.
    tabs->tabSet->ChangeEvent.AddHandler(tabs, [&reloadImages](ZeControlEventArgs&) { reloadImages = true; });
    // This page is added before the caller's Custom page, which fixes the order of the tabs.
    ZePanel* templates = Builder::AddTabPage(*tabs, ZeString("Templates"));
    templates->SetCaption(ZeString("Template"), 2);
    item.AddToAllButton(*templates, ZeCustomGUIGroup::kImages);
    return templates;
}
} // namespace

// ---- Text ----

void ZeCustomGUITextItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
    // One row of the table below: the section's header data and the item fields its controls edit.
    // The pointers lead to the fields themselves, so the controls stay bound to the item after the
    // table is gone.
    struct Layer
    {
        ZeCustomGUISection section;
        double* depth;
        // Null for a layer without a size, in which case sizeHelp is null too and no Size control
        // is made. Background and Main are such layers.
        int32_t* size;
        ZeColor* color;
        int32_t* op;
        const char* depthHelp;
        const char* sizeHelp;
        const char* colorHelp;
        const char* opHelp;
    };
    // The order here is the order on screen. Main has neither a collapsed nor an enabled field, so
    // the text itself gets no switch and cannot be folded, while the other three layers have both.
    const Layer layers[] = {
        {{"Background", "Background", "", &backgroundCollapsed, &backgroundEnabled, "TextBackground", &backgroundPreset,
          ZeCustomGUIGroup::kBackground},
         &backgroundDepth,
         nullptr,
         &backgroundColor,
         &backgroundOp,
         "<name>Depth</name> sets the opacity of the background.",
         nullptr,
         "<name>Color</name> sets the background colour.",
         "<name>Op</name> sets the pixel operation used to paint the background."},
        {{"Main", "Main", "", nullptr, nullptr, "TextMain", &mainPreset, ZeCustomGUIGroup::kText},
         &depth,
         nullptr,
         &color,
         &op,
         "<name>Depth</name> sets the opacity of the text.",
         nullptr,
         "<name>Color</name> sets the text colour.",
         "<name>Op</name> sets the pixel operation used to paint the text."},
        {{"OuterGlow", "Outer glow", "", &glowCollapsed, &glowEnabled, "TextOuterGlow", &outerGlowPreset,
          ZeCustomGUIGroup::kOuterGlow},
         &glowDepth,
         &glowSize,
         &glowColor,
         &glowOp,
         "<name>Depth</name> sets the opacity of the outer glow.",
         "<name>Size</name> sets the distance that the glow reaches from the text.",
         "<name>Color</name> sets the glow colour.",
         "<name>Op</name> sets the pixel operation used to paint the glow."},
        {{"Outline", "Outline", "", &outlineCollapsed, &outlineEnabled, "TextOutline", &outlinePreset,
          ZeCustomGUIGroup::kOutline},
         &outlineDepth,
         &outlineSize,
         &outlineColor,
         &outlineOp,
         "<name>Depth</name> sets the opacity of the outline.",
         "<name>Size</name> sets the distance that the outline reaches from the glyphs.",
         "<name>Color</name> sets the outline colour.",
         "<name>Op</name> sets the pixel operation used to paint the outline."},
    };
    for (const Layer& layer : layers)
    {
        // Each layer in a top strip of its own, so that they stack from the top.
        ZePanel* panel = Builder::AddSection(*this, window, nullptr, layer.section);
        // Sections start out foldable, so the flag is taken away from a layer that has no field to
        // remember its state, which here is Main.
        panel->flags.collapsable = layer.section.collapsed != nullptr;
        // The grid attaches itself to the panel it is given, so the pointer is not kept. It must
        // exist before the controls are added, since they go in the panel's last layout.
        new ZeLayoutGrid(panel, 2);
        Builder build(*this, *panel);
        // The argument after the range is the default value. Passing the field itself makes the
        // default whatever it holds when the editor is built: a layer opened at 0.4 gets 0.4 as
        // its default.
        build.AddPercent("Depth", "Depth", *layer.depth, 0.0, 1.0, *layer.depth, layer.depthHelp);
        // The null test guards the dereferences in the call. Comparing the address with that of
        // glowSize singles out the glow layer, whose default is fixed at 16; the outline takes its
        // current size as the default.
        if (layer.size != nullptr)
            build.AddInt("Size", "Size", *layer.size, 1, 64, layer.size == &glowSize ? 16 : *layer.size,
                         layer.sizeHelp);
        build.AddColor("Color", "Color", *layer.color, layer.colorHelp);
        build.AddChoice("Op", "Op", *layer.op, ZeCustomGUIEnum::PixelOperation, layer.opHelp);
    }

    // The text fills what the panels leave below them.
    auto* edit = ZeEdit::ZeEdit_MultiLine(&window, ZeString(), text, false);
    // The edit is pointed at the item's own string, so the item must outlive the edit.
    edit->text = &text;
    // The large vertical ratio is what lets the edit claim the height left over; compare the ratio
    // of 0 given to the Panel editor's template list, which is to claim none.
    edit->layoutRatio.y = 100;
    edit->flags.collapsable = true;
    // The fold state lives in the item and not in the control, so it is still there when the
    // editor is built again for the same item.
    edit->SetCollapsed(ZeBoolBinding::Outside(&textCollapsed));
    edit->SetCaption(ZeString("Text"), 2);
    edit->SetHelp(ZeString("<name>Text</name> contains the text to be rendered. If not specified, the "
                           "<reference>Name</reference> is used instead."));
    // This edit is made by hand and not by a builder call, so its changes have to be forwarded
    // explicitly. Without this line, typing would not raise the item's change event.
    Builder::Forward(*this, *edit);
    window.SetOverlayControl(edit);
}

// ---- Order ----

void ZeCustomGUIOrderItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
    // Only the id, caption and help are filled in. The preset fields keep their defaults because
    // the presets are attached separately below, under a word that is not this section's own.
    ZeCustomGUISection section;
    section.id = "Font";
    section.caption = "Font";
    section.help = "<name>Font</name> controls the text rendering properties.";
    ZePanel* panel = Builder::AddSection(*this, window, nullptr, section);
    // Units and Order items share one set of font presets.
    SetupPanelPresets(*panel, ZeString("UnitsFont"), fontPreset);

    Builder build(*this, *panel);
    // Both checks are added before the grid exists, which keeps them out of its cells. Moving the
    // grid up would shift the fields that follow.
    build.AddCheck("SpaceIsNewline", "Space is newline", spaceIsNewline, nullptr, true);
    build.AddCheck("UpperCase", "Uppercase", upperCase, nullptr, false);
    // Four columns hold two labelled controls side by side. A control that spans three fills the
    // row after its label (1 + 3 = 4), so Depth and Font get a row each, while Color shares one
    // with Layout, and Shift X with Shift Y.
    auto* grid = new ZeLayoutGrid(panel, 4);
    grid->SetColumnSpan(build.AddPercent("Depth", "Depth", textDepth, 0.0, 1.0, textDepth,
                                         "<name>Depth</name> sets the opacity of the text."),
                        3, true);
    grid->SetColumnSpan(build.AddChoice("Font", "Font", textFont, ZeCustomGUIEnum::TextRole,
                                        "<name>Font</name> sets the font used for the text."),
                        3, true);
    build.AddColor("Color", "Color", textColor, "<name>Color</name> sets the text colour.");
    // The builder calls used here have no alignment selector, so it is put together by hand: a
    // binding to the integer field, then help, label and forwarding as separate steps. Leaving out
    // the last would let the field change without the item hearing of it.
    auto* layout = new ZeSelector(panel, ZeString("Layout"),
                                  new ZeValueBinding_Alignment(ZeValueRef<int32_t>(&textLayout)), true, true);
    layout->SetHelp(ZeString("<name>Layout</name> sets the alignment of the text."));
    ZeControlBuilder::AddWithLabel(panel, ZeContentPtr(ZeString("Layout"), 24), layout);
    Builder::Forward(*this, *layout);
    // The range is symmetric around the default of 0, so the text can be moved either way.
    build.AddInt("ShiftX", "Shift X", textShiftX, -256, 256, 0, "<name>Shift X</name> moves the text horizontally.");
    build.AddInt("ShiftY", "Shift Y", textShiftY, -256, 256, 0, "<name>Shift Y</name> moves the text vertically.");
}

// ---- Panel ----

void ZeCustomGUIPanelItem::CreateEditor(ZeControl& window)
{
    ZeLayout* column = SpacerAndColumn(*this, window);
    // The flags and the preset are taken by reference because their addresses go into the section:
    // they must be the item's fields, never copies. collapsed and enabled have the same type, so
    // swapping them in a call still compiles and would make folding a section switch its effect.
    const auto section = [&](const char* id, const char* caption, const char* help, bool& collapsed, bool& enabled,
                             const char* presetWord, ZeCurrentPreset& preset, int32_t group)
    {
        // The section data is a temporary for this one call; what lasts are the addresses of the
        // item's fields inside it. The values are matched by position, so they must follow the
        // order of the struct's members.
        ZeCustomGUISection s{id, caption, help, &collapsed, &enabled, presetWord, &preset, group, 2};
        ZePanel* panel = Builder::AddSection(*this, window, column, s);
        return panel;
    };

    ZePanel* blur = section("Blur", "Blur overlay",
                            "<name>Blur overlay</name> fills the panel with the blurred version of the "
                            "background.",
                            blurCollapsed, enableBlur, "Panel_Blur", blurPreset, ZeCustomGUIGroup::kPanelBlur);
    new ZeLayoutGrid(blur, 2);
    // One builder serves the whole editor. SetTarget moves it to the next panel, and controls
    // added before that call still land in the previous one.
    Builder build(*this, *blur);
    build.AddPercent("Depth", "Depth", blurAmount, 0.0, 1.0, 1.0,
                     "<name>Depth</name> sets the opacity of the blurred background.");
    build.AddChoice("Op", "Op", blurOp, ZeCustomGUIEnum::PixelOperation,
                    "<name>Op</name> sets the pixel operation used to paint the blurred background.");

    ZePanel* adjustment =
        section("Adjustment", "Adjustment", "<name>Adjustment</name> alters the background image.", adjustmentCollapsed,
                enableAdjustment, "Panel_Adjustment", adjustmentPreset, ZeCustomGUIGroup::kPanelAdjustment);
    // The layout may be made before or after SetTarget, since it is told its panel directly. What
    // counts is that both come before the first control.
    new ZeLayoutGrid(adjustment, 2);
    build.SetTarget(*adjustment);
    // The four adjustments take their current values as defaults, whereas the blur's Depth above
    // has a fixed default of 1.0.
    build.AddPercent("Brightness", "Brightness", brightness, -1.0, 1.0, brightness,
                     "<name>Brightness</name> changes the brightness of the background.");
    build.AddPercent("Contrast", "Contrast", contrast, 0.0, 2.0, contrast,
                     "<name>Contrast</name> changes the contrast of the background.");
    build.AddPercent("Hue", "Hue", hue, -1.0, 1.0, hue, "<name>Hue</name> turns the hue of the background.");
    build.AddPercent("Saturation", "Saturation", saturation, -1.0, 1.0, saturation,
                     "<name>Saturation</name> changes the saturation of the background.");

    ZePanel* fill = section("Fill", "Color overlay",
                            "<name>Color overlay</name> fills the panel with a colour or "
                            "gradient.",
                            fillCollapsed, enableFill, "Panel_Fill", fillPreset, ZeCustomGUIGroup::kPanelFill);
    build.SetTarget(*fill);
    // Added before the grid is made, so the check sits outside the two-column grid that holds the
    // rest of the section.
    build.AddCheck("", "Enable gradient", enableGradient,
                   "<name>Enable gradient</name> fills the panel with a gradient of the two colours instead of the "
                   "first colour.",
                   true);
    new ZeLayoutGrid(fill, 2);
    // The fixed default of 0.2 is much lower than the 1.0 of the blur and template depths, so at
    // its default the overlay tints the panel and does not cover it.
    build.AddPercent("Depth", "Depth", fillDepth, 0.0, 1.0, 0.2, "<name>Depth</name> sets the opacity of the fill.");
    build.AddColor("Color1", "Color 1", fillColor1,
                   "<name>Color 1</name> sets the fill colour, or the first colour of the gradient.");
    // The second colour and the gradient type are offered whether or not the gradient is enabled;
    // the check does not hide them.
    build.AddColor("Color2", "Color 2", fillColor2, "<name>Color 2</name> sets the second colour of the gradient.");
    build.AddChoice("Op", "Op", fillOp, ZeCustomGUIEnum::PixelOperation,
                    "<name>Op</name> sets the pixel operation used to paint the fill.");
    build.AddChoice("Gradient", "Gradient", gradientType, ZeCustomGUIEnum::GradientType,
                    "<name>Gradient</name> sets the direction and shape of the gradient.");

    ZePanel* border =
        section("Border", "Border", "<name>Border</name> paints a coloured outline around the panel.", borderCollapsed,
                enableBorder, "Panel_Border", borderPreset, ZeCustomGUIGroup::kPanelBorder);
    new ZeLayoutGrid(border, 2);
    build.SetTarget(*border);
    build.AddPercent("Depth", "Depth", borderDepth, 0.0, 1.0, borderDepth,
                     "<name>Depth</name> sets the opacity of the outline.");
    // The lower limit of 1 means that the width cannot be used to remove the border; the section's
    // own enable switch does that.
    build.AddInt("Width", "Width", borderWidth, 1, 64, 1,
                 "<name>Width</name> sets the width of the outline in pixels.");
    build.AddColor("Color", "Color", borderColor, "<name>Color</name> sets the colour of the outline.");
    build.AddChoice("Op", "Op", borderOp, ZeCustomGUIEnum::PixelOperation,
                    "<name>Op</name> sets the pixel operation used to paint the outline.");

    // The template section is the list of display templates itself; the collection is read here so
    // that the list is never empty merely because nothing has asked for a display template yet.
    ZeTemplateCollection::GetDisplays();
    // This list is a section in its own right, so it is set up here and not through
    // AddTemplateList: it is placed in the column, can be folded and has an enable button. Its
    // pointer is kept in the item as soon as the list exists, before the handler is attached.
    templateList = CreateDisplayTemplateList(&window, ZeString("Templates"), templateIndex);
    templateList->SelectionChangedEvent.AddHandler(templateList,
                                                   [this](ZeControlEventArgs& args) { OnTemplatePicked(args); });
    // A ratio of 0 keeps the list from claiming spare height, which leaves room for the shadow
    // panel that follows it in the column.
    templateList->layoutRatio.y = 0;
    templateList->flags.collapsable = true;
    templateList->SetCollapsed(ZeBoolBinding::Outside(&templateCollapsed));
    column->AddControl(templateList);
    AddToAllButton(*templateList, ZeCustomGUIGroup::kImages);
    Builder::AddEnableButton(*this, *templateList, enableTemplate);
    // The strip must come before the two controls below, so that they are placed above the entries
    // and not in whatever layout the list had last.
    ZeSideLayout::ZeSideLayout_Top(templateList);
    build.SetTarget(*templateList);
    build.AddPercent("", "Depth", templateDepth, 0.0, 1.0, 1.0,
                     "<name>Depth</name> sets the opacity of the template image.");
    build.AddPercent("", "Resize", resize, 0.1, 2.0, 1.0,
                     "<name>Resize</name> resizes the control corners: it does not change the control size, only its "
                     "visual appearance.");
    // The colour adjustment is nested in the list itself, in a strip along its bottom, so it folds
    // away together with the list. Its own fold flag is separate from the list's.
    CreateColorizePanel(*templateList, ZeSideLayout::ZeSideLayout_Bottom(templateList), colorAdjustment,
                        &colorizeCollapsed, ZeString("Colorize"), nullptr, ZeCustomGUIGroup::kColorize);

    CreateShadowPanel(window, column);
}

// ---- Image ----

void ZeCustomGUIImageItem::CreateEditor(ZeControl& window)
{
    ZeLayout* column = SpacerAndColumn(*this, window);
    // Just the id and caption are given: the section gets no fold flag, enable switch or presets
    // of its own.
    ZePanel* main = FixedSection(*this, window, column, {"Main", "Main"});
    Builder build(*this, *main);
    ZeSideLayout::ZeSideLayout_Top(main);
    // Both load buttons run the same method; the argument decides between the stock images (true)
    // and a file (false).
    build.AddButton(
        "", "Load stock image", "<name>Load stock image</name> loads the image from the framework's stock images.",
        [this] { AskImageFile(true); }, kImageButtonHeight);
    build.AddButton(
        "", "Load image", "<name>Load image</name> loads the image from a file.", [this] { AskImageFile(false); },
        kImageButtonHeight);
    // The calls that fill this array also create the buttons. A braced list is evaluated from left
    // to right, so the order written here is the order in the row; as plain function arguments
    // they could be created in any order.
    ZeButton* narrow[] = {
        AddIconButton(build, kZeIconRotateLeft, "<name>Rotate left</name> turns the image counter-clockwise.",
                      [this] { RotateImageLeft(); }),
        AddIconButton(build, kZeIconRotateRight, "<name>Rotate right</name> turns the image clockwise.",
                      [this] { RotateImageRight(); }),
        build.AddButton(
            "", "Mirror H", "<name>Mirror H</name> mirrors the image left to right.",
            [this] { MirrorImageHorizontally(); }, kImageButtonHeight),
        build.AddButton(
            "", "Mirror V", "<name>Mirror V</name> mirrors the image top to bottom.",
            [this] { MirrorImageVertically(); }, kImageButtonHeight),
        build.AddButton(
            "", "HQ resize",
            "<name>HQ resize</name> makes the image itself take its current on-screen proportions, which "
            "gives a better look when the image's own size was very different.",
            [this] { ResampleImageToItemSize(); }, kImageButtonHeight),
    };
    for (ZeButton* button : narrow)
        button->layoutRatio.x = 0;
    // Made after the buttons, so that Depth and Op go in the grid and not at the end of the button
    // row.
    new ZeLayoutGrid(main, 2);
    build.AddPercent("Depth", "Depth", depth, 0.0, 1.0, 1.0, "<name>Depth</name> sets the opacity of the image.");
    build.AddChoice("Op", "Op", op, ZeCustomGUIEnum::PixelOperation,
                    "<name>Op</name> sets the pixel operation used to paint the image.");
    CreateColorizePanel(*main, ZeSideLayout::ZeSideLayout_Bottom(main), colorAdjustment, &colorizeCollapsed,
                        ZeString("Colorize"), nullptr, ZeCustomGUIGroup::kColorize);

    // The mask has a section of its own because its buttons edit the mask and leave the picture
    // alone. The builder is moved here, and needs a new strip on the new panel.
    ZePanel* maskPanel = FixedSection(*this, window, column, {"Mask", "Mask"});
    build.SetTarget(*maskPanel);
    ZeSideLayout::ZeSideLayout_Top(maskPanel);
    build.AddButton(
        "", "Load mask",
        "<name>Load mask</name> takes the alpha channel of a picture from a file as the mask that cuts the image.",
        [this] { AskMaskFile(); }, kImageButtonHeight);
    build.AddButton(
        "", "Clear mask", "<name>Clear mask</name> removes the mask, so the whole image shows.",
        [this] { ClearMask(); }, kImageButtonHeight);
    // AddButton returns the button, so the ratio can be set in the same statement. As with the
    // narrow buttons above, Invert keeps its own width while the two mask buttons share the rest.
    build
        .AddButton(
            "", "Invert", "<name>Invert</name> inverts the mask: what it hid shows and what it showed is hidden.",
            [this] { InvertMask(); }, kImageButtonHeight)
        ->layoutRatio.x = 0;

    CreateShadowPanel(window, column);
}

// ---- Slider ----

void ZeCustomGUISliderItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
    // No column exists yet, so this section goes in a strip of its own at the top. The column is
    // made afterwards and holds the remaining blocks below it.
    ZePanel* fill =
        FixedSection(*this, window, nullptr,
                     {"ColorFill", "Color fill",
                      "<name>Color fill</name> paints the slider with a colour, for a slider without any "
                      "images.",
                      nullptr, &showColors, "SliderColorFill", &colorizeFillPreset, ZeCustomGUIGroup::kBackground});
    new ZeLayoutGrid(fill, 4);
    Builder build(*this, *fill);
    build.AddColor("", "Color", color,
                   "<name>Color</name> sets the colour of the highlight bar that shows the slider's position.");
    build.AddColor("", "Color bg", colorBg,
                   "<name>Color bg</name> sets the colour of the background that always covers the whole slider.");

    ZeLayout* column = ZeLineLayout::ZeLineLayout_Vertical(&window);
    // Filled in by the next call. It has to be kept until BindTabSelection has run.
    ZeTabSetHolder* tabs = nullptr;
    ZePanel* templates = AddImagesTabs(*this, window, column, reloadImages, tabs);
    ZeLayout* lists = ZeLineLayout::ZeLineLayout_Horizontal(templates);
    // The lists show what the collections hold once read; nothing may have read them yet.
    ZeTemplateCollection::GetSliders();
    ZeTemplateCollection::GetSliderBackgrounds();
    // The lambda that makes the list may capture locals by reference because it runs inside the
    // call. The handler runs much later, when those locals are gone, so it captures just the item.
    ZeListBox* thumbs = AddTemplateList(
        *lists, templateList, [&] { return CreateSliderTemplateList(templates, ZeString("Templates"), templateIndex); },
        [this](ZeControlEventArgs& args) { OnSliderTemplatePicked(args); });
    build.SetTarget(*thumbs);
    build.AddPercent("", "Depth", templateDepth, 0.0, 1.0, 1.0, "<name>Depth</name> sets the opacity of the image.");
    // The second list goes in the same horizontal row, to the right of the first. It has its own
    // index, depth and handler, so the track's image is picked independently of the thumb's.
    ZeListBox* tracks = AddTemplateList(
        *lists, trackTemplateList,
        [&]
        { return CreateSliderBackgroundTemplateList(templates, ZeString("Background templates"), trackTemplateIndex); },
        [this](ZeControlEventArgs& args) { OnSliderBackgroundTemplatePicked(args); });
    build.SetTarget(*tracks);
    build.AddPercent("", "Depth", trackTemplateDepth, 0.0, 1.0, 1.0,
                     "<name>Depth</name> sets the opacity of the image.");

    ZePanel* own = Builder::AddTabPage(*tabs, ZeString("Custom"));
    build.SetTarget(*own);
    new ZeLayoutGrid(own, 2);
    // Both corner sizes go in the grid made just above. The image rows after them open their own
    // strips and no longer use it.
    build.AddInt("", "Corner bg X", cornerBgSizeX, 0, 256, cornerBgSizeX,
                 "<name>Corner bg X</name> sets the size of the background image's corner that is not stretched, so "
                 "the background can be resized with minimal loss of quality.");
    build.AddInt("", "Corner bg Y", cornerBgSizeY, 0, 256, cornerBgSizeY,
                 "<name>Corner bg Y</name> sets the same vertically.");
    // The four image rows differ only in captions and target bitmap.
    AddImageRow(build, "Load image", "Clear image", image, &ZeCustomGUIItem::LoadSliderImage, false);
    AddImageRow(build, "Load image shadow", "Clear imageshadow ", imageShadow, &ZeCustomGUIItem::LoadSliderImage,
                false);
    AddImageRow(build, "Load image background", "Clear image background", imageBg, &ZeCustomGUIItem::LoadSliderImage,
                false);
    AddImageRow(build, "Load image hightlight", "Clear image hightlight", imageHighlight,
                &ZeCustomGUIItem::LoadSliderImage, false);
    // Called once both pages exist, so that the item's field can stand for either of them. From
    // here on, custom follows the selected tab.
    Builder::BindTabSelection(*tabs, custom);

    // Both colorize panels fold together: they share one flag.
    CreateColorizePanel(window, column, colorAdjustment, &colorizeCollapsed, ZeString("Colorize"), nullptr,
                        ZeCustomGUIGroup::kColorize);
    // The track has its own adjustment, presets and group, so its colours are edited and copied
    // apart from the thumb's even though the two panels fold as one.
    CreateColorizePanel(window, column, trackColorAdjustment, &colorizeCollapsed, ZeString("Colorize background"),
                        &colorizeBgPreset, ZeCustomGUIGroup::kColorizeBackground);

    ZePanel* unitsPanel =
        Builder::AddSection(*this, window, column,
                            {"Units", "Units",
                             "<name>Units</name> paints units for the slider onto the "
                             "background.",
                             &unitsCollapsed, &showUnits, "SliderUnits", &unitsPreset, ZeCustomGUIGroup::kUnits});
    build.SetTarget(*unitsPanel);
    // The four checks come before the grid, so they form a block of their own above the numeric
    // fields.
    build.AddCheck("ShowUnitText", "Show text", showUnitText, "<name>Show text</name> paints the text of each unit.",
                   true);
    build.AddCheck("ShowUnitLines", "Show lines", showUnitLines, "<name>Show lines</name> paints a line for each unit.",
                   false);
    build.AddCheck("RightBottom", "Right/Bottom", unitRightBottom,
                   "<name>Right/Bottom</name> puts the units on the right or bottom side of the slider instead of "
                   "the left or top.",
                   false);
    build.AddCheck("BothSides", "Both sides lines", unitBothSides,
                   "<name>Both sides lines</name> paints the lines on both sides of the slider.", false);
    auto* grid = new ZeLayoutGrid(unitsPanel, 4);
    // The edit spans three columns to leave room for a long list of units. The controls after it
    // take one column besides their label, which puts two in a row.
    grid->SetColumnSpan(build.AddEdit("Units", "Units", units,
                                      "<name>Units</name> sets the set of units, separated by ';' (for example "
                                      "\"-24dB;-12dB;0dB;+12dB;+24db\" paints five dB units)."),
                        3, true);
    build.AddChoice("Font", "Font", unitsFont, ZeCustomGUIEnum::TextRole,
                    "<name>Font</name> sets which of the custom GUI's text styles paints the unit texts.");
    build.AddPercent("TextDepth", "Text depth", unitTextDepth, 0.0, 1.0, 0.5,
                     "<name>Text depth</name> sets the opacity of the text.");
    build.AddPercent("LineDepth", "Line depth", unitLineDepth, 0.0, 1.0, 0.5,
                     "<name>Line depth</name> sets the opacity of the unit lines.");
    build.AddPercent("SmallLineDepth", "Small depth", unitSmallDepth, 0.0, 1.0, 0.3,
                     "<name>Small depth</name> sets the opacity of the small lines between the big ones.");
    build.AddColor("TextColor", "Text color", unitTextColor, "<name>Text color</name> sets the text colour.");
    build.AddColor("LineColor", "Line color", unitLineColor, "<name>Line color</name> sets the colour of the lines.");
    build.AddChoice("Op", "Op", unitOp, ZeCustomGUIEnum::PixelOperation,
                    "<name>Op</name> sets the pixel operation used to paint the text.");
    // Negative values are allowed for the distances and the border, so units can be moved back
    // over the slider as well as away from it.
    build.AddInt("UnitDistance", "Distance", unitDistance, -256, 256, 0,
                 "<name>Distance</name> sets how far the units are from the slider.");
    build.AddInt("UnitTextDistance", "Text distance", unitTextDistance, -256, 256, 0,
                 "<name>Text distance</name> sets the distance between the unit lines and the text.");
    build.AddInt("UnitBorder", "Border", unitBorder, -256, 256, 0,
                 "<name>Border</name> sets where the units start and end along the track.");
    build.AddInt("UnitWidth", "Width", unitWidth, 1, 32, 3, "<name>Width</name> sets the line width.");
    build.AddInt("UnitLength", "Length", unitLength, 1, 256, 20, "<name>Length</name> sets the line length.");
    build.AddInt("UnitSmallWidth", "Width small", unitSmallWidth, 1, 32, 3,
                 "<name>Width small</name> sets the width of the small lines.");
    build.AddInt("UnitSmallLength", "Length small", unitSmallLength, 1, 256, 10,
                 "<name>Length small</name> sets the length of the small lines.");
    // The upper limit is a named constant and not a number typed here, so the control follows it
    // if it changes. The default of 0 paints no small lines. With five units there are four gaps,
    // so a count of 3 gives 4 x 3 = 12 small lines.
    build.AddInt("UnitSmallCount", "Small count", unitSmallCount, 0, kMaxUnitSmallCount, 0,
                 "<name>Small count</name> sets the number of small lines between two normal lines.");

    CreateUnitsInsidePanel(window, column);
    CreateShadowPanel(window, column);
}

// ---- XYPad ----

void ZeCustomGUIXYPadItem::CreateEditor(ZeControl& window)
{
    ZeLayout* column = SpacerAndColumn(*this, window);
    ZeTabSetHolder* tabs = nullptr;
    ZePanel* templates = AddImagesTabs(*this, window, column, reloadImages, tabs);
    ZeLayout* lists = ZeLineLayout::ZeLineLayout_Horizontal(templates);
    // Read the collections first, so that the lists show them.
    ZeTemplateCollection::GetXYPads();
    // The pad's background list offers the display templates, the same collection the Panel editor
    // uses, so that collection has to be read as well as the pad's own.
    ZeTemplateCollection::GetDisplays();
    ZeListBox* locators = AddTemplateList(
        *lists, templateList, [&] { return CreateXYPadTemplateList(templates, ZeString("Templates"), templateIndex); },
        [this](ZeControlEventArgs& args) { OnLocatorTemplatePicked(args); });
    Builder build(*this, *locators);
    // The locator's default size is 0.3, while the background's is 1.0, though both share the
    // range 0.1 to 2.0.
    build.AddDouble("", "Resize", resize, 0.1, 2.0, 0.3, "<name>Resize</name> sets the size of the locator image.");
    build.AddPercent("", "Depth", templateDepth, 0.0, 1.0, 1.0, "<name>Depth</name> sets the opacity of the image.");
    // The background keeps its own list pointer and index, so picking here leaves the locator's
    // choice alone.
    ZeListBox* backgrounds = AddTemplateList(
        *lists, backgroundTemplateList,
        [&] { return CreateDisplayTemplateList(templates, ZeString("Background templates"), backgroundTemplateIndex); },
        [this](ZeControlEventArgs& args) { OnBackgroundTemplatePicked(args); });
    build.SetTarget(*backgrounds);
    build.AddDouble("", "Resize", resizeBg, 0.1, 2.0, 1.0,
                    "<name>Resize</name> sets the size of the background image.");
    build.AddPercent("", "Depth", templateDepthBg, 0.0, 1.0, 1.0, "<name>Depth</name> sets the opacity of the image.");

    ZePanel* own = Builder::AddTabPage(*tabs, ZeString("Custom"));
    build.SetTarget(*own);
    // Help is left at its default here, so the buttons explain themselves. With no corner sizes to
    // edit, the page needs no grid and consists of the two image rows.
    AddImageRow(build, "Load image", "Clear image", image, &ZeCustomGUIItem::LoadXYPadImage);
    AddImageRow(build, "Load image background", "Clear image background", imageBg, &ZeCustomGUIItem::LoadXYPadImage);
    Builder::BindTabSelection(*tabs, custom);

    CreateColorizePanel(window, column, colorAdjustment, &colorizeCollapsed, ZeString("Colorize"), nullptr,
                        ZeCustomGUIGroup::kColorize);
    // Unlike the Slider's pair, this panel has its own fold flag, so it opens and closes
    // independently of the one above.
    CreateColorizePanel(window, column, backgroundColorAdjustment, &colorizeBgCollapsed,
                        ZeString("Colorize background"), &colorizeBgPreset, ZeCustomGUIGroup::kColorizeBackground);
    // Added last, so the shadow settings end the column, as they do in the Panel, Image and Slider
    // editors.
    CreateShadowPanel(window, column);
}
