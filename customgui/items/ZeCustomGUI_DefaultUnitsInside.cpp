// The built-in default look of the value texts inside knobs and sliders: a font for the role
// "Units in knobs" and the units-inside settings of the two kinds.
#include "customgui/items/ZeCustomGUI.h"

#include "core/ZeException.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <string_view>

namespace
{
// The font: a narrow bold face that stays readable at small sizes.
constexpr std::string_view kDefaultFont =
    R"(<Font Font="DejaVu Sans Condensed" Bold="1" Height="14" SpaceBetweenChars="0.5" VerticalShift="1"/>)";
// The units inside: shown while dragging, upper case in the role above, white on a dark box that
// keeps a margin of the control's size.
constexpr std::string_view kDefaultUnitsInside =
    R"(<Item ShowUnitsInside="1" UnitsInsideWhenDragging="1" UnitsInsideDepthWhenNotDragging="0" )"
    R"(UnitsInsideUpperCase="1" UnitsInsideFont="Units in knobs" UnitsInsideDepth="1" UnitsInsideBgDepth="0.75" )"
    R"(UnitsInsideColor="FFFFFFFF" UnitsInsideBgColor="181818FF" UnitsInsideBorder="0.12,0.32"/>)";

void LoadText(ZeXMLElement& element, std::string_view text)
{
    ZeMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    element.LoadFromStream(stream);
}
} // namespace

void ZeCustomGUI::ApplyDefaultUnitsInside(bool forced, bool knobs, bool sliders)
{
    try
    {
        ZeXMLElement font;
        LoadText(font, kDefaultFont);
        ZeStoreContext fontContext{0, &font};
        GetFont(kUnitsInKnobsFont).Store(fontContext);

        ZeXMLElement settings;
        LoadText(settings, kDefaultUnitsInside);
        for (int32_t i = 0; i < m_items.Count(); ++i)
        {
            auto* item = dynamic_cast<ZeCustomGUIValueItem*>(m_items[i]);
            if (item == nullptr || !(forced || (item->showUnitsInside && item->unitsInsideWhenDragging)))
                continue;
            const bool knob = item->typeName.EqualsNoCase(ZeString("Knob"));
            const bool slider = item->typeName.EqualsNoCase(ZeString("Slider"));
            if ((knob && knobs) || (slider && sliders))
            {
                ZeStoreContext load{0, &settings};
                item->Store(load, false, ZeCustomGUIGroup::kUnitsInside);
            }
        }
    }
    catch (const ZeException& error)
    {
        ShowErrorBox(designerWindow, ZeContentPtr(error.GetMessage(), 0), ZeString());
    }
    if (designerWindow != nullptr)
        designerWindow->RequestRepaint();
    SetSize(1);
}
