// The vertical stack of owner-draw objects.
#include "drawing/ZeOwnerDrawStack.h"

#include <algorithm>

// Shows several owner-draw objects as one by asking each child for its size and combining the
// answers: widths by maximum, heights by sum. An empty stack therefore measures 0 by 0. Painting
// walks the same list in the same order and moves a top edge down by each child's height. The
// children are held by unique pointers, so copying the stack clones each one through its virtual
// Clone, which keeps its real type.
ZeOwnerDrawStack::ZeOwnerDrawStack(const ZeOwnerDrawStack& other)
{
    m_children.reserve(other.m_children.size());
    for (const std::unique_ptr<ZeContentOwnerDraw>& child : other.m_children)
        m_children.push_back(child->Clone());
}

ZeOwnerDrawStack::~ZeOwnerDrawStack() = default;

void ZeOwnerDrawStack::Add(std::unique_ptr<ZeContentOwnerDraw> child)
{
    // A null child is dropped here, which lets the loops below call through each pointer without a
    // check.
    if (child != nullptr)
        m_children.push_back(std::move(child));
}

std::unique_ptr<ZeContentOwnerDraw> ZeOwnerDrawStack::Clone() const
{
    return std::make_unique<ZeOwnerDrawStack>(*this);
}

void ZeOwnerDrawStack::Paint(const ZeContentPtr& handle, ZeDrawer& drawer, ZeRect rect, uint8_t alpha)
{
    // The rectangle's edges are inclusive, hence the + 1 here and the - 1 for the band's bottom.
    // With y from 10 to 50 and children 20 and 30 high, the bands are 10 to 29 and 30 to 50, the
    // second cut at the rectangle's bottom.
    const int32_t width = rect.x2 - rect.x1 + 1;
    int32_t top = rect.y1;
    for (const std::unique_ptr<ZeContentOwnerDraw>& child : m_children)
    {
        if (top > rect.y2)
            break;
        int32_t widest = 0;
        const int32_t height = child->GetHeightForWidth(handle, drawer, width, widest);
        // A child without height gets no Paint call and takes no space.
        if (height <= 0)
            continue;
        child->Paint(handle, drawer, ZeRect{rect.x1, top, rect.x2, std::min(rect.y2, top + height - 1)}, alpha);
        top += height;
    }
}

void ZeOwnerDrawStack::ComputeSize(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    for (const std::unique_ptr<ZeContentOwnerDraw>& child : m_children)
    {
        int32_t w = 0;
        int32_t h = 0;
        child->ComputeSize(handle, drawer, w, h);
        width = std::max(width, w);
        height += h;
    }
}

int32_t ZeOwnerDrawStack::GetWidthForHeight(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t height)
{
    int32_t width = 0;
    for (const std::unique_ptr<ZeContentOwnerDraw>& child : m_children)
        width = std::max(width, child->GetWidthForHeight(handle, drawer, height));
    return width;
}

int32_t ZeOwnerDrawStack::GetHeightForWidth(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t width,
                                            int32_t& widest)
{
    widest = 0;
    int32_t height = 0;
    for (const std::unique_ptr<ZeContentOwnerDraw>& child : m_children)
    {
        int32_t childWidest = 0;
        height += child->GetHeightForWidth(handle, drawer, width, childWidest);
        widest = std::max(widest, childWidest);
    }
    return height;
}

int32_t ZeOwnerDrawStack::GetMinimumWidth(const ZeContentPtr& handle, ZeDrawer& drawer)
{
    int32_t width = 0;
    for (const std::unique_ptr<ZeContentOwnerDraw>& child : m_children)
        width = std::max(width, child->GetMinimumWidth(handle, drawer));
    return width;
}

int32_t ZeOwnerDrawStack::GetNaturalHeight(const ZeContentPtr& handle, ZeDrawer& drawer)
{
    int32_t height = 0;
    for (const std::unique_ptr<ZeContentOwnerDraw>& child : m_children)
        height += child->GetNaturalHeight(handle, drawer);
    return height;
}

bool ZeOwnerDrawStack::AnyChild(const ZeContentPtr& handle) const
{
    for (const std::unique_ptr<ZeContentOwnerDraw>& child : m_children)
        if (child->DependsOnWidth(handle))
            return true;
    return false;
}
