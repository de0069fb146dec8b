// The selector control painter section: its children, page, presets and stored form.
#include "editor/SelectorPainterItem.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/values/ZeKnob.h"
#include "core/ZeVariant.h"
#include "editor/ControlPainterSection.h"
#include "editor/StyleSections.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

namespace
{
// Ties one group of plain fields to three users: the page's knobs and check boxes, the preset
// manager and the stored XML element. The constructor creates the value bindings, then the child
// painters, then the page and its controls, each step using what the earlier ones made. Save and
// Load choose the sub-element named by the key, hand it to TreeItem first and then run the same
// StoreValues in opposite directions. Preview drawing goes through one function pointer shared by
// all sections of this class.
constexpr uint8_t kSelectorLabelOption = 24;

ZeContentPtr SelectorLabel(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kSelectorLabelOption);
}

// Null until a painter is installed; PaintPreview then hands its rectangle back untouched.
SelectorPainterItem::PreviewPainter g_selectorPreview = nullptr;
} // namespace

// The old painter is answered so that a caller can put it back later.
SelectorPainterItem::PreviewPainter SelectorPainterItem::SetPreviewPainter(PreviewPainter painter) noexcept
{
    const PreviewPainter previous = g_selectorPreview;
    g_selectorPreview = painter;
    return previous;
}

// The bindings are built over the addresses of borderSize and valueBorderSize, so the section must
// stay where it was created for as long as they are in use.
SelectorPainterItem::SelectorPainterItem(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                                         bool pointerOption)
    : KeyedTreeItem(entryKey, label, false)
    , withPointer(pointerOption)
    , presets(std::make_unique<ZePresetManager>())
    , m_borderSize(std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&borderSize), 0, 1, 0))
    , m_valueBorderSize(std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&valueBorderSize), 0, 1, 0))
{
    m_borderSize->SetId(ZeString("bordersize"));
    m_valueBorderSize->SetId(ZeString("valuebordersize"));
    // The list gets plain pointers while the unique_ptr members keep ownership. StoreValues later
    // recognises these two by pointer, apart from bindings added afterwards.
    bindings.Add(m_borderSize.get());
    bindings.Add(m_valueBorderSize.get());

    struct ChildRow
    {
        const char* key;
        const char* label;
        bool showGeometry;
        ControlPainterSection** slot;
    };
    // Row order is the order in which the children are added; each slot is the member that
    // receives the new child.
    const ChildRow rows[] = {{"image", "Image", true, &image},
                             {"selector", "Selector", false, &selector},
                             {"valuebutton", "Value button", false, &valueButton},
                             {"pointer", "Pointer", false, &pointer}};
    for (const ChildRow& row : rows)
    {
        // Skipping the row leaves the pointer member null, so code using it has to check first.
        if (row.slot == &pointer && !withPointer)
            continue;
        *row.slot = static_cast<ControlPainterSection*>(Add(new ControlPainterSection(
            ZeString::FromUTF8(row.key), SelectorLabel(row.label), editorWindow, row.showGeometry)));
    }

    // The page has to exist before the preset setup and the controls below, which all take it as
    // an argument.
    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->controlType = 3;
    editorPage->SetCaption(ZeString("Selector control painter"), 2);
    presets->SetupWithFiles(this, ZeString("ZeVellumar_Selector"), editorPage,
                            ZeString("Selector control painter preset"), ZeString("zeselectorcontrolpainter"),
                            ZeString("Load the selector control painter"),
                            ZeString("Save the selector control painter"), ZeString());
    AddSectionPresetButtons(*presets, editorPage);

    // The inner handler captures the page pointer by value because it runs after the constructor
    // has returned. As OnValuesChanged does nothing here, these handlers are what repaints the
    // page after an edit.
    const auto repaint = [editorPage](ZeControl* control)
    { control->ChangeEvent.AddHandler(editorPage, [editorPage](ZeControlEventArgs&) { editorPage->Invalidate(); }); };
    new ZeLayoutGrid(editorPage, 4);
    repaint(ZeControlBuilder::AddKnobToGrid(editorPage, SelectorLabel("Border size"), ZeString("bordersize"),
                                            m_borderSize.get(), false));
    repaint(ZeControlBuilder::AddKnobToGrid(editorPage, SelectorLabel("Value border size"), ZeString("valuebordersize"),
                                            m_valueBorderSize.get(), false));

    struct BoxRow
    {
        const char* id;
        const char* caption;
        uint8_t* value;
    };
    const BoxRow boxes[] = {{"selectoroverlay", "Selector overlays image", &selectorOverlay},
                            {"enablevaluebutton", "Show button with value", &enableValueButton},
                            {"enablepointer", "Show pointer", &enablePointer},
                            {"resizepointerx", "Resize pointer X", &resizePointerX},
                            {"resizepointery", "Resize pointer Y", &resizePointerY}};
    for (const BoxRow& row : boxes)
    {
        // Without the pointer option only the first two boxes are made; the three pointer fields
        // then keep their initial 0, 1 and 1.
        if (!withPointer && row.value != &selectorOverlay && row.value != &enableValueButton)
            continue;
        // The box works on the field itself through its address, so no step copies its state back
        // before saving.
        auto* box = new ZeCheckBox(editorPage, ZeString::FromUTF8(row.id), SelectorLabel(row.caption),
                                   ZeCheckStateReference::Outside(row.value));
        (new ZeSideLayout(editorPage, 2))->AddControl(box);
        repaint(box);
    }
}

