/*
 * Converts the attributes of a custom GUI's XML tree into values and some of them back into text
 * or attributes, and decides which kind of control an element stands for. The functions share no
 * state and work only on what they are handed. A caller first picks a variant with SelectVariant,
 * then gives both the original element and that variant to ReadRoot. Optional attributes are
 * tested with HasAttribute first, and GetAttribute then reads the one just found, so no other
 * lookup may come between the two.
 */
#include "customgui/runtime/ZeGUIDefinition.h"

#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>

namespace
{
struct KindName
{
    const char* name;
    ZeGUIControlKind kind;
};

// The kinds that a numeric target selects by "type"; the empty type is the knob.
constexpr KindName kNumericKinds[] = {
    {"", ZeGUIControlKind::Knob},
    {"switch", ZeGUIControlKind::Switch},
    {"modulationbutton", ZeGUIControlKind::ModulationButton},
    {"menu", ZeGUIControlKind::Menu},
    {"slider", ZeGUIControlKind::Slider},
    {"xypad", ZeGUIControlKind::XYPad},
    {"order", ZeGUIControlKind::Order},
    {"image", ZeGUIControlKind::Image},
    {"needle", ZeGUIControlKind::Needle},
    {"meter", ZeGUIControlKind::Meter},
    {"units", ZeGUIControlKind::Units},
    {"text", ZeGUIControlKind::Text},
    {"set", ZeGUIControlKind::Set},
};

// Limits both directions alike: 2500000 becomes 1000000 and -2500000 becomes -1000000.
int32_t ClampLength(int32_t length) noexcept
{
    return std::clamp(length, -ZeGUIDefinition::kMaxLength, ZeGUIDefinition::kMaxLength);
}

bool TypeIs(const ZeString& type, const char* name)
{
    return type.EqualsNoCase(ZeString::FromLatin1(name));
}
} // namespace

ZePoint ZeGUIDefinition::ReadPair(const ZeString& text)
{
    const ZePoint pair = ZeXMLElement::ParsePointText(text);
    return ZePoint{ClampLength(pair.x), ClampLength(pair.y)};
}

ZeString ZeGUIDefinition::WritePair(ZePoint pair)
{
    ZeString text = ZeString::FromInteger(pair.x);
    text.Append(ZeString(","));
    text.Append(ZeString::FromInteger(pair.y));
    return text;
}

ZePoint ZeGUIDefinition::ReadPairAttribute(ZeXMLElement& element, const ZeHashedString& name, ZePoint fallback)
{
    if (!element.HasAttribute(name))
        return fallback;
    return ReadPair(element.GetAttribute().ToString());
}

void ZeGUIDefinition::WriteSwitch(ZeXMLElement& element, const ZeHashedString& name, bool on)
{
    // Off is stored as absence, so reading it back gives the fallback passed to ReadSwitch; a
    // switch whose fallback is true does not read back as off.
    if (on)
        element.SetAttribute(name, ZeVariant(int32_t{1}));
    else
        element.RemoveAttribute(name);
}

bool ZeGUIDefinition::ReadSwitch(ZeXMLElement& element, const ZeHashedString& name, bool fallback)
{
    if (!element.HasAttribute(name))
        return fallback;
    return element.GetAttribute().ToInt() != 0;
}

int8_t ZeGUIDefinition::WriteOpacity(double depth) noexcept
{
    // fmax returns the other operand for a NaN, so a NaN depth becomes 0. A depth of 0.5 gives
    // 127.5, which rint takes to 128 in the default rounding mode; it is stored as -128, and
    // ReadOpacity turns that back into 128.
    const double clamped = std::fmin(std::fmax(depth, 0.0), 1.0);
    return static_cast<int8_t>(static_cast<uint8_t>(std::rint(clamped * 255.0)));
}

bool ZeGUIDefinition::IsNumericTarget(const ZeString& target) noexcept
{
    return target.IsIntegerText();
}

ZeGUIControlKind ZeGUIDefinition::ClassifyControl(const ZeString& type, const ZeString& target)
{
    if (TypeIs(type, "analyzer"))
        return ZeGUIControlKind::Analyzer;
    if (TypeIs(type, "tuner"))
        return ZeGUIControlKind::Tuner;
    if (TypeIs(type, "generatenote"))
        return ZeGUIControlKind::GenerateNote;
    if (TypeIs(type, "lock"))
        return ZeGUIControlKind::Lock;
    // The four types above win whatever the target is. From here the target decides first: type
    // "slider" with target "reset" is an Action, with target "3" a Slider.
    if (!IsNumericTarget(target))
        return ZeGUIControlKind::Action;
    for (const KindName& entry : kNumericKinds)
        if (TypeIs(type, entry.name))
            return entry.kind;
    return ZeGUIControlKind::Skip;
}

ZeXMLElement& ZeGUIDefinition::SelectVariant(ZeXMLElement& element, int32_t globalIndex, int32_t& variantIndex)
{
    int32_t count = element.HasAttribute(ZeHashedString("GUICount")) ? element.GetAttribute().ToInt() : 1;
    if (count < 1)
        count = 1;
    // The remainder takes the sign of globalIndex, so a negative one is moved up by count: index
    // -1 with 3 variants gives -1, then 2, and selects "GUI2". The count is at least 1 here, so
    // the division is valid.
    variantIndex = globalIndex % count;
    if (variantIndex < 0)
        variantIndex += count;
    ZeString name("GUI");
    name.Append(ZeString::FromInteger(variantIndex));
    ZeXMLElement* variant = element.FindSubItem(name);
    // variantIndex keeps the reduced index even when the sub-element is absent and the element
    // itself is returned.
    return variant != nullptr ? *variant : element;
}

ZeGUIDefinitionRoot ZeGUIDefinition::ReadRoot(ZeXMLElement& element, ZeXMLElement& variant)
{
    ZeGUIDefinitionRoot root;
    root.background = variant.GetAttributeString(ZeHashedString("Background"), ZeString("plugin"));
    if (variant.HasAttribute(ZeHashedString("BottomStretch")))
        root.bottomStretch = variant.GetAttribute().ToInt();
    if (variant.HasAttribute(ZeHashedString("Height")))
        root.height = ClampLength(variant.GetAttribute().ToInt());
    root.bottomColor = variant.GetAttributeColor(ZeHashedString("BottomColor"), ZeColor());
    root.allowEnlarging = ReadSwitch(variant, ZeHashedString("AllowEnlarging"), true);
    root.allowCentering = ReadSwitch(variant, ZeHashedString("AllowCentering"), false);
    // Read from the element, not the variant, so all variants share it. The mask keeps the value
    // within 0..127, so a present attribute never looks like the -1 that means absent.
    if (element.HasAttribute(ZeHashedString("ResizingBorderSize")))
        root.resizingBorderSize = element.GetAttribute().ToInt() & 127;
    return root;
}
