// The "Colors" and "Content rendering" pages and their stored form.
#include "editor/ColorSections.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBinding_Color.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScroller.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeTracker.h"
#include "core/ZeVariant.h"
#include "editor/EditorStrings.h"
#include "editor/StyleEditorWindow.h"
#include "editor/StyleSections.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"

namespace
{
constexpr uint8_t kLabelOption = 24;

ZeContentPtr Text(const ZeString& text)
{
    return ZeContentPtr(text, kLabelOption);
}

ZeString Numbered(const char* word, int32_t index)
{
    return Concat(ZeString::FromUTF8(word), ZeString::FromInteger(index));
}

// The page's rows in a scroller that fills the page, so that the page fits the editor's first size.
ZeControl* ScrollingRows(TreeItemEditor* editorPage, uint8_t directions)
{
    auto* scroller = new ZeScroller(editorPage, ZeString("rows"), directions, 0);
    scroller->options |= ZeScroller::kPlainWheel;
    (new ZeLineLayout(editorPage, 1))->AddControl(scroller);
    return scroller->container;
}

// What the style reader takes for a missing state alpha.
constexpr float kReaderAlphaDefault = 1.0f;

// Writes the binding's stored text under its key unless the element already has it.
void WriteIfMissing(ZeValueBinding& binding, ZeXMLElement& element)
{
    const ZeHashedString name{ZeString(binding.GetId())};
    if (!element.HasAttribute(name))
        element.SetAttribute(name, ZeVariant(binding.GetValueString()));
}
} // namespace

// [SECTION] Colors

const char* const ColorsSection::kOwnColorKeys[kOwnColorCount] = {"red", "green", "blue"};

ColorsSection::ColorsSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                             EditedStyleSettings& settings)
    : TreeItem(entryKey, label, false)
    , m_settings(settings)
{
    for (int32_t i = 0; i < kMainColorCount; ++i)
    {
        auto binding = std::make_unique<ZeValueBinding_Color>();
        binding->SetTarget(&settings.colors[i]);
        binding->SetId(Numbered("MainColor", i));
        mainBindings.Add(binding.get());
        m_mainColors[i] = std::move(binding);
    }
    static const char* const kAlphaKeys[4] = {"disabledalpha", "focusedalpha", "highlightedalpha", "clickedalpha"};
    for (int32_t i = 0; i < 4; ++i)
    {
        settings.alphaBindings[i]->SetId(ZeString::FromUTF8(kAlphaKeys[i]));
        bindings.Add(settings.alphaBindings[i].get());
    }
    for (int32_t i = 0; i < kOwnColorCount; ++i)
    {
        // A new style starts with the three colours white at alpha 220.
        ownColors[i] = ZeColor::FromRGBA(255, 255, 255, 220);
        auto binding = std::make_unique<ZeValueBinding_Color>();
        binding->SetTarget(&ownColors[i]);
        binding->SetId(ZeString::FromUTF8(kOwnColorKeys[i]));
        bindings.Add(binding.get());
        m_ownColors[i] = std::move(binding);
    }

    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->controlType = 0;
    ZeControl* rows = ScrollingRows(editorPage, ZeScroller::kHorizontal | ZeScroller::kVertical);
    // Four cells a row: two labelled controls or two knobs, which fit the editor's first width.
    auto* grid = new ZeLayoutGrid(rows, 4);
    for (int32_t i = 0; i < kMainColorCount; ++i)
    {
        auto* button =
            new ZeColorSelectButton(rows, Numbered("MainColor", i), ZeValueRef<ZeColor>(m_mainColors[i]->GetTarget()));
        ZeControlBuilder::AddWithLabel(rows, Text(Numbered("Main color ", i)), button);
    }
    static const char* const kAlphaLabels[4] = {"Disabled alpha", "Focussed alpha", "Highlighted alpha",
                                                "Clicked alpha"};
    // The colours, the alphas and the three colours each start a row of their own.
    grid->EndRow();
    for (int32_t i = 0; i < 4; ++i)
        ZeControlBuilder::AddKnobToGrid(rows, Text(ZeString::FromUTF8(kAlphaLabels[i])),
                                        ZeString::FromUTF8(kAlphaKeys[i]), settings.alphaBindings[i].get(), false);
    grid->EndRow();
    grid->EndRow();
    for (int32_t i = 0; i < kOwnColorCount; ++i)
    {
        const ZeString word = ZeString::FromUTF8(kOwnColorKeys[i]);
        auto* button = new ZeColorSelectButton(rows, word, ZeValueRef<ZeColor>(&ownColors[i]));
        ZeControlBuilder::AddWithLabel(rows, Text(word), button);
    }
}

