// The control's reading of its layout-file element and the two entry points into the control factory.
#include "gui/ZeControl.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "gui/layouts/ZeControlFactory.h"
#include "gui/layouts/ZeLayout_Internal.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

namespace
{
// The attribute's value when the element has it (looked up through the element's attribute cache).
const ZeVariant* Attribute(ZeXMLElement& element, const ZeHashedString& name)
{
    // GetAttribute takes no name and refers to the attribute HasAttribute has just found, so the
    // result should be used before the next lookup, as LoadProperties does.
    return element.HasAttribute(name) ? &element.GetAttribute() : nullptr;
}

// The index of a keyword, or fallback for an empty or unknown word.
int32_t Keyword(ZeNameTableId id, const ZeVariant& value, int32_t fallback)
{
    const ZeString text = value.ToString();
    if (text.IsEmpty())
        return fallback;
    const ZeNameTable& table = GetNameTable(id);
    const int32_t index = table.find(text);
    // An index at or beyond the table's count is treated like an unknown word.
    return index < 0 || index >= table.count ? fallback : index;
}

// Positions, sizes, minimal client sizes, borders and layout ratios are kept within the layout
// lengths' range, so that the sums a layout and a style make of them stay inside 32 bits.
int32_t Length(const ZeVariant& value)
{
    // The limit applies in both directions, so negative lengths pass through down to the lower
    // bound.
    return std::clamp(value.ToInt(), -ze::detail::kMaxLayoutLength, ze::detail::kMaxLayoutLength);
}

// The bit of captionButtonSet that SetHelp, AppendHelp and UpdateHelpButton write as a plain 8;
// the two must stay equal.
constexpr uint8_t kHelpButton = 8;
// Used when the controltype attribute is there but its word is empty or unknown.
constexpr int32_t kWindowControlType = 2;
// The type a caption gets when no captiontype attribute follows it.
constexpr int32_t kNormalCaption = 2;
} // namespace

