// The background shape editor: its two pages, the image information it derives, the generated and
// the loaded image, and its stored state.
#include "editor/BackgroundShapeEditor.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeKnob.h"
#include "core/ZeException.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "editor/EditorFileDialogs.h"
#include "editor/StyleSections.h"
#include "editor/TreeItem.h"
#include "graphics/ZeBevelShader.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeOverlayOp.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/special/ZeVectorEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Edits a background that is either generated from colours, curves and directions (mode 0) or cut
// from a loaded picture (mode 1). Most controls are built on references to the editor's own
// members; their change handlers call OnChange, which runs Update and then posts ChangeEvent.
// Update derives the sizes, corners and fills in info from the current mode, and Render picks the
// matching drawing path by the same mode. SetImage and the state loaders go through Update alone,
// so they post no event of their own. The picture is stored beside the panel's state as a sub item
// of its own.
const char* const kBackgroundFillNames[5] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled"};

namespace
{
// The position in these lists is the stored value: 0 is Solid in both, and 1 is Bevel or Gradient.
// Update and RenderGenerated test those numbers, so the order must stay.
constexpr const char* kSolidOrBevel[] = {"Solid", "Bevel"};
constexpr const char* kSolidOrGradient[] = {"Solid", "Gradient"};

ZeContentPtr BackgroundLabel(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}

// Alpha is kept, so a translucent colour stays equally translucent: red 40 becomes 215 while a
// stays as it was.
ZeColor InvertedRGB(ZeColor color) noexcept
{
    color.r = static_cast<uint8_t>(255 - color.r);
    color.g = static_cast<uint8_t>(255 - color.g);
    color.b = static_cast<uint8_t>(255 - color.b);
    return color;
}

// The curve's value at x, from a function built once per render: the envelope's own evaluation.
// A curve without segments keeps its first point's value (0 without points).
ZeShadingCurve CurveOf(ZeEnvelopeFunction& function, const ZeEnvelope& envelope)
{
    if (function.GetSegmentCount() == 0)
    {
        const double y = envelope.GetPointCount() > 0 ? envelope.GetPoint(0).y : 0.0;
        // y is captured by value, so this form depends on neither the function nor the envelope
        // after the return.
        return [y](double) { return y; };
    }
    // Pixels ask in any order: the function's segment cursor is moved back where needed.
    return [&function](double x)
    {
        function.SeekBack(x);
        return function.GetValue(x);
    };
}
} // namespace

BackgroundShapeEditor::BackgroundShapeEditor(ZeControl* parent, const ZeString& id)
    : ZePanel(parent, id, true)
    , image(std::make_unique<ZeBitmap>())
    , borderShape(std::make_unique<ZeEnvelopeCurve>())
    , lightShape(std::make_unique<ZeEnvelopeCurve>())
    , presets(std::make_unique<ZePresetManager>())
    , borderShapePresets(std::make_unique<ZePresetManager>())
    , lightShapePresets(std::make_unique<ZePresetManager>())
{
    // Both curves are reset before BuildGeneratedPage hangs its handlers on their envelopes, so no
    // OnChange can run from here while the pages are still missing.
    borderShape->envelope->Reset(0.0, 1.0);
    lightShape->envelope->Reset(0.0, 1.0);

    auto* invertButton =
        new ZeCaptionButton(ZeString("invert"), BackgroundLabel("Invert"), false, ZeBoolBinding::Outside(&invert));
    AddCaptionButton(invertButton);
    invertButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnChange(); });

    presets->SetupWithFiles(this, ZeString("ZeVellumar_BackgroundEditor"), this, ZeString("Background editor preset"),
                            ZeString("zebgpreset"), ZeString("Load a preset"), ZeString("Save a preset"), ZeString());
    AddSectionPresetButtons(*presets, this);

    auto* tabs = new ZeTabSet(this, ZeString("type"), false);
    (new ZeSideLayout(this, 2))->AddControl(tabs);
    auto* generated = new ZePanel(this, ZeString("generated"), false);
    auto* imagePage = new ZePanel(this, ZeString("image"), false);
    auto* pages = new ZeOverlayLayout(this);
    pages->AddControl(generated);
    pages->AddControl(imagePage);
    // The tab order defines mode: the first tab is 0 (generated) and the second is 1 (image).
    // Render, Update and SetImage rely on these numbers.
    tabs->AddTab(BackgroundLabel("Generated"), generated, 0);
    tabs->AddTab(BackgroundLabel("Image"), imagePage, 0);
    tabs->SetSelection(&mode, mode, false);
    tabs->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnChange(); });

    BuildGeneratedPage(generated);
    BuildImagePage(imagePage);

    // A loaded preset may change any of the members at once, so it takes the same path as an edit
    // by hand.
    presets->OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { OnChange(); });
    // This comes last because Update sets the enabled state of controls that the two build methods
    // have just created.
    Update();
}

