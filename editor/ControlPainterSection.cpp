// The control painter section: its page, "Distribute normal", its stored form and its two preset lists.
#include "editor/ControlPainterSection.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "core/ZeAssert.h"
#include "core/ZeVariant.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "editor/NewPresetName.h"
#include "editor/PainterSection.h"
#include "editor/StyleSections.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLElementPtr.h"
#include "presets/ZePresetManager.h"

namespace
{
// Binds the alphas and geometry of a control painter to knobs and stores them in XML together with
// one child section per painting state. The constructor fills both binding lists and the array of
// state sections, and saving, loading and distributing walk those, so all seven sections must have
// been added first. The page is built later over the same fields, so its controls edit the stored
// values in place. Code that can run before the page exists therefore tests the page pointers for
// null. The two preset lists have different owners: the section itself, and a small adapter for
// the alphas.
constexpr uint8_t kControlPainterLabelOption = 24;

ZeContentPtr ControlPainterLabel(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kControlPainterLabelOption);
}

const ZeHashedString& EnableAlphaKey()
{
    // Built on the first call and then shared, so SavePreset and LoadPreset cannot drift apart on
    // the attribute name.
    static const ZeHashedString s_key("enablealpha");
    return s_key;
}

const ZeHashedString& InvertClickedKey()
{
    static const ZeHashedString s_key("invertclicked");
    return s_key;
}

void RepaintControlPainterPage(ZeControl* control, ZeControl* page)
{
    // The page pointer is captured by value because the parameter is gone by the time the event
    // fires.
    control->ChangeEvent.AddHandler(page, [page](ZeControlEventArgs&) { page->Invalidate(); });
}

// One callback serves the pages of all control painter sections. It is null until installed, so
// PaintPreview tests it on each call.
ControlPainterSection::PreviewPainter g_controlPainterPreview = nullptr;
} // namespace

/// The owner of the "Alpha values" presets: they carry the seven alphas and "enablealpha" only, so
/// that loading one leaves the painters alone.
class ControlPainterSection::AlphaPresetObject : public ZePresetObject
{
public:
    // Runs inside the section's own initialiser list, when the alpha list is still empty. It may
    // therefore just keep the reference and not read through it yet.
    explicit AlphaPresetObject(ControlPainterSection& section)
        : m_section(section)
    {
    }

    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override
    {
        (void)proposedName;
        ZeString name;
        // Asking comes before the first write, so a declined name leaves the preset element
        // untouched.
        if (!AskNewPresetName(parent, presetIndex, alreadyNamed, name))
            return false;
        preset.SetAttribute(ZeHashedString("name"), ZeVariant(name));
        // The last argument gives the direction: true writes the bound values into the element,
        // false reads them from it. Unlike SaveBody, a preset stores the alphas even while they
        // are switched off.
        StoreBindings(m_section.alphaValueList, preset, true);
        // Written for false as well, so that loading the preset restores the switch along with the
        // numbers.
        preset.SetAttribute(EnableAlphaKey(), ZeVariant(m_section.enableAlpha));
        return true;
    }

    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override
    {
        (void)window;
        StoreBindings(m_section.alphaValueList, preset, false);
        const ZeXMLAttribute* enable = preset.FindAttribute(EnableAlphaKey());
        // A preset without the attribute switches the alphas off. This differs from LoadBody,
        // which switches them on.
        m_section.enableAlpha = enable && enable->GetValue().ToInt() != 0;
        // The panel is null until BuildPage has run, while the preset lists exist from
        // construction on.
        if (m_section.alphaPanel)
            m_section.alphaPanel->Invalidate();
        m_section.OnValuesChanged();
        return true;
    }

private:
    ControlPainterSection& m_section;
};

// The row number is also the index into alphaValues, the alpha bindings and statePages, so the
// order must stay. Row 0 has to be "normal": it gets no check box and is the source of
// DistributeNormal. The first key names a state's section and its stored element, so renaming one
// makes LoadBody miss elements stored under the old name.
const ControlPainterSection::StateRow ControlPainterSection::kStates[kStateCount] = {
    {"normal", "Normal", "normalalpha"},      {"focused", "Focused", "focusedalpha"},
    {"hl", "Highlighted", "hlalpha"},         {"focusedhl", "Focused highlighted", "focusedhlalpha"},
    {"clicked", "Clicked", "clickedalpha"},   {"clickedhl", "Clicked highlighted", "clickedhlalpha"},
    {"disabled", "Disabled", "disabledalpha"}};

