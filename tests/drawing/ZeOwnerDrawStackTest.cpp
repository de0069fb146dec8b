// The vertical stack of owner-draw objects: sizes summed and maximised over the children, bands
// painted top down, clones of the children in copies, and the any-child query.
#include "drawing/ZeOwnerDrawStack.h"

#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
/// A child of fixed size that paints its band in one colour and records where it painted.
class BandDraw final : public ZeContentOwnerDraw
{
public:
    // The vector behind painted is borrowed, so a test must declare it before the stack and keep
    // it alive as long as the child or a clone of it can paint.
    BandDraw(int32_t width, int32_t height, bool dependsOnWidth, ZeColor color, std::vector<ZeRect>* painted)
        : m_width(width)
        , m_height(height)
        , m_dependsOnWidth(dependsOnWidth)
        , m_color(color)
        , m_painted(painted)
    {
    }
    // The implicit copy constructor carries over the painted pointer too, so a clone records into
    // the same vector as its source.
    std::unique_ptr<ZeContentOwnerDraw> Clone() const override { return std::make_unique<BandDraw>(*this); }
    void Paint(const ZeContentPtr&, ZeDrawer& drawer, ZeRect rect, uint8_t) override
    {
        m_painted->push_back(rect);
        drawer.FillRectangle(rect, m_color, BlendMode::AlphaBlend);
    }
    void ComputeSize(const ZeContentPtr&, ZeDrawer&, int32_t& width, int32_t& height) override
    {
        width = m_width;
        height = m_height;
    }
    bool DependsOnWidth(const ZeContentPtr&) override { return m_dependsOnWidth; }
    int32_t GetWidthForHeight(const ZeContentPtr&, ZeDrawer&, int32_t) override { return m_width; }
    // The offered width is ignored and the fixed size comes back, so a sum or maximum over such
    // children can be worked out by hand.
    int32_t GetHeightForWidth(const ZeContentPtr&, ZeDrawer&, int32_t, int32_t& widest) override
    {
        widest = m_width;
        return m_height;
    }
    // Half the width rather than the full one, so that a stack that asked its children the wrong
    // width question would give a different number.
    int32_t GetMinimumWidth(const ZeContentPtr&, ZeDrawer&) override { return m_width / 2; }
    int32_t GetNaturalHeight(const ZeContentPtr&, ZeDrawer&) override { return m_height; }

    int32_t m_width;
    int32_t m_height;
    bool m_dependsOnWidth;
    ZeColor m_color;
    std::vector<ZeRect>* m_painted;
};

const ZeColor kRed = ZeColor::FromRGBA(255, 0, 0, 255);
const ZeColor kGreen = ZeColor::FromRGBA(0, 255, 0, 255);
const ZeColor kBlue = ZeColor::FromRGBA(0, 0, 255, 255);
const ZeColor kBlack = ZeColor::FromRGBA(0, 0, 0, 255);
} // namespace