// Members are destroyed after this body but before the ZePanel base, so the curves owned by the
// unique_ptr members go before the base does. The slots filled by KeepSlot are released here,
// while the curves still exist.
BackgroundShapeEditor::~BackgroundShapeEditor()
{
    // The graph editors (descendants) outlive this body, unless a parent's DeleteChildren deleted
    // this subtree first; the curves they show do not.
    ZeGraphEditor::ReleaseSlot(this, borderShapeEditor);
    ZeGraphEditor::ReleaseSlot(this, lightShapeEditor);
}

void BackgroundShapeEditor::BuildGeneratedPage(ZeControl* page)
{
    // Each control passed through this helper reports to OnChange. The handler captures only this,
    // because it is called long after the build method has returned.
    auto changes = [this](ZeControl* control)
    { control->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnChange(); }); };

    auto* choices = new ZePanel(page, ZeString("types"), false);
    (new ZeSideLayout(page, 2))->AddControl(choices);
    // Four columns give two knobs a row, as each knob takes a cell for its dial and one for its
    // caption.
    new ZeLayoutGrid(choices, 4);
    changes(ZeControlBuilder::AddKnobToGrid(
        choices, BackgroundLabel("Border type"), ZeString("bordertype"),
        new ZeValueBinding_NameList(ZeValueRef<int32_t>(&borderType), kSolidOrBevel, 2), true));
    changes(ZeControlBuilder::AddKnobToGrid(
        choices, BackgroundLabel("Interior type"), ZeString("interiortype"),
        new ZeValueBinding_NameList(ZeValueRef<int32_t>(&interiorType), kSolidOrGradient, 2), true));

    auto* flagsLayout = new ZeSideLayout(page, 2);
    auto* invertLightBox = new ZeCheckBox(page, ZeString("invertlight"), BackgroundLabel("Invert light"),
                                          ZeCheckStateReference::Outside(&invertLight));
    auto* invertGradientBox = new ZeCheckBox(page, ZeString("invertgradient"), BackgroundLabel("Invert gradient"),
                                             ZeCheckStateReference::Outside(&invertGradient));
    flagsLayout->AddControl(invertLightBox);
    flagsLayout->AddControl(invertGradientBox);
    changes(invertLightBox);
    changes(invertGradientBox);

    auto* curves = new ZeSideLayout(page, 2);
    // The helper captures by reference and is used only within this method. The handlers it
    // installs live longer, so they capture this and none of the locals or parameters.
    auto makeGraph =
        [&](const char* graphId, const char* caption, ZeEnvelopeCurve& curve, ZePresetManager& curvePresets)
    {
        auto* graph = new ZeGraphEditor(page, ZeString::FromUTF8(graphId));
        graph->minimalClientSize = ZeSize{200, 200};
        graph->SetCaption(ZeString::FromUTF8(caption), 1);
        graph->AddGraph(&curve, true);
        curves->AddControl(graph);
        // Changes to a curve are taken from its envelope and not from the graph control, so this
        // handler goes on the envelope's event list instead of through the changes helper.
        curve.envelope->events[1].AddHandler(this, [this](ZeEnvelope*&) { OnChange(); });
        curvePresets.Setup(&curve, ZeString("zeenvelope"), graph, ZeString());
        // Each curve has a preset manager of its own besides the editor's, and loading from it
        // must also refresh info and notify listeners.
        curvePresets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { OnChange(); });
        AddSectionPresetButtons(curvePresets, graph, SectionPresetButtons::BarOnly);
        return graph;
    };
    // KeepSlot ties the member pointer to the graph. Update reads the pointer to enable the graph,
    // and the destructor releases it.
    makeGraph("bevelshape", "Bevel border shape", *borderShape, *borderShapePresets)->KeepSlot(this, borderShapeEditor);
    makeGraph("bevellightshape", "Bevel light shape", *lightShape, *lightShapePresets)
        ->KeepSlot(this, lightShapeEditor);

    auto* vectors = new ZePanel(page, ZeString("vectoreditors"), false);
    curves->AddControl(vectors);
    // pair must point to two adjacent doubles, x first and then y, as SetBevel and RenderGenerated
    // read elements 0 and 1.
    auto addVector = [&](const char* vectorId, const char* caption, double* pair)
    {
        auto* editor = new ZeVectorEditor(vectors, ZeString::FromUTF8(vectorId), ZeVectorBinding::Outside(pair));
        editor->SetCaption(ZeString::FromUTF8(caption), 1);
        (new ZeSideLayout(vectors, 2))->AddControl(editor);
        changes(editor);
    };
    addVector("lightdirection", "Light", lightDirection);
    addVector("gradientdirection", "Gradient", gradientDirection);

    auto* container = new ZePanel(page, ZeString("container"), false);
    curves->AddControl(container);
    new ZeLayoutGrid(container, 2);
    auto addColor = [&](const char* colorId, const char* label, ZeColor* color)
    {
        auto* button = new ZeColorSelectButton(container, ZeString::FromUTF8(colorId), ZeValueRef<ZeColor>(color));
        ZeControlBuilder::AddWithLabel(container, BackgroundLabel(label), button);
        changes(button);
        return button;
    };
    addColor("Color1", "Border light color", &color1);
    // Only the second colour of each pair is remembered, since Update disables it when the type is
    // Solid. The first colour is used by both types.
    m_color2Button = addColor("Color2", "Border dark color", &color2);
    addColor("ColorInner1", "Inner color 1", &innerColor1);
    m_innerColor2Button = addColor("ColorInner2", "Inner color 2", &innerColor2);

    new ZeLayoutGrid(page, 4);
    // The knob starts at 0.1, so a distance set with it never makes the reciprocal in SetBevel
    // divide by zero.
    auto* distance = new ZeValueBindingFloat(ZeValueRef<float>(&borderDistance), 0.1f, 100.0f);
    distance->UpdateSteps();
    changes(ZeControlBuilder::AddKnobToGrid(page, BackgroundLabel("Border distance"), ZeString("borderdistance"),
                                            distance, true));
    changes(ZeControlBuilder::AddKnobToGrid(page, BackgroundLabel("Round rectangle radius"),
                                            ZeString("roundrectradius"),
                                            new ZeValueBindingInt(ZeValueRef<int32_t>(&cornerRadius), 0, 256), true));
}

