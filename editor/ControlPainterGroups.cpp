// The window-type element and item control painter sections: their children, pages and presets.
#include "editor/ControlPainterGroups.h"

#include "controls/ZeStyleConfiguration.h"
#include "editor/ControlPainterSection.h"
#include "editor/SectionPreviews.h"
#include "presets/ZePresetManager.h"

namespace
{
// Builds the entries that group control painters: a constructor adds the child sections through
// Add, keeps typed pointers to those it needs later, and finally gives the entry its own page
// through MakeGroupPage. That page carries a title and the buttons of the entry's own preset
// manager, while the painter settings are edited on the children's pages. Caption children come
// from a builder held in one variable for the whole program, so it has to be installed before a
// window-type section is constructed. The preview of an items section is passed on to
// PaintItemsPreview.
constexpr uint8_t kGroupLabelOption = 24;

ZeContentPtr GroupLabel(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kGroupLabelOption);
}

// Read only while a MainControlPainterSection is being constructed, so a later change leaves
// existing sections as they are.
MainControlPainterSection::CaptionBuilder g_captionBuilder = nullptr;

// The page of a group entry: a titled panel with the group's preset buttons and nothing else.
TreeItemEditor* MakeGroupPage(TreeItem& section, ZeControl* editorWindow, const char* title, ZePresetManager& presets,
                              const char* kind, const char* description, const char* fileWord, const char* loadTitle,
                              const char* saveTitle)
{
    TreeItemEditor* editorPage = section.CreateEditor(editorWindow);
    editorPage->controlType = 3;
    editorPage->SetCaption(ZeString::FromUTF8(title), 2);
    presets.SetupWithFiles(&section, ZeString::FromUTF8(kind), editorPage, ZeString::FromUTF8(description),
                           ZeString::FromUTF8(fileWord), ZeString::FromUTF8(loadTitle), ZeString::FromUTF8(saveTitle),
                           ZeString());
    AddSectionPresetButtons(presets, editorPage);
    return editorPage;
}
} // namespace

// [SECTION] Window-type elements

const char* const MainControlPainterSection::kCaptionKeys[3] = {"smallcaption", "normalcaption", "largecaption"};
// Parallel to kCaptionKeys: the constructor takes key and label by the same index, so both arrays
// must keep the same order and length.
const char* const MainControlPainterSection::kCaptionLabels[3] = {"Small caption", "Normal caption", "Large caption"};

// Since the old builder is returned, a caller can install another one for a while and put the
// first back afterwards.
MainControlPainterSection::CaptionBuilder MainControlPainterSection::SetCaptionBuilder(CaptionBuilder builder) noexcept
{
    const CaptionBuilder previous = g_captionBuilder;
    g_captionBuilder = builder;
    return previous;
}

MainControlPainterSection::MainControlPainterSection(const ZeString& entryKey, const ZeContentPtr& label,
                                                     ZeControl* editorWindow)
    : KeyedTreeItem(entryKey, label, false)
    , presets(std::make_unique<ZePresetManager>())
{
    // The image comes first because every caption builder call below receives a reference to it.
    // The cast is sound as the object added is created right here as a ControlPainterSection.
    image = static_cast<ControlPainterSection*>(
        Add(new ControlPainterSection(ZeString("image"), GroupLabel("Image"), editorWindow, true)));
    if (g_captionBuilder)
        for (int32_t i = 0; i < 3; ++i)
            Add(g_captionBuilder(ZeString::FromUTF8(kCaptionKeys[i]), GroupLabel(kCaptionLabels[i]), editorWindow,
                                 *image));
    MakeGroupPage(*this, editorWindow, "Main control painter", *presets, "ZeVellumar_MainControlPainter",
                  "Main control painter preset", "zemaincontrolpainter", "Load the main control painter",
                  "Save the main control painter");
}

// Defined here, where ZePresetManager is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
MainControlPainterSection::~MainControlPainterSection() = default;

// [SECTION] Controls made of items

ItemsPainterSection::ItemsPainterSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow)
    : KeyedTreeItem(entryKey, label, false)
    , presets(std::make_unique<ZePresetManager>())
{
    // Each call creates and adds one child, so the order of the three calls below is the order in
    // which the children are added.
    const auto painter = [&](const char* key, const char* text)
    {
        return static_cast<ControlPainterSection*>(
            Add(new ControlPainterSection(ZeString::FromUTF8(key), GroupLabel(text), editorWindow, true)));
    };
    image = painter("image", "Image");
    item = painter("item", "Item");
    selectedItem = painter("selecteditem", "Selected item");
    MakeGroupPage(*this, editorWindow, "Item control painter", *presets, "ZeVellumar_ItemControlPainter",
                  "Item control painter preset", "zeitemcontrolpainter", "Load the item control painter",
                  "Save the item control painter");
}

// Out of line for the same reason as the destructor of MainControlPainterSection.
ItemsPainterSection::~ItemsPainterSection() = default;

ZeRect ItemsPainterSection::PaintPreview(TreeItemEditor& editorPage, ZeDrawer& drawer, ZeRect rect)
{
    return PaintItemsPreview(*this, editorPage, drawer, rect);
}