ColorsSection::~ColorsSection() = default;

void ColorsSection::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    (void)outputFolder;
    // Each value in its turn, so that the attributes keep the order of the values.
    ZeArray<ZeValueBinding*> one;
    one.Add(nullptr);
    const auto store = [&](ZeValueBinding* binding, ZeXMLElement& target)
    {
        one[0] = binding;
        StoreBindings(one, target, true);
    };
    // Colour bindings are always written, white included: the style reader takes a missing colour
    // for grey.
    for (const auto& color : m_mainColors)
        store(color.get(), element);
    ZeXMLElement& colors = *element.FindOrAddSubItem(ZeString("colors"));
    for (ZeValueBinding* binding : bindings)
    {
        store(binding, colors);
        // A missing state alpha reads as 1, so an alpha at another default (disabled, 0.3) is
        // written.
        for (const auto& alpha : m_settings.alphaBindings)
            if (alpha.get() == binding && alpha->GetValue() != kReaderAlphaDefault)
                WriteIfMissing(*alpha, colors);
    }
}

// [SECTION] Content rendering

const char* const ContentRenderingSection::kKinds[kKindCount] = {
    "empty",       "nobackground", "window",        "panel",    "control",  "display",  "editor",
    "static",      "button",       "captionbutton", "checkbox", "tracker",  "vtracker", "rotator",
    "knob",        "hscrollbar",   "vscrollbar",    "edit",     "switcher", "value",    "selector",
    "progressbar", "tabset",       "menu",          "menubar"};

ContentRenderingSection::ContentRenderingSection(const ZeString& entryKey, const ZeContentPtr& label,
                                                 ZeControl* editorWindow)
    : TreeItem(entryKey, label, false)
{
    auto makeInt = [](int32_t* value)
    {
        auto binding = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(value), 0, 255, 0);
        binding->SetSteps(1, 10);
        return binding;
    };
    for (int32_t k = 0; k < kKindCount; ++k)
        m_shadows[k] = makeInt(&shadows[k]);
    m_changeAll = makeInt(&changeAll);

    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->controlType = 0;
    // The 25 rows scroll, so that the page fits the editor's first size.
    ZeControl* rows = ScrollingRows(editorPage, ZeScroller::kVertical);
    auto* grid = new ZeLayoutGrid(rows, 2);
    grid->NextCell();
    grid->AddControl(ZeStatic::ZeStatic_Caption(rows, ZeString("sshadow"), Text(ZeString("text shadow alpha")), true));
    for (int32_t k = 0; k < kKindCount; ++k)
    {
        const ZeString kind = ZeString::FromUTF8(kKinds[k]);
        grid->AddControl(ZeStatic::ZeStatic_Caption(rows, Concat(kind, ZeString("static")), Text(kind), true));
        grid->AddControl(new ZeTracker(rows, Concat(kind, ZeString("shadow")), m_shadows[k].get(), false));
    }
    new ZeOccupyBorderLayout(rows, 0, 20, 0, 0);
    new ZeLayoutGrid(rows, 2);
    ZeKnob* knob = ZeControlBuilder::AddKnobToGrid(rows, Text(ZeString("Change all shadows")), ZeString("ChangeAll"),
                                                   m_changeAll.get(), false);
    knob->ChangeEvent.AddHandler(editorPage, [this](ZeControlEventArgs&) { ChangeAllShadows(); });
}

ContentRenderingSection::~ContentRenderingSection() = default;

void ContentRenderingSection::ChangeAllShadows()
{
    // The variables are set directly: the 25 trackers raise no change events of their own, and the
    // page is repainted once for all of them.
    const int32_t value = changeAll;
    for (int32_t& shadow : shadows)
        shadow = value;
    if (page)
        page->RequestRepaint();
}

void ContentRenderingSection::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    (void)outputFolder;
    ZeXMLElement* own = element.AddSubItem(key);
    for (int32_t k = 0; k < kKindCount; ++k)
        if (shadows[k] != 0)
            own->AddSubItem(ZeString::FromUTF8(kKinds[k]))
                ->SetAttribute(ZeHashedString("textshadowalpha"), ZeVariant(shadows[k]));
}