void BackgroundShapeEditor::BuildImagePage(ZeControl* page)
{
    auto changes = [this](ZeControl* control)
    { control->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnChange(); }); };

    auto* buttons = new ZeSideLayout(page, 2);
    // Each name serves as both the control id and the caption, and its index selects the action in
    // the click handler: 0 loads, 1 saves, 2 clears.
    const char* const names[] = {"Load image", "Save image", "Clear image"};
    for (int32_t i = 0; i < 3; ++i)
    {
        auto* button = new ZeButton(page, ZeString::FromUTF8(names[i]), BackgroundLabel(names[i]));
        button->minimalClientSize.height = 32;
        // i is captured by value, since the loop variable is gone by the time a button is clicked.
        button->ClickEvent.AddHandler(this,
                                      [this, i](ZeControlEventArgs&)
                                      {
                                          if (i == 0)
                                              OnLoadImage();
                                          else if (i == 1)
                                              OnSaveImage();
                                          else
                                              OnClearImage();
                                      });
        buttons->AddControl(button);
    }

    // Two knobs a row: each is its dial with its caption beside it.
    new ZeLayoutGrid(page, 4);
    // The range 0 to 256 is only a starting point. The bindings are kept as members so that
    // LimitCornerKnobs can fit the range to the picture.
    m_hCornerBinding = new ZeValueBindingInt(ZeValueRef<int32_t>(&info.hCorner), 0, 256);
    m_vCornerBinding = new ZeValueBindingInt(ZeValueRef<int32_t>(&info.vCorner), 0, 256);
    m_hCornerKnob = ZeControlBuilder::AddKnobToGrid(page, BackgroundLabel("Horizontal corner size"),
                                                    ZeString("hcornersize"), m_hCornerBinding, true);
    m_vCornerKnob = ZeControlBuilder::AddKnobToGrid(page, BackgroundLabel("Vertical corner size"),
                                                    ZeString("vcornersize"), m_vCornerBinding, true);
    changes(m_hCornerKnob);
    changes(m_vCornerKnob);
    // The top value 4096 means no limit: Update and RenderImage apply maxImageSize only when it is
    // below 4096.
    changes(ZeControlBuilder::AddKnobToGrid(page, BackgroundLabel("Maximum image size"), ZeString("MaxImageSize"),
                                            new ZeValueBindingInt(ZeValueRef<int32_t>(&info.maxImageSize), 1, 4096),
                                            true));
    changes(ZeControlBuilder::AddKnobToGrid(page, BackgroundLabel("Oversampling"), ZeString("Oversampling"),
                                            new ZeValueBindingInt(ZeValueRef<int32_t>(&info.oversampling), 1, 4),
                                            true));
    // The stored value is an index into kBackgroundFillNames, which RenderImage later hands to the
    // nine-slice drawing as a uint8_t.
    auto addFill = [&](const char* fillId, const char* label, int32_t* fill)
    {
        changes(ZeControlBuilder::AddKnobToGrid(
            page, BackgroundLabel(label), ZeString::FromUTF8(fillId),
            new ZeValueBinding_NameList(ZeValueRef<int32_t>(fill), kBackgroundFillNames, 5), true));
    };
    addFill("hfill", "Horizontal fill", &info.hFill);
    addFill("vfill", "Vertical fill", &info.vFill);
    addFill("fill", "Interior fill", &info.fill);
}