TEST(ZeOwnerDrawStackTest, SizesAreTheWidestChildAndTheSummedHeights)
{
    std::vector<ZeRect> painted;
    ZeOwnerDrawStack stack;
    stack.Add(std::make_unique<BandDraw>(10, 3, false, kRed, &painted));
    stack.Add(std::make_unique<BandDraw>(14, 4, false, kGreen, &painted));
    stack.Add(std::make_unique<BandDraw>(6, 2, false, kBlue, &painted));
    ZeBitmap picture(1, 1);
    ZeDrawerToZeBitmap drawer(&picture);
    // An empty handle is enough here, because BandDraw ignores the content in each of its methods.
    const ZeContentPtr handle;
    // Starting at -1, a value no child reports, shows that ComputeSize really writes both outputs.
    int32_t width = -1;
    int32_t height = -1;
    stack.ComputeSize(handle, drawer, width, height);
    EXPECT_EQ(width, 14);
    EXPECT_EQ(height, 9);
    int32_t widest = -1;
    EXPECT_EQ(stack.GetHeightForWidth(handle, drawer, 20, widest), 9);
    EXPECT_EQ(widest, 14);
    EXPECT_EQ(stack.GetWidthForHeight(handle, drawer, 9), 14);
    // The minimum is the largest of the halved widths: 10, 14 and 6 give 5, 7 and 3, hence 7.
    EXPECT_EQ(stack.GetMinimumWidth(handle, drawer), 7);
    EXPECT_EQ(stack.GetNaturalHeight(handle, drawer), 9);

    ZeOwnerDrawStack empty;
    // width and height still hold 14 and 9 from the first stack, so the zeros below prove that a
    // stack without children overwrites its outputs.
    empty.ComputeSize(handle, drawer, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(empty.AnyChild(handle));
}

TEST(ZeOwnerDrawStackTest, ChildrenPaintTopDownInBandsCutAtTheBottom)
{
    std::vector<ZeRect> painted;
    ZeOwnerDrawStack stack;
    stack.Add(std::make_unique<BandDraw>(4, 2, false, kRed, &painted));
    stack.Add(std::make_unique<BandDraw>(4, 0, false, kBlack, &painted)); // takes no room
    stack.Add(std::make_unique<BandDraw>(4, 3, false, kGreen, &painted));
    stack.Add(std::make_unique<BandDraw>(4, 3, false, kBlue, &painted));
    stack.Add(std::make_unique<BandDraw>(4, 3, false, kRed, &painted)); // wholly below the rectangle
    ZeBitmap picture(8, 9);
    picture.Fill(kBlack);
    ZeDrawerToZeBitmap drawer(&picture);
    // Rectangles include their last row and column, so 1 to 6 offers six rows. Red takes rows 1
    // and 2, green 3 to 5, and blue wants 6 to 8 but is cut to row 6. The last child would start
    // at row 9 and gets nothing.
    stack.Paint(ZeContentPtr(), drawer, ZeRect{1, 1, 6, 6}, 255);
    // Three records for five children show that Paint is not called for an empty or wholly hidden
    // band. The pixels could not show this for the second child, whose black equals the
    // background. Each band spans the full width of the rectangle, not the child's own 4 columns.
    EXPECT_EQ(painted, (std::vector<ZeRect>{{1, 1, 6, 2}, {1, 3, 6, 5}, {1, 6, 6, 6}}));
    const ZeColor rows[9] = {kBlack, kRed, kRed, kGreen, kGreen, kGreen, kBlue, kBlack, kBlack};
    for (int32_t y = 0; y < 9; ++y)
    {
        SCOPED_TRACE(y);
        EXPECT_EQ(picture.GetPixel(0, y), kBlack);
        EXPECT_EQ(picture.GetPixel(3, y), rows[y]);
        EXPECT_EQ(picture.GetPixel(7, y), kBlack);
    }
}

TEST(ZeOwnerDrawStackTest, CopiesHoldClonesAndAnyChildAsksInOrder)
{
    std::vector<ZeRect> painted;
    struct Case
    {
        const char* name;
        std::vector<bool> depends;
        bool expected;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"no child depends", {false, false}, false},
        {"the last one does", {false, false, true}, true},
        {"the first one does", {true, false}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeOwnerDrawStack stack;
        for (bool d : c.depends)
            stack.Add(std::make_unique<BandDraw>(5, 1, d, kRed, &painted));
        EXPECT_EQ(stack.AnyChild(ZeContentPtr()), c.expected);
        EXPECT_EQ(stack.DependsOnWidth(ZeContentPtr()), c.expected);

        const std::unique_ptr<ZeContentOwnerDraw> clone = stack.Clone();
        auto* copy = dynamic_cast<ZeOwnerDrawStack*>(clone.get());
        // A fatal check, since the lines below dereference copy; the next one guards the index in
        // GetChild in the same way.
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->GetChildCount(), stack.GetChildCount());
        for (int32_t i = 0; i < stack.GetChildCount(); ++i)
        {
            EXPECT_NE(copy->GetChild(i), stack.GetChild(i)) << "a clone, not the same child";
            // The unchecked cast holds because each child was added as a BandDraw and BandDraw
            // clones itself as one.
            EXPECT_EQ(static_cast<BandDraw*>(copy->GetChild(i))->m_dependsOnWidth, c.depends[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(copy->AnyChild(ZeContentPtr()), c.expected);
    }
}

TEST(ZeOwnerDrawStackTest, AContentOwnsAndClonesItsStack)
{
    std::vector<ZeRect> painted;
    auto stack = std::make_unique<ZeOwnerDrawStack>();
    stack->Add(std::make_unique<BandDraw>(6, 2, true, kRed, &painted));
    stack->Add(std::make_unique<BandDraw>(9, 5, false, kGreen, &painted));
    ZeContentPtr content;
    // release() gives up the pointer and true makes the content the owner, so the test must not
    // delete the stack itself.
    content.Edit().SetOwnerDraw(stack.release(), true);
    ZeBitmap picture(1, 1);
    ZeDrawerToZeBitmap drawer(&picture);
    int32_t width = 0;
    int32_t height = 0;
    content.Edit().ComputeSize(content, drawer, width, height);
    // Lower bounds only: the stack needs the wider child's 9 and the heights 2 + 5 = 7, and what a
    // content may add around it is left open.
    EXPECT_GE(width, 9);
    EXPECT_GE(height, 7);
    EXPECT_TRUE(content.Get()->DependsOnWidth(content));
    // The second handle is what makes the next Edit() split the content; it also keeps the earlier
    // object alive, so the two addresses can be compared.
    const ZeContentPtr shared = content;
    // Writing through one handle copies the content, and with it clones the owned stack.
    content.Edit();
    EXPECT_NE(content.Get(), shared.Get());
    // The first child depends on the width and the second does not, so a true answer after the
    // copy shows that the flag came along with the clone.
    EXPECT_TRUE(content.Get()->DependsOnWidth(content));
}
