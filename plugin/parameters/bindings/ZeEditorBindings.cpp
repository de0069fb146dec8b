/*
 * Gives seconds, decibel and pixel operation bindings their fixed display formats, defaults and
 * layout reading. The first two only set a format on their base; the pixel operation keeps its
 * default inside the name table and reads it from a layout as a number.
 */
#include "plugin/parameters/bindings/ZeEditorBindings.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

ZeValueBinding_Seconds::ZeValueBinding_Seconds(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeSquareLawBinding(ref, minimum, maximum)
{
    SetFormat(ZeString("{0.03}s"));
}

ZeValueBinding_Decibels::ZeValueBinding_Decibels(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingDouble(ref, minimum, maximum)
{
    SetFormat(ZeString("{+0.2} dB"));
}

ZeValueBinding_PixelOperation::ZeValueBinding_PixelOperation(const ZeValueRef<int32_t>& ref)
    : ZeValueBinding_PixelOperation(ref, 1)
{
}

ZeValueBinding_PixelOperation::ZeValueBinding_PixelOperation(const ZeValueRef<int32_t>& ref, int32_t defaultValue)
    : ZeValueBindingEnum(ref, ZeNameTableId::BlendMode)
{
    // Limited to the table first, because the default is used as an index of an operation.
    m_default = std::clamp(defaultValue, 0, m_table.count - 1);
    Validate();
}

void ZeValueBinding_PixelOperation::Load(ZeXMLElement& element)
{
    ZeValueBindingEnum::Load(element);
    // The item panels write the default as the operation's number.
    const ZeHashedString key(ZeString("default"));
    if (!element.HasAttribute(key))
        return;
    // GetAttribute takes no key and returns what the last HasAttribute found, so this read has to
    // come before "value" is looked up.
    m_default = std::clamp(element.GetAttribute().ToInt(), 0, m_table.count - 1);
    const ZeHashedString value(ZeString("value"));
    // The default becomes the bound value only when the layout gives no "value"; otherwise the one
    // loaded by the base stays.
    if (!element.HasAttribute(value))
        m_ref.Set(m_default);
    Validate();
}