// Update runs before the event is posted, so a listener that reads info finds the values that
// belong to the new settings.
void BackgroundShapeEditor::OnChange()
{
    Update();
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
}

// Recomputes everything that follows from the members and posts nothing. The control pointers are
// tested because a graph slot can be empty and the others are set only when the pages are built.
void BackgroundShapeEditor::Update()
{
    if (borderShapeEditor)
        borderShapeEditor->SetEnabled(borderType != 0);
    if (m_color2Button)
        m_color2Button->SetEnabled(borderType != 0);
    if (m_innerColor2Button)
        m_innerColor2Button->SetEnabled(interiorType != 0);

    // A generated shape has no size of its own, so the smallest bitmap that can still be stretched
    // without losing detail is worked out here.
    if (mode == 0)
    {
        int32_t corner = cornerRadius;
        // A bevel can reach further in than the rounding, so the corner must cover the wider of
        // the two. With cornerRadius 8 and borderDistance 10.5 the corner is 11; without a bevel
        // it stays 8.
        if (borderType == 1)
            corner = std::max(cornerRadius, static_cast<int32_t>(std::ceil(borderDistance)));
        info.hCorner = corner;
        info.vCorner = corner;
        int32_t extra = 1;
        if (interiorType != 0)
        {
            // A gradient gets one pixel for every four steps of the channel that differs most;
            // alpha does not count. The bytes are promoted to int before the subtraction, so
            // negative differences reach abs intact. A largest difference of 200 gives 50, and one
            // below 4 gives 0.
            extra = std::max({std::abs(innerColor1.b - innerColor2.b), std::abs(innerColor1.g - innerColor2.g),
                              std::abs(innerColor1.r - innerColor2.r)}) /
                    4;
        }
        // The second term leaves at least one pixel between the two corners, even when extra is 0.
        // With cornerRadius 8, corner 11 and extra 50 the side is max(66, 23) = 66; a solid
        // interior has extra 1 and gives max(17, 23) = 23.
        info.width = info.height = std::max(extra + 2 * cornerRadius, 2 * corner + 1);
        // Index 0 is Stretch. In this mode the fills, like the corners above, are results and not
        // choices, so values set on the image page are replaced.
        info.hFill = info.vFill = info.fill = 0;
    }
    else
    {
        info.width = image->GetWidth();
        info.height = image->GetHeight();
        if (info.maxImageSize < 4096)
        {
            // Each side is limited on its own, so proportions are not kept: 600 x 100 with a limit
            // of 256 becomes 256 x 100. RenderImage resamples by the same rule, which keeps info
            // in step with what is drawn.
            info.width = std::min(info.width, info.maxImageSize);
            info.height = std::min(info.height, info.maxImageSize);
        }
        LimitCornerKnobs();
    }
    // The corner values may have been written directly above, without going through the knobs, so
    // the knobs have to be repainted.
    if (m_hCornerKnob)
        m_hCornerKnob->Invalidate();
    if (m_vCornerKnob)
        m_vCornerKnob->Invalidate();
}

