// ZeOwnerDrawStack: an owner-draw object that shows several owner-draw objects one below the other.
#pragma once

#include "drawing/ZeContent.h"

#include <cstdint>
#include <memory>
#include <vector>

/// Stacks child owner-draw objects vertically inside one content: each child is as wide as the
/// stack and as high as it asks for that width, the first at the top. The stack is as wide as its
/// widest child and as high as its children together. Owns its children; a copy holds clones of
/// them (each made by the child's own Clone). GUI thread.
class ZeOwnerDrawStack : public ZeContentOwnerDraw
{
public:
    ZeOwnerDrawStack() = default;
    /// A clone of every child of other, in order.
    ZeOwnerDrawStack(const ZeOwnerDrawStack& other);
    ZeOwnerDrawStack& operator=(const ZeOwnerDrawStack&) = delete;
    ~ZeOwnerDrawStack() override;

    /// Appends a child below the others; the stack takes it over.
    void Add(std::unique_ptr<ZeContentOwnerDraw> child);
    int32_t GetChildCount() const noexcept { return static_cast<int32_t>(m_children.size()); }
    ZeContentOwnerDraw* GetChild(int32_t index) const noexcept { return m_children[static_cast<size_t>(index)].get(); }

    std::unique_ptr<ZeContentOwnerDraw> Clone() const override;
    /// Paints the children top down, each in a band of its height for the rectangle's width; the
    /// bands below the rectangle's bottom are left out.
    void Paint(const ZeContentPtr& handle, ZeDrawer& drawer, ZeRect rect, uint8_t alpha) override;
    /// The widest child's width and the children's summed heights.
    void ComputeSize(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t& width, int32_t& height) override;
    /// AnyChild: the stack's height depends on its width when some child's does.
    bool DependsOnWidth(const ZeContentPtr& handle) override { return AnyChild(handle); }
    /// The widest of the children's widths for that height.
    int32_t GetWidthForHeight(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t height) override;
    /// The summed heights of the children for that width; widest receives the widest child's.
    int32_t GetHeightForWidth(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t width, int32_t& widest) override;
    /// The widest child's minimum width.
    int32_t GetMinimumWidth(const ZeContentPtr& handle, ZeDrawer& drawer) override;
    /// The summed natural heights of the children.
    int32_t GetNaturalHeight(const ZeContentPtr& handle, ZeDrawer& drawer) override;

    /// True at the first child whose height depends on its width (asked in order), else false.
    bool AnyChild(const ZeContentPtr& handle) const;

private:
    std::vector<std::unique_ptr<ZeContentOwnerDraw>> m_children;
};
