// The button and check box pages and their stored form.
#include "editor/ButtonSections.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScroller.h"
#include "controls/values/ZeKnob.h"
#include "editor/ControlPainterSection.h"
#include "editor/StyleSections.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

namespace
{
std::unique_ptr<ZeValueBindingInt> MakeIntBinding(int32_t* value, int32_t minimum, int32_t maximum, const char* key)
{
    auto binding = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(value), minimum, maximum, *value);
    binding->SetSteps(1, 10);
    binding->SetId(ZeString::FromUTF8(key));
    return binding;
}

void AddKnobRepainting(TreeItemEditor* editorPage, const char* caption, ZeValueBindingInt& binding)
{
    RepaintPageOnChange(
        ZeControlBuilder::AddKnobToGrid(editorPage, SectionLabel(caption), ZeString(binding.GetId()), &binding, false),
        editorPage);
}
} // namespace

ZeContentPtr SectionLabel(const char* text)
{
    constexpr uint8_t kLabelOption = 24;
    return ZeContentPtr(ZeString::FromUTF8(text), kLabelOption);
}

void RepaintPageOnChange(ZeControl* control, ZeControl* page)
{
    control->ChangeEvent.AddHandler(page, [page](ZeControlEventArgs&) { page->Invalidate(); });
}

ZeControl* AddScrollingRows(TreeItemEditor* page, const char* id, int32_t height)
{
    auto* scroller = new ZeScroller(page, ZeString::FromUTF8(id), ZeScroller::kHorizontal | ZeScroller::kVertical, 0);
    scroller->options |= ZeScroller::kPlainWheel;
    scroller->minimalClientSize.height = height;
    (new ZeSideLayout(page, 2))->AddControl(scroller);
    return scroller->container;
}

void SaveElementWithChildren(TreeItem& section, const ZeString& outputFolder, ZeXMLElement& element)
{
    ZeXMLElement* own = element.AddSubItem(section.key);
    section.TreeItem::Save(outputFolder, *own);
    StoreBindings(section.bindings, *own, true);
}

void LoadElementWithChildren(TreeItem& section, ZeResourceLibrary& library, ZeXMLElement& element)
{
    ZeXMLElement none;
    ZeXMLElement* own = element.FindSubItem(section.key);
    if (!own)
        own = &none;
    section.TreeItem::Load(library, *own);
    StoreBindings(section.bindings, *own, false);
}

// [SECTION] Buttons

ButtonSection::ButtonSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                             bool showGeometry)
    : TreeItem(entryKey, label, false)
{
    m_moveXBinding = MakeIntBinding(&contentMoveX, -32, 32, "contentmovex");
    m_moveYBinding = MakeIntBinding(&contentMoveY, -32, 32, "contentmovey");
    bindings.Add(m_moveXBinding.get());
    bindings.Add(m_moveYBinding.get());

    image = new ControlPainterSection(ZeString("image"), SectionLabel("Image"), editorWindow, showGeometry);
    Add(image);

    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    // The page is titled with its section's name ("Button", "Caption button").
    editorPage->SetCaption(label.GetText(), 1);
    new ZeLayoutGrid(editorPage, 4);
    AddKnobRepainting(editorPage, "Click content move X", *m_moveXBinding);
    AddKnobRepainting(editorPage, "Click content move Y", *m_moveYBinding);
}

ButtonSection::~ButtonSection() = default;

void ButtonSection::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    SaveElementWithChildren(*this, outputFolder, element);
}

void ButtonSection::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    LoadElementWithChildren(*this, library, element);
}

// [SECTION] Check boxes

CheckBoxSection::CheckBoxSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow)
    : TreeItem(entryKey, label, false)
    , presets(std::make_unique<ZePresetManager>())
{
    // The style takes 2 for a missing "contentspace", so the range holds 2 and a new page writes nothing.
    m_contentSpaceBinding = MakeIntBinding(&contentSpace, 0, 32, "contentspace");
    bindings.Add(m_contentSpaceBinding.get());

    static const char* const kKeys[kPainterCount] = {"image", "on", "off", "grayed"};
    static const char* const kLabels[kPainterCount] = {"Image", "Image for state On", "Image for state Off",
                                                       "Image for state Grayed"};
    for (int32_t i = 0; i < kPainterCount; ++i)
    {
        painters[i] =
            new ControlPainterSection(ZeString::FromUTF8(kKeys[i]), SectionLabel(kLabels[i]), editorWindow, true);
        Add(painters[i]);
    }

    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    new ZeLayoutGrid(editorPage, 2);
    AddKnobRepainting(editorPage, "Content space", *m_contentSpaceBinding);
    editorPage->controlType = 3;
    editorPage->SetCaption(ZeString("Checkbox painter"), 2);

    presets->SetupWithFiles(this, ZeString("ZeVellumar_CheckBox"), editorPage, ZeString("Checkbox painter preset"),
                            ZeString("zecheckboxpainter"), ZeString("Load the checkbox painter"),
                            ZeString("Save the checkbox painter"), ZeString());
    AddSectionPresetButtons(*presets, editorPage);
}

CheckBoxSection::~CheckBoxSection() = default;

void CheckBoxSection::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    SaveElementWithChildren(*this, outputFolder, element);
}

void CheckBoxSection::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    LoadElementWithChildren(*this, library, element);
}
