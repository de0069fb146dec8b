// The knob and rotator page: the knob's own values and controls, its three further painters and its
// stored form.
#include "editor/KnobPainterItem.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "bindings/ZeValueBinding_Bool.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeValueButton.h"
#include "editor/ButtonSections.h"
#include "editor/ControlPainterSection.h"
#include "editor/EditorStrings.h"
#include "editor/PainterSection.h"
#include "graphics/ZeColorAdjustment.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"

namespace
{
// The height of the band of the knob's own rows.
constexpr int32_t kKnobRowsHeight = 150;
// The base angle is held in radians and its knob spans one full turn; the initial 0.785 of the
// field is an eighth of a turn.
constexpr double kTwoPi = 6.283185307179586;
// The label font's default: "bold" for knobs, "large1" for rotators.
constexpr int32_t kKnobLabelFont = 1;
constexpr int32_t kRotatorLabelFont = 4;

// One check box of the page. The key becomes the control's id, and the row's index picks the
// binding from switchBindings in the constructor, so both lists must keep the same order and
// length.
struct KnobSwitch
{
    const char* key;
    const char* caption;
};
// The check boxes in page order.
constexpr KnobSwitch kKnobSwitches[] = {{"centertext", "Center text"},
                                        {"enabled", "Enabled"},
                                        {"enablemultiimage", "Multi-image by ratio"},
                                        {"hascenterimage", "Has ImageCenter"},
                                        {"hasarc", "Has ImageArc"},
                                        {"hasbackground", "Has ImageBackground"},
                                        {"enablerotation", "Enable rotation"},
                                        {"uppercasename", "Upper-case name"}};

// The colorize record's flags and algorithm with its prefix; a missing key reads as its default.
void LoadColorizeFlags(ColorizeSettings& record, const ZeXMLElement& element)
{
    // Looks a flag up under the record's prefix followed by the name: with the prefix "label",
    // "colorizewithsaturation" is read from "labelcolorizewithsaturation".
    auto flag = [&](const char* name, uint8_t defaultValue) -> uint8_t
    {
        const ZeXMLAttribute* stored =
            element.FindAttribute(ZeHashedString(Concat(record.prefix, ZeString::FromUTF8(name))));
        // Any number but 0 becomes 1, as the field is a check box state. A stored 0 and a missing
        // attribute differ: for a flag with default 1 the first gives 0, the second 1.
        return stored ? (stored->GetValue().ToInt() != 0 ? 1 : 0) : defaultValue;
    };
    // These defaults must match those of ColorizeSettings::Save, which leaves out a value at its
    // default; another default here would change such a flag on the next load.
    record.withSaturation = flag("colorizewithsaturation", 1);
    record.withSaturation2 = flag("colorizewithsaturation2", 0);
    record.withBrightness = flag("colorizewithbrightness", 1);
    const ZeXMLAttribute* stored =
        element.FindAttribute(ZeHashedString(Concat(record.prefix, ZeString("colorizationalgorithm"))));
    // The algorithm is looked up by its name; 0 is also the field's initial value.
    record.algorithm = stored ? ZeColorAdjustment::AlgorithmFromName(stored->GetValue().ToString()) : 0;
}
} // namespace