// An attribute that is missing leaves its member untouched, so values set beforehand act as
// defaults; showhelp is the exception. The order of reading matters where one setter changes what
// another attribute controls: caption before captiontype, help before useparenthelp, and the child
// elements last.
void ZeControl::LoadProperties(ZeXMLElement& element)
{
    const ZeVariant* v = nullptr;
    if ((v = Attribute(element, "id")) != nullptr)
        id = v->ToString();
    if ((v = Attribute(element, "visible")) != nullptr)
        SetVisible(v->ToBool());
    if ((v = Attribute(element, "controltype")) != nullptr)
        controlType = Keyword(ZeNameTableId::ControlType, *v, kWindowControlType);
    if ((v = Attribute(element, "enabled")) != nullptr)
    {
        // EnableControls takes a list, so the control passes itself as the single entry and gets
        // the full effect of SetEnabled instead of a bare flag change.
        ZeArray<ZeControl*> self;
        self.Add(this);
        EnableControls(self, v->ToBool());
    }
    if ((v = Attribute(element, "tabstop")) != nullptr)
        flags.tabStop = v->ToBool();
    if ((v = Attribute(element, "font")) != nullptr)
        fontIndex = Keyword(ZeNameTableId::StdFont, *v, 0);
    if ((v = Attribute(element, "colorize")) != nullptr)
        colorize = ZeColor::FromHexString(v->ToString());
    if ((v = Attribute(element, "posx")) != nullptr)
        position.x = Length(*v);
    if ((v = Attribute(element, "posy")) != nullptr)
        position.y = Length(*v);
    if ((v = Attribute(element, "sizex")) != nullptr)
        size.width = Length(*v);
    if ((v = Attribute(element, "sizey")) != nullptr)
        size.height = Length(*v);
    if ((v = Attribute(element, "minclientsizex")) != nullptr)
        minimalClientSize.width = Length(*v);
    if ((v = Attribute(element, "minclientsizey")) != nullptr)
        minimalClientSize.height = Length(*v);
    if ((v = Attribute(element, "autodetectminimalsize")) != nullptr)
    {
        // One attribute drives both axes.
        flags.autoMinimalWidth = v->ToBool();
        flags.autoMinimalHeight = v->ToBool();
    }
    if ((v = Attribute(element, "overlaycontrol")) != nullptr)
        flags.overlay = v->ToBool();
    if ((v = Attribute(element, "plastic")) != nullptr)
        flags.plastic = v->ToBool();
    if ((v = Attribute(element, "plasticadaptsize")) != nullptr)
        flags.plasticAdaptSize = v->ToBool();
    if ((v = Attribute(element, "collapsable")) != nullptr)
        flags.collapsable = v->ToBool();
    // Goes through SetCollapsed so that controls linked in the collapse ring follow. While the
    // window's layout is not live, this stops short of resizing anything.
    if ((v = Attribute(element, "collapsed")) != nullptr)
        SetCollapsed(ZeBoolBinding::Value(v->ToBool()));
    // A ratio other than zero also makes PlaceOverlayControl stretch the control over its cell on
    // that axis, unless an aspect or full placement rule decides first.
    if ((v = Attribute(element, "layoutratiox")) != nullptr)
        layoutRatio.x = Length(*v);
    if ((v = Attribute(element, "layoutratioy")) != nullptr)
        layoutRatio.y = Length(*v);
    if ((v = Attribute(element, "layoutborderx")) != nullptr)
        layoutBorder.x = Length(*v);
    if ((v = Attribute(element, "layoutbordery")) != nullptr)
        layoutBorder.y = Length(*v);
    // A window read from its own root element has no parent to be the client of.
    if ((v = Attribute(element, "clientlayout")) != nullptr && v->ToInt() != 0 && parent != nullptr)
        parent->SetOverlayControl(this);
    // The word's index is itself the placement value that PlaceOverlayControl tests: 1 left, 2
    // right, 4 top, 8 bottom, 16 the whole cell. So 5 means top left, and 0, the result for an
    // unknown word, centres on both axes.
    if ((v = Attribute(element, "layoutplacement")) != nullptr)
        layoutPlacement = static_cast<uint8_t>(Keyword(ZeNameTableId::AlignmentWords, *v, 0));
    if ((v = Attribute(element, "layoutsaveratiox")) != nullptr)
        flags.layoutSaveRatioX = v->ToBool();
    if ((v = Attribute(element, "layoutsaveratioy")) != nullptr)
        flags.layoutSaveRatioY = v->ToBool();
    // Sets the normal type along with the text; captiontype is read afterwards so that it can
    // replace it.
    if ((v = Attribute(element, "caption")) != nullptr)
        SetCaption(v->ToString(), kNormalCaption);
    if ((v = Attribute(element, "captiontype")) != nullptr)
        SetCaptionType(Keyword(ZeNameTableId::CaptionType, *v, 0));
    // Here a missing attribute counts as yes. A value of 0 merely refrains from adding the button:
    // it does not clear a bit already set, and a non-empty help text below adds the button anyway.
    v = Attribute(element, "showhelp");
    if (v == nullptr || v->ToInt() != 0)
        captionButtonSet |= kHelpButton;
    if ((v = Attribute(element, "help")) != nullptr)
        SetHelp(v->ToString());
    // Read after help, because SetHelp switches useParentHelp off for a non-empty text. In this
    // order an element can have its own text and still ask for the parent's help.
    if ((v = Attribute(element, "useparenthelp")) != nullptr)
        flags.useParentHelp = v->ToBool();
    if ((v = Attribute(element, "closeonescape")) != nullptr)
        flags.closeOnEscape = v->ToBool();
    if ((v = Attribute(element, "movetoscreencenter")) != nullptr)
        flags.moveToScreenCenter = v->ToBool();
    if ((v = Attribute(element, "autosavestate")) != nullptr)
        flags.autoSaveState = v->ToBool();
    if ((v = Attribute(element, "savewindowpos")) != nullptr)
        flags.saveWindowPos = v->ToBool();
    if ((v = Attribute(element, "savewindowsize")) != nullptr)
        flags.saveWindowSize = v->ToBool();
    if ((v = Attribute(element, "enablesavestate")) != nullptr)
        flags.enableSaveState = v->ToBool();
    if ((v = Attribute(element, "savesubcontrolstate")) != nullptr)
        flags.saveSubControlState = v->ToBool();
    // Children come last, when this control's own properties are in place. A child with
    // clientlayout then reaches back and makes itself this control's overlay control.
    CreateChildren(this, element, false);
}

// Walks the direct sub-items in document order and lets the creator registered for each name build
// the control. An item without a creator is skipped together with everything below it, and no
// error is reported.
void ZeControl::CreateChildren(ZeControl* control, ZeXMLElement& element, bool addToLayout)
{
    ZeControlFactory& factory = ZeControlFactory::Get();
    for (ZeXMLElement* item = element.GetFirstSubItem(); item != nullptr; item = item->GetNext())
        if (ZeControlFactory::ElementCreator* creator = factory.FindElementCreator(item->GetName()))
            creator->Create(control, *item, addToLayout, 0);
}

// Chooses the creator by the element's type attribute and hands it the whole element. The caller
// owns the result and must expect null, which is returned for a type that has no creator.
std::unique_ptr<ZeValueBinding> ZeControl::CreateValueBinding(ZeXMLElement& element)
{
    ZeControlFactory& factory = ZeControlFactory::Get();
    const ZeString type = element.GetRequiredAttribute("type").ToString();
    if (ZeControlFactory::ValueTypeCreator* creator = factory.FindValueTypeCreator(type))
        return creator->Create(element);
    return nullptr;
}
