// The caption page: its values, controls and preview.
#include "editor/CaptionSection.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBinding_Bool.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "drawing/ZeDrawer.h"
#include "editor/ButtonSections.h"
#include "editor/PainterSection.h"
#include "editor/SectionPreviews.h"
#include "editor/StyleEditorWindow.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"

#include <algorithm>

namespace
{
// The height of the band of the caption's own rows.
constexpr int32_t kCaptionRowsHeight = 150;

ZeCheckBox* CaptionCheckBox(ZeControl* editorPage, ZeValueBinding_Bool& binding, const char* caption)
{
    return new ZeCheckBox(editorPage, ZeString(binding.GetId()), SectionLabel(caption),
                          ZeCheckStateReference::Outside(binding.GetTarget()));
}

const char* const kResizeKeys[CaptionSection::kResizeCount] = {"resizetopborder", "resizebottomborder",
                                                               "resizeleftborder", "resizerightborder"};
const char* const kResizeLabels[CaptionSection::kResizeCount] = {"Resize top border", "Resize bottom border",
                                                                 "Resize left border", "Resize right border"};
// The knobs in page order (the values are written in the order of kSizes).
constexpr CaptionSection::Size kKnobOrder[] = {CaptionSection::CaptionHeight,      CaptionSection::TopBorder,
                                               CaptionSection::CaptionImageHeight, CaptionSection::CaptionTextOffset,
                                               CaptionSection::ContentTopBorder,   CaptionSection::ContentBottomBorder,
                                               CaptionSection::ContentLeftBorder,  CaptionSection::ContentRightBorder};

// The state flags of the caption text by state: bit 0 enabled, 1 focused, 2 highlighted, 3 clicked.
constexpr uint8_t kStateFlags[kPreviewStateCount] = {1, 3, 5, 7, 11, 15, 0};

// The text alpha of a state: the style's state alpha factors multiplied for its flags.
uint8_t CaptionTextAlpha(uint8_t stateFlags) noexcept
{
    const EditedStyleSettings* settings = EditedStyleSettings::s_current;
    const float disabled = settings ? settings->alphas[0] : 0.3f;
    float f = (stateFlags & 1) != 0 ? 1.0f : disabled;
    for (int32_t bit = 1; bit < 4; ++bit)
        if ((stateFlags & (1 << bit)) != 0)
            f *= settings ? settings->alphas[bit] : 1.0f;
    const float alpha = std::clamp(f * 255.0f, 0.0f, 255.0f);
    return static_cast<uint8_t>(alpha);
}
} // namespace

const CaptionSection::IntRow CaptionSection::kSizes[SizeCount] = {
    {"captionheight", "Caption height", 0, 100, 18},
    {"topborder", "Top border", 0, 100, 0},
    {"captionimageheight", "Caption image height", 0, 100, 16},
    {"contenttopborder", "Content top border", 0, 100, 0},
    {"contentbottomborder", "Content bottom border", 0, 100, 0},
    {"contentleftborder", "Content left border", 0, 100, 0},
    {"contentrightborder", "Content right border", 0, 100, 0},
    {"captiontextoffset", "Caption text offset", -64, 64, 0}};