// Fits the corner knobs to the picture and disables them when there is none. It reads the
// dimensions of image, so it must run after the picture has changed.
void BackgroundShapeEditor::LimitCornerKnobs()
{
    const bool sized = image->GetWidth() != 0 && image->GetHeight() != 0;
    if (m_hCornerKnob)
        m_hCornerKnob->SetEnabled(sized);
    if (m_vCornerKnob)
        m_vCornerKnob->SetEnabled(sized);
    if (!sized || !m_hCornerBinding || !m_vCornerBinding)
        return;
    // Halving the width less one keeps the two corners from meeting: a width of 9 allows 4 and
    // leaves one middle pixel, and a width of 10 also allows 4 and leaves two.
    m_hCornerBinding->SetRange(0, (image->GetWidth() - 1) / 2);
    m_hCornerBinding->UpdateSteps();
    m_vCornerBinding->SetRange(0, (image->GetHeight() - 1) / 2);
    m_vCornerBinding->UpdateSteps();
}

// Takes over a picture together with its settings and switches to the image page. mode must be 1
// before Update runs, or the generated branch would overwrite the corners and fills just received.
// The width and height in information do not survive, because Update derives them again from the
// bitmap and maxImageSize.
void BackgroundShapeEditor::SetImage(const ZeBitmap& bitmap, const BackgroundImageInfo& information)
{
    mode = 1;
    if (auto* tabs = dynamic_cast<ZeTabSet*>(FindControl(ZeString("type"))))
        tabs->SetSelection(1, false);
    info = information;
    // The bitmap is copied, so the caller keeps its own and may change it afterwards.
    image->CopyFrom(bitmap);
    LimitCornerKnobs();
    Invalidate();
    Update();
}

void BackgroundShapeEditor::Render(ZeBitmap& target, const ZeRect& rect)
{
    if (mode == 0)
        RenderGenerated(target, rect);
    else
        RenderImage(target, rect);
}

// A template because the solid and the gradient shader are separate types that share these field
// names. border and light must already be built from the two envelopes, and both must outlive the
// drawing, since the curves set here may refer to them.
template <class Shader>
void BackgroundShapeEditor::SetBevel(Shader& shader, ZeColor c1, ZeColor c2, ZeEnvelopeFunction& border,
                                     ZeEnvelopeFunction& light) const
{
    shader.shadow = c1;
    shader.highlight = c2;
    shader.lightCurve = CurveOf(border, *borderShape->envelope);
    shader.profileCurve = CurveOf(light, *lightShape->envelope);
    shader.bevelWidth = borderDistance;
    // The reciprocal turns a distance into a fraction of the border: a distance of 4 gives 0.25. A
    // distance of 0 gives 0 instead of an infinite scale.
    shader.profileScale = borderDistance > 0.0f ? 1.0f / borderDistance : 0.0f;
    shader.lightX = lightDirection[0];
    shader.lightY = lightDirection[1];
    shader.smoothingWidth = smoothingDistance;
    shader.opacity = 255;
}