// The rows must keep the order of the Geometry enumeration, because GetGeometry indexes with it:
// ContentOffsetX is 2 and has to meet "contentoffsetx" in row 2. The numbers are minimum, maximum
// and default.
const ControlPainterSection::GeometryRow ControlPainterSection::kGeometry[kGeometryCount] = {
    {"borderx", "Border X", 0, 100, 2},
    {"bordery", "Border Y", 0, 100, 2},
    {"contentoffsetx", "Content offset X", -100, 100, 0},
    {"contentoffsety", "Content offset Y", -100, 100, 0},
    {"deflayoutborderx", "Default layout border X", 0, 32, 0},
    {"deflayoutbordery", "Default layout border Y", 0, 32, 0}};

ControlPainterSection::PreviewPainter ControlPainterSection::SetPreviewPainter(PreviewPainter painter) noexcept
{
    // Read before the overwrite, so that a caller can put the earlier painter back afterwards.
    const PreviewPainter previous = g_controlPainterPreview;
    g_controlPainterPreview = painter;
    return previous;
}

// [SECTION] Building the page

ControlPainterSection::ControlPainterSection(const ZeString& entryKey, const ZeContentPtr& label,
                                             ZeControl* editorWindow, bool withGeometry)
    : TreeItem(entryKey, label, false)
    , showGeometry(withGeometry)
    , presets(std::make_unique<ZePresetManager>())
    , alphaPresets(std::make_unique<ZePresetManager>())
    , m_editorWindow(editorWindow)
    , m_alphaPresetObject(std::make_unique<AlphaPresetObject>(*this))
{
    for (int32_t i = 0; i < kStateCount; ++i)
    {
        // The binding points straight at the array element, so the section must stay at its
        // address while the bindings live. The range 0 to 255 is what lets GetPaintAlpha narrow
        // the value to a byte without loss.
        m_alphaBindings[i] = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&alphaValues[i]), 0, 255, 255);
        m_alphaBindings[i]->SetSteps(1, 10);
        m_alphaBindings[i]->SetId(ZeString::FromUTF8(kStates[i].alphaKey));
        // The list holds plain pointers; the unique pointers in m_alphaBindings own the bindings.
        alphaValueList.Add(m_alphaBindings[i].get());
    }
    for (int32_t i = 0; i < kGeometryCount; ++i)
    {
        const GeometryRow& row = kGeometry[i];
        geometry[i] = row.defaultValue;
        // Made even when geometry is hidden. Such a binding joins no list, so SaveBody and
        // LoadBody pass it over and the value keeps the default set above.
        m_geometryBindings[i] = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&geometry[i]), row.minimum,
                                                                    row.maximum, row.defaultValue);
        m_geometryBindings[i]->SetSteps(1, 10);
        // Shown geometry is written with the painter's values, page or not.
        if (showGeometry)
        {
            m_geometryBindings[i]->SetId(ZeString::FromUTF8(row.key));
            bindings.Add(m_geometryBindings[i].get());
        }
    }

    for (int32_t i = 0; i < kStateCount; ++i)
    {
        // The last argument asks for a check box, which every state but the first gets. LoadBody
        // relies on this through HasCheckBox.
        auto* state = new PainterSection(ZeString::FromUTF8(kStates[i].key), ControlPainterLabel(kStates[i].label),
                                         editorWindow, i != 0);
        AddStateSection(state);
    }
    // "Normal" has no check box and takes part always; the control painter's entry starts closed.
    statePages[0]->SetCheckState(1);
    // Clears the open bit and keeps the others; the cast is needed because the bit operations work
    // in int.
    flags = static_cast<uint8_t>(flags & ~kOpen);

    // The page is made when it is first shown: an editor holds dozens of control painters, and
    // their pages (knobs, preset bars) were much of its start and memory. The preset lists are set
    // up at once, with the editor window as theirs until the page takes them over.
    SetupPresets(editorWindow);
    DeferPage(editorWindow);
}

void ControlPainterSection::SetupPresets(ZeControl* window)
{
    // Called twice, first with the editor window and later with the page, so it must be
    // repeatable. The owner given first receives the save and load calls: the section here, the
    // alpha adapter for the second list.
    presets->SetupWithFiles(this, ZeString("ZeVellumar_ZeControlPainter"), window, ZeString("Control painter preset"),
                            ZeString("zecontrolpainter"), ZeString("Load the control painter"),
                            ZeString("Save the control painter"), ZeString());
    alphaPresets->SetupWithFiles(m_alphaPresetObject.get(), ZeString("ZeVellumar_Alpha"), window,
                                 ZeString("Alpha painter values preset"), ZeString("zepainteralphavalues"),
                                 ZeString("Load the alpha painter values"), ZeString("Save the alpha painter values"),
                                 ZeString());
}