CaptionSection::CaptionSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                               ControlPainterSection* windowImagePainter)
    : ControlPainterSection(entryKey, label, editorWindow, false)
    , windowImage(windowImagePainter)
{
    auto makeBool = [](uint8_t* state, bool defaultValue, const char* key)
    {
        auto binding = std::make_unique<ZeValueBinding_Bool>(state, defaultValue);
        binding->SetId(ZeString::FromUTF8(key));
        return binding;
    };
    m_textColorBinding = makeBool(&textColorBlackOrWhite, true, "captiontextcolorbw");
    m_fontBinding = std::make_unique<ZeValueBinding_StdFont>(ZeValueRef<int32_t>(&captionFont), 0);
    m_fontBinding->SetId(ZeString("captionfont"));
    for (int32_t i = 0; i < SizeCount; ++i)
    {
        const IntRow& row = kSizes[i];
        m_sizeBindings[i] = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&sizes[i]), row.minimum,
                                                                row.maximum, row.defaultValue);
        m_sizeBindings[i]->SetSteps(1, 10);
        m_sizeBindings[i]->SetId(ZeString::FromUTF8(row.key));
    }
    for (int32_t i = 0; i < kResizeCount; ++i)
        m_resizeBindings[i] = makeBool(&resizeBorders[i], resizeBorders[i] != 0, kResizeKeys[i]);
    m_backgroundUnderCaptionBinding = makeBool(&backgroundUnderCaption, false, "backgroundundercaption");
    m_paintHighCaptionBinding = makeBool(&paintHighCaption, true, "painthighcaption");
    m_centerTextBinding = makeBool(&centerText, true, "centertext");

    // Written in this order, after the control painter's own values.
    bindings.Add(m_textColorBinding.get());
    bindings.Add(m_fontBinding.get());
    for (int32_t i = 0; i <= ContentRightBorder; ++i)
        bindings.Add(m_sizeBindings[i].get());
    for (const auto& resize : m_resizeBindings)
        bindings.Add(resize.get());
    bindings.Add(m_sizeBindings[CaptionTextOffset].get());
    bindings.Add(m_backgroundUnderCaptionBinding.get());
    bindings.Add(m_paintHighCaptionBinding.get());
    bindings.Add(m_centerTextBinding.get());
}

void CaptionSection::BuildPage(ZeControl* editorWindow)
{
    ControlPainterSection::BuildPage(editorWindow);
    TreeItemEditor* editorPage = page;
    // The caption's rows scroll, so that the page fits the editor and keeps room for the preview.
    ZeControl* rows = AddScrollingRows(editorPage, "captionsettings", kCaptionRowsHeight);
    auto* textColor = CaptionCheckBox(rows, *m_textColorBinding, "Text color black or white");
    (new ZeSideLayout(rows, 2))->AddControl(textColor);
    RepaintPageOnChange(textColor, editorPage);

    new ZeLayoutGrid(rows, 2);
    auto* font = new ZeSelector(rows, ZeString("captionfont"), m_fontBinding.get(), false, true);
    ZeControlBuilder::AddWithLabel(rows, SectionLabel("Font"), font);
    RepaintPageOnChange(font, editorPage);

    new ZeLayoutGrid(rows, 2);
    for (Size which : kKnobOrder)
        RepaintPageOnChange(ZeControlBuilder::AddKnobToGrid(rows, SectionLabel(kSizes[which].label),
                                                            ZeString::FromUTF8(kSizes[which].key),
                                                            m_sizeBindings[which].get(), false),
                            editorPage);

    // The resize switches change nothing the preview shows.
    auto* resizeGrid = new ZeLayoutGrid(rows, 4);
    for (int32_t i = 0; i < kResizeCount; ++i)
        resizeGrid->AddControl(CaptionCheckBox(rows, *m_resizeBindings[i], kResizeLabels[i]));

    auto* under = CaptionCheckBox(rows, *m_backgroundUnderCaptionBinding, "Control image appears below the caption");
    (new ZeSideLayout(rows, 2))->AddControl(under);
    RepaintPageOnChange(under, editorPage);

    auto* switches = new ZeSideLayout(rows, 2);
    auto* high = CaptionCheckBox(rows, *m_paintHighCaptionBinding, "Paint high caption");
    auto* centre = CaptionCheckBox(rows, *m_centerTextBinding, "Center text");
    switches->AddControl(high);
    switches->AddControl(centre);
    RepaintPageOnChange(high, editorPage);
    RepaintPageOnChange(centre, editorPage);
}

CaptionSection::~CaptionSection() = default;

TreeItem* CaptionSection::Build(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                                ControlPainterSection& windowImage)
{
    return new CaptionSection(entryKey, label, editorWindow, &windowImage);
}