// Draws the rounded rectangle from the current members. The colours are settled first, then the
// curves are built, and the interior type decides which shader and fill are used.
void BackgroundShapeEditor::RenderGenerated(ZeBitmap& target, const ZeRect& rect)
{
    ZeColor c1 = color1;
    // A solid border is a bevel whose two colours are equal, so it needs no drawing path of its
    // own, and swapping the colours for invertLight changes nothing.
    ZeColor c2 = borderType != 0 ? color2 : color1;
    if (invertLight)
        std::swap(c1, c2);
    ZeColor i1 = innerColor1;
    ZeColor i2 = innerColor2;
    // Inversion works on local copies, so the chosen colours stay as they are and the buttons
    // still show them.
    if (invert)
    {
        c1 = InvertedRGB(c1);
        c2 = InvertedRGB(c2);
        i1 = InvertedRGB(i1);
        i2 = InvertedRGB(i2);
    }
    // Both functions are locals of this method because the shader's curves refer to them; they
    // live until the fill call has returned.
    ZeEnvelopeFunction border;
    border.Build(*borderShape->envelope, false, false);
    ZeEnvelopeFunction light;
    light.Build(*lightShape->envelope, false, false);

    if (interiorType == 0)
    {
        ZeBevelShader shader;
        shader.plateau = i1;
        SetBevel(shader, c1, c2, border, light);
        ZeBitmap::FillBevelRoundRect(target, rect, cornerRadius, shader);
        return;
    }
    if (invertGradient)
        std::swap(i1, i2);
    // The gradient line runs through the centre of the rectangle. Its corners are inclusive, hence
    // the + 1 in the extents below: x1 = 0 and x2 = 99 make a width of 100 and a centre of 49.
    const int32_t mx = (rect.x1 + rect.x2) / 2;
    const int32_t my = (rect.y1 + rect.y2) / 2;
    const double hx = (rect.x2 - rect.x1 + 1) * gradientDirection[0] * 0.5;
    const double hy = (rect.y2 - rect.y1 + 1) * gradientDirection[1] * 0.5;
    // (dx, dy) is the whole line from start to end, twice the half-extent. For that width and
    // direction (1, 0), hx is 50, dx is 100, the start x0 is -1 and lengthSquared is 10000.
    const double dx = 2.0 * hx;
    const double dy = 2.0 * hy;
    const double lengthSquared = dx * dx + dy * dy;
    ZeGradientBevelShader shader;
    shader.gradient.x0 = mx - hx;
    shader.gradient.y0 = my - hy;
    shader.gradient.first = i1;
    shader.gradient.second = i2;
    // The dot product of the whole line with (dx, dy) equals lengthSquared, so this factor scales
    // it to 1: 10000 x 0.0001. A direction of (0, 0) has no length, and the scale is then 0
    // instead of a division by zero.
    shader.gradient.scale = lengthSquared > 0.0 ? 1.0 / lengthSquared : 0.0;
    shader.gradient.limit = lengthSquared;
    shader.gradient.kx = dx;
    shader.gradient.ky = dy;
    SetBevel(shader, c1, c2, border, light);
    ZeBitmap::FillBevelRoundRectGradient(target, rect, cornerRadius, shader);
}

// Works on a copy, because resampling and inverting would otherwise change the picture that
// SaveState stores. Without a picture it leaves target untouched.
void BackgroundShapeEditor::RenderImage(ZeBitmap& target, const ZeRect& rect)
{
    if (image->GetWidth() == 0 || image->GetHeight() == 0)
        return;
    ZeBitmap copy;
    copy.CopyFrom(*image);
    // The minimum for each side means the copy is only ever reduced: a side already within the
    // limit keeps its length.
    if (info.maxImageSize < 4096 && (copy.GetWidth() > info.maxImageSize || copy.GetHeight() > info.maxImageSize))
        copy.Resample(std::min(copy.GetWidth(), info.maxImageSize), std::min(copy.GetHeight(), info.maxImageSize),
                      ZeBitmap::kQualityBilinear);
    if (invert)
        copy.InvertColors();
    try
    {
        // ZeRect corners are inclusive, so the source rectangle ends at the width and height less
        // one.
        ZeBitmap::ProcessNineSlice(target, rect, copy, ZeRect{0, 0, copy.GetWidth() - 1, copy.GetHeight() - 1},
                                   info.hCorner, info.vCorner, ZeOverlayOp{}, static_cast<uint8_t>(info.fill),
                                   static_cast<uint8_t>(info.hFill), static_cast<uint8_t>(info.vFill));
    }
    catch (const ZeException&)
    {
        // Fill values outside the table draw nothing rather than stop the page's paint.
    }
}