void ControlPainterSection::BuildPage(ZeControl* editorWindow)
{
    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->controlType = 3;
    editorPage->SetCaption(ZeString("Control painter"), 2);
    // Hands both lists to the page before their buttons are added below.
    SetupPresets(editorPage);
    AddSectionPresetButtons(*presets, editorPage);

    auto* distribute = new ZeCaptionButton(ZeString("distributenormal"), ControlPainterLabel("Distribute normal"),
                                           false, ZeBoolBinding::Outside(&m_distributeFlag));
    // The handler calls through the section, so the section must outlive any click on this button.
    distribute->ClickEvent.AddHandler(editorPage, [this](ZeControlEventArgs&) { DistributeNormal(); });
    editorPage->AddCaptionButton(distribute);

    if (showGeometry)
    {
        // Two knobs a row (and two alpha knobs a row below): a knob is its dial with its caption
        // beside it, and two of them fit the editor's first width with their captions whole. The
        // captions' own margins part the knobs, so the columns keep the plain layout spacing
        // rather than the wider grid spacing, which would push the page past that width.
        (new ZeLayoutGrid(editorPage, 4))->gridFlags |= ZeLayoutGrid::kLayoutSpaceBetweenColumns;
        for (int32_t i = 0; i < kGeometryCount; ++i)
        {
            const ZeString id = ZeString::FromUTF8(kGeometry[i].key);
            RepaintControlPainterPage(ZeControlBuilder::AddKnobToGrid(editorPage,
                                                                      ControlPainterLabel(kGeometry[i].label), id,
                                                                      m_geometryBindings[i].get(), false),
                                      editorPage);
        }
        auto* invert =
            new ZeCheckBox(editorPage, ZeString("invertclicked"), ControlPainterLabel("Invert colors when clicked"),
                           ZeCheckStateReference::Outside(&invertClicked));
        (new ZeSideLayout(editorPage, 2))->AddControl(invert);
        RepaintControlPainterPage(invert, editorPage);
    }

    // From here on, loading an alpha preset can repaint the panel.
    alphaPanel = ZePanel::ZePanel_Caption(editorPage, ZeString("alphavalues"), ZeString("Alpha values"), 2);
    (new ZeSideLayout(editorPage, 2))->AddControl(alphaPanel);
    (new ZeLayoutGrid(alphaPanel, 4))->gridFlags |= ZeLayoutGrid::kLayoutSpaceBetweenColumns;
    AddSectionPresetButtons(*alphaPresets, alphaPanel);

    ZeContentPtr icon = ZeContentPtr_LiteralIcon(nullptr, kZeIconEnable);
    // The button is bound to the field that GetPaintAlpha and SaveBody read, so its click handler
    // has nothing to copy and just repaints the page.
    auto* enable = new ZeCaptionButton(ZeString("enablealpha"), icon, false, ZeBoolBinding::Outside(&enableAlpha));
    enable->savesState = true;
    enable->ClickEvent.AddHandler(editorPage, [editorPage](ZeControlEventArgs&) { editorPage->Invalidate(); });
    alphaPanel->AddCaptionButton(enable);

    for (int32_t i = 0; i < kStateCount; ++i)
    {
        const ZeString alphaKey = ZeString::FromUTF8(kStates[i].alphaKey);
        // The alpha key serves as both caption and id, so the third state's knob reads "hlalpha".
        RepaintControlPainterPage(ZeControlBuilder::AddKnobToGrid(alphaPanel,
                                                                  ZeContentPtr(alphaKey, kControlPainterLabelOption),
                                                                  alphaKey, m_alphaBindings[i].get(), false),
                                  editorPage);
    }
}

// Defined here because the unique pointers need the complete types to delete them, and the header
// just forward-declares those.
ControlPainterSection::~ControlPainterSection() = default;

PainterSection* ControlPainterSection::AddStateSection(PainterSection* state)
{
    // The count is the index written below, so it must be under seven on entry.
    ZE_ASSERT(m_stateSectionCount < kStateCount && "a control painter has one section per painting state");
    Add(state);
    // The place in the call order decides which state a section stands for, so callers must add
    // them in the order of kStates.
    statePages[m_stateSectionCount++] = state;
    return state;
}

// [SECTION] Behaviour

void ControlPainterSection::OnValuesChanged()
{
    if (m_editorWindow)
        m_editorWindow->RequestRepaint();
}