// Works in a fixed order: first the bindings, then the three further painters, then the controls,
// which take the bindings made before them. The base constructor must already have made the image
// section and the page, as both are used here without a check.
KnobPainterItem::KnobPainterItem(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                                 bool rotator)
    : SelectorPainterItem(entryKey, label, editorWindow, false)
{
    // The bindings, in the order they are written.
    auto keep = [this](std::unique_ptr<ZeValueBinding> binding, const char* key) -> ZeValueBinding*
    {
        // The section's list gets the plain pointer while m_knobBindings owns the binding. The
        // pointer has to be taken before the move, which empties the unique_ptr; it stays valid
        // when the vector grows, because only the owners move.
        binding->SetId(ZeString::FromUTF8(key));
        ZeValueBinding* kept = binding.get();
        bindings.Add(kept);
        m_knobBindings.push_back(std::move(binding));
        return kept;
    };
    auto intRange = [](int32_t* value, int32_t minimum, int32_t maximum)
    {
        // The value at construction serves as the default too, so the field initialisers in the
        // header decide it: unitsAlpha starts at 255, and 255 is then its default.
        auto binding = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(value), minimum, maximum, *value);
        binding->SetSteps(1, 10);
        return binding;
    };
    // Here too the initial state is the default: true for centerText, which starts at 1, and false
    // for enabled, which starts at 0.
    auto boolean = [](uint8_t* state) { return std::make_unique<ZeValueBinding_Bool>(state, *state != 0); };
    ZeValueBinding* ratio =
        keep(std::make_unique<ZeValueBindingPercent>(ZeValueRef<double>(&selectorRatio), 0.0, 1.0), "selectorratio");
    ZeValueBinding* angle =
        keep(std::make_unique<ZeValueBindingDouble>(ZeValueRef<double>(&baseAngle), 0.0, kTwoPi), "baseangle");
    auto* centerTextBinding = static_cast<ZeValueBinding_Bool*>(keep(boolean(&centerText), "centertext"));
    // Indexed like kKnobSwitches, not in stored order. The casts hold because each of these
    // bindings was made by the lambda boolean, and keep returns the same object.
    ZeValueBinding_Bool* switchBindings[8] = {centerTextBinding};
    switchBindings[1] = static_cast<ZeValueBinding_Bool*>(keep(boolean(&enabled), "enabled"));
    switchBindings[2] = static_cast<ZeValueBinding_Bool*>(keep(boolean(&multiImage), "enablemultiimage"));
    switchBindings[3] = static_cast<ZeValueBinding_Bool*>(keep(boolean(&hasCenterImage), "hascenterimage"));
    switchBindings[4] = static_cast<ZeValueBinding_Bool*>(keep(boolean(&hasArc), "hasarc"));
    switchBindings[5] = static_cast<ZeValueBinding_Bool*>(keep(boolean(&hasBackground), "hasbackground"));
    switchBindings[6] = static_cast<ZeValueBinding_Bool*>(keep(boolean(&enableRotation), "enablerotation"));
    ZeValueBinding* offsetX = keep(intRange(&valueButtonOffsetX, -100, 100), "valuebuttonoffsetx");
    ZeValueBinding* offsetY = keep(intRange(&valueButtonOffsetY, -32, 32), "valuebuttonoffsety");
    // The label font starts at "normal" while its default is the knob's or rotator's font, so a new
    // knob writes "fontlabel".
    ZeValueBinding* labelFont = keep(std::make_unique<ZeValueBinding_StdFont>(
                                         ZeValueRef<int32_t>(&fontLabel), rotator ? kRotatorLabelFont : kKnobLabelFont),
                                     "fontlabel");
    ZeValueBinding* unitsFont =
        keep(std::make_unique<ZeValueBinding_StdFont>(ZeValueRef<int32_t>(&fontUnits), 0), "fontunits");
    // Fills the last slot only now because "uppercasename" is stored after the two fonts; moving
    // it up to the other switches would change the stored order.
    switchBindings[7] = static_cast<ZeValueBinding_Bool*>(keep(boolean(&upperCaseName), "uppercasename"));
    ZeValueBinding* alpha = keep(intRange(&unitsAlpha, 0, 255), "valuealpha");
    ZeValueBinding* lightness = keep(intRange(&unitsLightness, -255, 255), "valuelightness");

    // The three further painters, always there (the "Has ..." switches only tell the style).
    centerImage = new ControlPainterSection(ZeString("imagecenter"), SectionLabel("ImageCenter"), editorWindow, false);
    arcImage = new ControlPainterSection(ZeString("imagearc"), SectionLabel("ImageArc"), editorWindow, false);
    backgroundImage =
        new ControlPainterSection(ZeString("imagebackground"), SectionLabel("ImageBackground"), editorWindow, false);
    Add(centerImage);
    Add(arcImage);
    Add(backgroundImage);
    // The fixed image and the centre image of a knob may be strips of its positions.
    image->GetStatePainter(0).knobFrames = true;
    // The arc and background painters stay unmarked and are exported as ordinary images. In a
    // marked one, an image 64 wide and 640 high counts as ten square frames.
    centerImage->GetStatePainter(0).knobFrames = true;

    TreeItemEditor* editorPage = page;
    // The knob's rows scroll, so that the page fits the editor and keeps room for the preview.
    ZeControl* rows = AddScrollingRows(editorPage, "knobsettings", kKnobRowsHeight);
    new ZeLayoutGrid(rows, 2);
    const std::pair<const char*, ZeValueBinding*> knobs[] = {{"Selector ratio", ratio},
                                                             {"Base angle", angle},
                                                             {"Value button offset X", offsetX},
                                                             {"Value button offset Y", offsetY}};
    // Each knob takes its id from its binding, so the control and the stored value share one key,
    // such as "selectorratio".
    for (const auto& [caption, binding] : knobs)
        RepaintPageOnChange(
            ZeControlBuilder::AddKnobToGrid(rows, SectionLabel(caption), ZeString(binding->GetId()), binding, false),
            editorPage);

    new ZeLayoutGrid(rows, 2);
    // Expects a control already created on the rows; it adds the caption and makes a change of the
    // control repaint the page, so that the preview follows.
    auto labelled = [rows, editorPage](ZeControl* control, const char* caption)
    {
        ZeControlBuilder::AddWithLabel(rows, SectionLabel(caption), control);
        RepaintPageOnChange(control, editorPage);
    };
    labelled(new ZeSelector(rows, ZeString("fontlabel"), labelFont, false, true), "Font label");
    labelled(new ZeSelector(rows, ZeString("fontunits"), unitsFont, false, true), "Font units");
    labelled(new ZeValueButton(rows, ZeString("valuealpha"), alpha, false), "Units alpha");
    labelled(new ZeValueButton(rows, ZeString("valuelightness"), lightness, false), "Units lightness");

    // The id doubles as the panel's caption. The prefix keeps the two records apart, since both
    // add bindings of the same kinds to this section's single list.
    auto colorizePanel = [this, rows, editorPage](const char* id, const char* prefix, ColorizeSettings& record)
    {
        ZePanel* panel = ZePanel::ZePanel_Caption(rows, ZeString::FromUTF8(id), ZeString::FromUTF8(id), 2);
        ColorizeSettings::CreateControls(record, *this, editorPage, panel, ZeString::FromUTF8(prefix));
        (new ZeSideLayout(rows, 2))->AddControl(panel);
    };
    // CreateControls appends to the section's list, so the label's colorize values follow
    // "valuelightness" and the units' come last. It also resets the flags, so it has to run before
    // a style is loaded.
    colorizePanel("Label", "label", labelColorize);
    colorizePanel("Units", "units", unitsColorize);

    for (int32_t i = 0; i < 8; ++i)
    {
        const KnobSwitch& row = kKnobSwitches[i];
        // The boxes in page order: centre text first, upper-case name last.
        ZeValueBinding_Bool* binding = switchBindings[i];
        // The box works on the very byte its binding points to, for example hasArc, so page and
        // stored value need no copying between them.
        auto* box = new ZeCheckBox(rows, ZeString::FromUTF8(row.key), SectionLabel(row.caption),
                                   ZeCheckStateReference::Outside(binding->GetTarget()));
        (new ZeSideLayout(rows, 2))->AddControl(box);
        RepaintPageOnChange(box, editorPage);
    }
}

// Defined here because the header only declares ZeValueBinding, and deleting the owned bindings
// needs the complete type.
KnobPainterItem::~KnobPainterItem() = default;

// The base save must run first, as it creates the element that the flags are added to. If it
// throws, no flags are written.
void KnobPainterItem::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    SelectorPainterItem::Save(outputFolder, element);
    // The selector's save appended the section's element last.
    if (ZeXMLElement* own = element.GetLastSubItem())
    {
        labelColorize.Save(*own);
        unitsColorize.Save(*own);
    }
}

void KnobPainterItem::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    SelectorPainterItem::Load(library, element);
    ZeXMLElement none;
    ZeXMLElement* own = element.FindSubItem(key);
    LoadColorizeFlags(labelColorize, own ? *own : none);
    LoadColorizeFlags(unitsColorize, own ? *own : none);
}