void BackgroundShapeEditor::OnLoadImage()
{
    // The dialog helper loads straight into image, so the old picture has to be set aside before
    // the call; afterwards there would be nothing to go back to.
    ZeBitmap previous;
    previous.CopyFrom(*image);
    if (!SelectAndLoadImageInto(window, *image))
        return;
    try
    {
        CheckImageSize(*image);
    }
    catch (const ZeException& failure)
    {
        // The image before stays: the editor keeps no image its state could not carry.
        image->CopyFrom(previous);
        ShowErrorBox(window, ZeContentPtr(failure.GetMessage(), 24), ZeString());
        return;
    }
    // Only a picture that passed the size check gets here, so a cancelled or refused load posts no
    // event. Update comes first for the same reason as in OnChange.
    Update();
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
}

void BackgroundShapeEditor::OnSaveImage()
{
    ZeFileTypeFilterList filters;
    filters.Add(ZeString("PNG files"), ZeString("png"));
    ZeString path;
    if (!AskFileToSave(window, ZeString("LoadImage"), ZeString("Save image"), filters, path))
        return;
    try
    {
        image->SavePNGFile(path);
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(window, ZeContentPtr(failure.GetMessage(), 24), ZeString());
    }
}

void BackgroundShapeEditor::OnClearImage()
{
    image->Clear();
    OnChange();
}

// Adds the picture to the panel's state as TGA bytes. An empty picture writes no item, which
// LoadState reads back as no picture.
bool BackgroundShapeEditor::SaveState(ZeXMLElement& element)
{
    ZePanel::SaveState(element);
    if (image->GetWidth() != 0 && image->GetHeight() != 0)
    {
        ZeMemoryStream tga;
        image->SaveTGA(tga);
        element.FindOrAddSubItem(ZeString("imagedata"))->SetBuffer(tga.GetData(), tga.GetSize(), true);
    }
    return true;
}

void BackgroundShapeEditor::LoadState(ZeXMLElement& element)
{
    ZePanel::LoadState(element);
    // Cleared before looking for the item, so a state stored without a picture does not keep the
    // one shown before.
    image->Clear();
    if (ZeXMLElement* data = element.FindSubItem(ZeString("imagedata")))
    {
        ZeMemoryStream bytes;
        try
        {
            data->GetBufferToStream(bytes, true);
            // Rewinds so that the reader starts at the first byte of the data just put into the
            // stream.
            bytes.Seek(0, ZeSeekOrigin::Begin);
            try
            {
                // TGA is tried first because SaveState writes it; data that does not load as TGA
                // gets a second chance as JPEG. If that fails too, its exception leaves the inner
                // handler and reaches the outer one.
                image->LoadTGA(bytes, true);
            }
            catch (const ZeException&)
            {
                // The failed attempt may have consumed part of the stream, so the JPEG reader
                // needs it rewound.
                bytes.Seek(0, ZeSeekOrigin::Begin);
                image->LoadJPEG(bytes);
            }
            CheckImageSize(*image);
        }
        catch (const ZeException& failure)
        {
            // A stored image that cannot be read, or one larger than the editor keeps, is reported
            // rather than lost without a word.
            image->Clear();
            ShowErrorBox(window, ZeContentPtr(failure.GetMessage(), 24), ZeString());
        }
    }
    // Runs whether or not a picture was loaded, since the restored mode and settings also affect
    // info and the enabled controls.
    Update();
}

void BackgroundShapeEditor::LoadDefaultState()
{
    ZePanel::LoadDefaultState();
    // The picture is not part of the panel's own defaults and has to be dropped here, before
    // Update derives the sizes from it.
    image->Clear();
    Update();
}

bool BackgroundShapeEditor::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                       const ZeString& proposedName)
{
    return ZePanel::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName);
}

// The window parameter hides the member of that name and is not needed. Listeners hear of a loaded
// preset through the OnPresetLoaded handler set in the constructor, not from here.
bool BackgroundShapeEditor::LoadPreset(ZeXMLElement& preset, ZeControl* window)
{
    (void)window;
    return ZePanel::LoadPreset(preset);
}