ZeRect CaptionSection::PaintPreview(TreeItemEditor& editorPage, ZeDrawer& drawer, ZeRect rect)
{
    ControlPainterSection& window = windowImage ? *windowImage : *this;
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    window.GetStatePainter(0).GetPainterMinimalSize(naturalWidth, naturalHeight);
    const int32_t cellWidth = PreviewCellWidth(rect, kPreviewStateCount, naturalWidth);
    const int32_t cellHeight = std::max(naturalHeight, std::min(cellWidth, rect.y2 - rect.y1 - 31));
    const int32_t imageHeight = sizes[CaptionImageHeight];

    // The window's image states below (or under) the caption.
    if (backgroundUnderCaption)
    {
        const ZeRect moved{rect.x1, rect.y1 + imageHeight, rect.x2, rect.y2 + imageHeight};
        PaintControlPainterStates(window, editorPage, drawer, moved, cellWidth, cellHeight, PreviewParts::All,
                                  ZeRect{0, 0, 0, 0}, nullptr, nullptr);
    }
    else
    {
        const ZeRect margins{0, sizes[CaptionHeight] - window.GetGeometry(BorderY) + sizes[TopBorder], 0, 0};
        PaintControlPainterStates(window, editorPage, drawer, rect, cellWidth, cellHeight, PreviewParts::All, margins,
                                  nullptr, nullptr);
    }

    // The caption bar states in the band of the caption image.
    int32_t barWidth = 0;
    int32_t barHeight = 0;
    GetStatePainter(0).GetPainterMinimalSize(barWidth, barHeight);
    ZeRect cells[kPreviewStateCount];
    const ZeRect savedClip = drawer.GetClipRect();
    drawer.SetClipRect(ZeRect{std::max(savedClip.x1, rect.x1), std::max(savedClip.y1, rect.y1),
                              std::min(savedClip.x2, rect.x2), std::min(savedClip.y2, rect.y1 + imageHeight - 1)});
    PaintControlPainterStates(*this, editorPage, drawer, rect, cellWidth, barHeight, PreviewParts::None,
                              ZeRect{0, 0, 0, 0}, nullptr, cells);

    const EditedStyleSettings* settings = EditedStyleSettings::s_current;
    ZeFont* font = settings ? settings->fonts[std::clamp(captionFont, 0, 7)].get() : nullptr;
    const TreeItem* states[kPreviewStateCount];
    for (int32_t i = 0; i < kPreviewStateCount; ++i)
        states[i] = statePages[i];
    for (int32_t i = 0; i < kPreviewStateCount; ++i)
    {
        const ZeRect& cell = cells[i];
        ZeRect text{cell.x1 + sizes[ContentLeftBorder], cell.y1 + sizes[ContentTopBorder],
                    cell.x2 - sizes[ContentRightBorder], cell.y1 + imageHeight - sizes[ContentBottomBorder] - 1};
        if (StyleEditorWindow::s_showDetails)
            PaintPreviewMark(drawer, text);
        text.y1 += sizes[CaptionTextOffset];
        text.y2 += sizes[CaptionTextOffset];
        const PainterSection& drawn = GetStatePainter(StateImageFallback(states, i));
        const ZeColor color =
            PreviewTextColor(drawn.shape.fillColor, textColorBlackOrWhite != 0, CaptionTextAlpha(kStateFlags[i]));
        if (font && font->HasFace())
        {
            uint8_t alignment = ZeDrawer::kAlignOneLine | ZeDrawer::kAlignMiddle;
            if (centerText)
                alignment |= ZeDrawer::kAlignCentre;
            drawer.AlignedTextOut(*font, text, ZeString("Caption..."), alignment, color, BlendMode::AlphaBlend);
        }
    }
    drawer.SetClipRect(savedClip);
    rect.y1 += cellHeight + sizes[TopBorder] + 8;
    return rect;
}
