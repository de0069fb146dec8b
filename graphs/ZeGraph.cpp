// ZeGraph: the colour rule, the base behaviour of the graph operations and destruction.
#include "graphs/ZeGraph.h"

#include "drawing/ZeDrawer.h"
#include "graphs/ZeGraphEditor.h"

#include <algorithm>

// Gives graphs their neutral defaults, their colour rule and their clean-up. Destruction first
// takes the graph out of its editor, so the editor's list keeps no dead pointer, and then deletes
// the attached object only if the mode is 2 and it is owned.
ZeGraph::~ZeGraph()
{
    if (editor != nullptr)
        editor->ForgetGraph(this);
    if (attachedMode == 2 && attachedOwned)
        delete attachedObject;
    attachedObject = nullptr;
    attachedMode = 0;
}

ZeColor ZeGraph::GetColor(ZeGraphEditor*, ZeDrawer& drawer)
{
    const ZeColor style = drawer.GetStyleColor(colorIndex);
    ZeColor result;
    if (customColor.a != 0)
    {
        // The clamp covers an opacity above 1. The style's alpha still scales the custom one, and
        // a + 1 lets 255 keep it whole: custom alpha 200 at opacity 0.5 gives 100, and with style
        // alpha 255 the result is 100.
        const int32_t a = static_cast<int32_t>(std::clamp(customColor.a * static_cast<double>(opacity), 0.0, 255.0));
        result = customColor;
        result.a = static_cast<uint8_t>(((a + 1) * style.a) >> 8);
    }
    else
    {
        result = style;
        result.a = static_cast<uint8_t>(std::clamp(style.a * static_cast<double>(opacity), 0.0, 255.0));
    }
    if (result.a == 0)
        result.a = 1;
    return result;
}

void ZeGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = 0;
    maxX = 1;
    minY = 0;
    maxY = 1;
}

void ZeGraph::Paint(ZeGraphEditor&, ZeDrawer&)
{
}

void ZeGraph::GetMinimalSize(int32_t& width, int32_t& height, ZeGraphEditor&)
{
    width = 0;
    height = 0;
}

int32_t ZeGraph::OnMessage(ZeGraphEditor&, ZeControlMessage&)
{
    return 0;
}

int32_t ZeGraph::GetCursor(ZeGraphEditor&, ZePoint)
{
    return -1;
}

void ZeGraph::GetHelp(ZeXMLElement&)
{
}
void ZeGraph::ResetState(ZeGraphEditor&)
{
}
void ZeGraph::Document(ZeGraphEditor&, void*)
{
}
void ZeGraph::UpdateTransform(ZeGraphEditor&)
{
}

bool ZeGraph::SaveState(ZeXMLElement&)
{
    return false;
}

void ZeGraph::LoadState(ZeXMLElement&)
{
}
