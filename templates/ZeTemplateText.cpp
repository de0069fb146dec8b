// ZeTemplateText and ZeValueSetButton: loading, painting and the press.
#include "templates/ZeTemplateText.h"

#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "templates/ZeTemplateFrames.h"
#include "templates/ZeTemplateImages.h"

#include <cmath>

// Connects two kinds of template item to the control system: one draws text, the other writes a
// value when pressed. The text is transformed once at loading, while its font is prepared at paint
// time for the current scale. A press travels from OnMessage through the target's conversion,
// position and notification calls, in that order, and ends with a repaint of the window.
ZeTemplateText::ZeTemplateText(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
    flags.tabStop = false;
    flags.interactive = false;
}

void ZeTemplateText::LoadProperties(ZeXMLElement& element)
{
    textTemplate.Load(element);
    // The template must be loaded before this line, since it does the transforming.
    text = textTemplate.TransformText(element.GetAttributeString(ZeHashedString("text"), ZeString()));
    ReadTemplateSize(element, *this);
}

bool ZeTemplateText::PaintStandardLook(ZeDrawer& drawer)
{
    if (text.IsEmpty())
        return false;
    try
    {
        textTemplate.PrepareFont(scaleX, scaleY);
        ZeColor c = textTemplate.color;
        if (!IsEnabledUpToRoot())
            c.a = MultiplyAlpha(c.a, textTemplate.disabledAlpha);
        const ZePoint f = textTemplate.GetScaledShift(scaleX, scaleY);
        // The shift moves both edges, so the layout box keeps the control's size: width 100 with
        // shift 3 spans 3 to 102.
        drawer.AlignedTextOut(textTemplate.font, ZeRect{f.x, f.y, f.x + size.width - 1, f.y + size.height - 1}, text,
                              textTemplate.layout, c, BlendMode::AlphaBlend);
    }
    catch (const ZeException&)
    {
        // A font that cannot be made paints no text.
    }
    return false;
}

double ZeValueSetBindingTarget::TextToPosition(const ZeString& text)
{
    return m_binding != nullptr ? m_binding->TextToNormalized(text) : 0.0;
}

void ZeValueSetBindingTarget::SetPosition(double position)
{
    // Skipping an equal position spares the binding a redundant write.
    if (m_binding != nullptr && std::fabs(m_binding->GetNormalized() - position) >= 1e-8)
        m_binding->SetNormalized(position);
}

void ZeValueSetBindingTarget::NotifyChange(bool, bool, bool)
{
}

ZeValueSetButton::ZeValueSetButton(ZeControl* parent, const ZeString& id, ZeValueSetTarget* valueTarget)
    : ZeControl(parent, id)
    , target(valueTarget)
{
    flags.tabStop = false;
}

void ZeValueSetButton::LoadProperties(ZeXMLElement& element)
{
    // Required even when "ratio" is given and the press will not use it.
    value = element.GetRequiredAttribute(ZeHashedString("value")).ToString();
    ratio = ReadTemplateDouble(element, "ratio", ratio);
    ReadTemplateSize(element, *this);
}

int32_t ZeValueSetButton::OnMessage(ZeControlMessage& message)
{
    if (message.code != ZeControlMessage::LeftDown)
        return ZeControl::OnMessage(message);
    if (target != nullptr)
    {
        // A ratio of 0 counts as given; only a negative one, such as the default -1, falls back to
        // the text.
        const double x = ratio >= 0.0 ? ratio : target->TextToPosition(value);
        target->SetPosition(x);
        target->NotifyChange(true, true, true);
        if (window != nullptr)
            window->Invalidate();
    }
    return 1;
}

int32_t ZeValueSetButton::GetHitTestCode(ZePoint, ZeObject**)
{
    return 4;
}