ZeRect ControlPainterSection::PaintPreview(TreeItemEditor& editorPage, ZeDrawer& drawer, ZeRect rect)
{
    return g_controlPainterPreview ? g_controlPainterPreview(*this, editorPage, drawer, rect) : rect;
}

bool ControlPainterSection::HasOwnPainter(int32_t state) const
{
    // "Normal" answers true because the constructor ticks it and LoadBody changes the tick just
    // for sections with a check box.
    return statePages[state]->GetCheckState() != 0;
}

uint8_t ControlPainterSection::GetPaintAlpha(int32_t state) const noexcept
{
    // Switching off hides the alphas without changing them: a stored 128 paints as 255 while off
    // and as 128 again once switched on.
    return enableAlpha ? static_cast<uint8_t>(alphaValues[state]) : uint8_t{255};
}

void ControlPainterSection::DistributeNormal()
{
    // An element in memory carries the settings: "Normal" is saved into it once and each other
    // state loads from it.
    ZeXMLElement normal;
    normal.SetName(ZeString("normal"));
    // An unmade page of "Normal" writes no values: the other states then return to the defaults,
    // which are its values.
    statePages[0]->SaveTreeState(normal, nullptr);
    for (int32_t i = 1; i < kStateCount; ++i)
    {
        // "Normal" writes no "checked", which reads as ticked: every state then takes part.
        TreeItem* found = nullptr;
        statePages[i]->LoadTreeState(normal, found);
        statePages[i]->OnValuesChanged();
    }
    OnValuesChanged();
}

// [SECTION] Stored form

void ControlPainterSection::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    ZeXMLElementPtr own(element.AddSubItem(key));
    SaveBody(outputFolder, *own);
}

void ControlPainterSection::SaveBody(const ZeString& outputFolder, ZeXMLElement& element)
{
    StoreBindings(bindings, element, true);
    if (enableAlpha)
        StoreBindings(alphaValueList, element, true);
    for (PainterSection* state : statePages)
    {
        // Leaving out the element is how an unticked state is stored; LoadBody unticks a state
        // whose element is missing.
        if (state->GetCheckState() == 0)
            continue;
        ZeXMLElementPtr own(element.FindOrAddSubItem(state->key));
        state->Save(outputFolder, *own);
    }
    if (invertClicked)
        element.SetAttribute(InvertClickedKey(), ZeVariant(true));
}

void ControlPainterSection::SaveTransposed(const ZeString& outputFolder, ZeXMLElement& element)
{
    ZeXMLElementPtr own(element.AddSubItem(key));
    SaveTransposedBody(outputFolder, *own);
}

void ControlPainterSection::SaveTransposedBody(const ZeString& outputFolder, ZeXMLElement& element)
{
    // Writes the geometry, alphas and invert flag as they are; the loop below turns the painters
    // alone.
    SaveBody(outputFolder, element);
    for (PainterSection* state : statePages)
    {
        if (state->GetCheckState() == 0)
            continue;
        // The turned values replace the upright ones that SaveBody wrote.
        ZeXMLElementPtr own(element.FindOrAddSubItem(state->key));
        state->SaveTransposed(outputFolder, *own);
    }
}

void ControlPainterSection::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    if (ZeXMLElement* own = element.FindSubItem(key))
    {
        LoadBody(library, *own);
        return;
    }
    // An empty element goes through the same LoadBody, so earlier settings do not linger: the six
    // optional states lose their tick and the invert flag becomes 0.
    ZeXMLElement none;
    LoadBody(library, none);
}

void ControlPainterSection::LoadBody(ZeResourceLibrary& library, ZeXMLElement& element)
{
    StoreBindings(bindings, element, false);
    StoreBindings(alphaValueList, element, false);
    // The switch itself is not stored by SaveBody. If it was off, no alphas were written and they
    // read back as the default 255, which paints the same as switched off.
    enableAlpha = true;
    const ZeXMLAttribute* invert = element.FindAttribute(InvertClickedKey());
    // A missing attribute gives 0, matching SaveBody, which writes it just when the flag is set.
    invertClicked = invert && invert->GetValue().ToInt() != 0 ? 1 : 0;
    for (PainterSection* state : statePages)
    {
        ZeXMLElement* own = element.FindSubItem(state->key);
        if (state->HasCheckBox())
            state->SetCheckState(own ? 1 : 0);
        if (own)
            state->Load(library, *own);
    }
    // Before the page is built there is nothing to repaint; its controls will be bound to the
    // values loaded here.
    if (page)
        page->Invalidate();
}