// Defaulted here because the header only forward-declares the preset manager and binding classes,
// and unique_ptr needs the complete types to delete them.
SelectorPainterItem::~SelectorPainterItem() = default;

ZeRect SelectorPainterItem::PaintPreview(TreeItemEditor& editorPage, ZeDrawer& drawer, ZeRect rect)
{
    return g_selectorPreview ? g_selectorPreview(*this, editorPage, drawer, rect) : rect;
}

// One routine serves both directions, so keys, defaults and order cannot drift apart between
// saving and loading. When loading, a missing flag attribute resets its field instead of leaving
// the old value.
void SelectorPainterItem::StoreValues(ZeXMLElement& element, bool saving)
{
    // The two sizes and the switches below are the section's own values; a knob's values follow
    // them in the list, and are written after them.
    ZeArray<ZeValueBinding*> own;
    ZeArray<ZeValueBinding*> later;
    // Splitting keeps the list's order within each half.
    for (ZeValueBinding* binding : bindings)
        (binding == m_borderSize.get() || binding == m_valueBorderSize.get() ? own : later).Add(binding);
    StoreBindings(own, element, saving);
    struct Flag
    {
        const char* key;
        uint8_t* value;
        uint8_t defaultValue;
    };
    // Written in this order after the two sizes; the pointer's only with the pointer option.
    const Flag flags[] = {{"enablevaluebutton", &enableValueButton, 0},
                          {"enablepointer", &enablePointer, 0},
                          {"resizepointerx", &resizePointerX, 1},
                          {"resizepointery", &resizePointerY, 1}};
    for (const Flag& flag : flags)
    {
        // Without the pointer option the other three flags are neither written nor read, even if
        // the element carries them.
        if (!withPointer && flag.value != &enableValueButton)
            continue;
        const ZeHashedString name(ZeString::FromUTF8(flag.key));
        if (saving)
        {
            // Only a departure from the default is stored: resizePointerX at 1 writes nothing, at
            // 0 it writes false.
            if (*flag.value != flag.defaultValue)
                element.SetAttribute(name, ZeVariant(*flag.value != 0));
            continue;
        }
        // Any nonzero number becomes 1, which keeps the field at 0 or 1 for the comparison made
        // when saving.
        const ZeXMLAttribute* stored = element.FindAttribute(name);
        *flag.value = stored ? (stored->GetValue().ToInt() != 0 ? 1 : 0) : flag.defaultValue;
    }
    // The style reads a missing "selectoroverlay" as no overlay, so a ticked box is what is written.
    const ZeHashedString overlay("selectoroverlay");
    if (saving)
    {
        if (selectorOverlay)
            element.SetAttribute(overlay, ZeVariant(true));
        StoreBindings(later, element, saving);
        return;
    }
    const ZeXMLAttribute* stored = element.FindAttribute(overlay);
    // A missing attribute gives 0 here, although a new section starts at 1. Saving an unticked box
    // writes nothing, so this is how the unticked state comes back.
    selectorOverlay = stored && stored->GetValue().ToInt() != 0 ? 1 : 0;
    StoreBindings(later, element, saving);
}

void SelectorPainterItem::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    ZeXMLElement* own = element.AddSubItem(key);
    // The call names TreeItem rather than the direct base KeyedTreeItem, and passes the
    // sub-element already created above.
    TreeItem::Save(outputFolder, *own);
    StoreValues(*own, true);
}

void SelectorPainterItem::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    // Stands in for a missing sub-element, so the same reading code runs and finds no attributes.
    // It is declared at function level because own may point to it until the last read.
    ZeXMLElement none;
    ZeXMLElement* own = element.FindSubItem(key);
    if (!own)
        own = &none;
    TreeItem::Load(library, *own);
    StoreValues(*own, false);
    // Loading changes the fields directly, without a control's change event, so the page is
    // repainted explicitly.
    if (page)
        page->Invalidate();
}
