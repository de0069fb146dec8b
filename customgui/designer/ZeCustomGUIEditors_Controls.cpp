// The item editors of the Knob, Button, Selector, Units and Menu items, the value images panel the
// Selector and Menu share, and the Knob's size buttons, border images and frame-height rule.
//
// [SECTION] shared helpers
// [SECTION] value images
// [SECTION] Knob
// [SECTION] Button and Selector
// [SECTION] Units and Menu
// [SECTION] the designer's size rules of the Button and the Knob
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/designer/ZeCustomGUIArrangement.h"
#include "customgui/designer/ZeCustomGUIItemPanels.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/panel/ZePluginEditorPanel.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "templates/ZeTemplateCollection.h"

#include <algorithm>

// ---- [SECTION] shared helpers ----

namespace
{
// Shared by the captions built here and by the row content ReplaceValueImage writes, so both kinds
// of text get the same content flags.
constexpr int32_t kTextFlags = 24;

ZeContentPtr Caption(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kTextFlags);
}

// A grid of four columns (two label/control pairs to a row) on the target; the builder's labelled
// controls go into it from now on.
ZeLayoutGrid* FourColumns(ZeControl& target)
{
    // Callers that need to widen a control keep the returned pointer and hand it to SpanRest; the
    // others create the grid only for its effect on the target and drop the result.
    return new ZeLayoutGrid(&target, 4);
}

// The control (just added with its label) takes the three columns after its label.
void SpanRest(ZeLayoutGrid& grid, ZeControl* control)
{
    // One label column plus these three fill a row of the four-column grid. The null test lets a
    // builder call's result be passed in directly, without a check at each call site.
    if (control != nullptr)
        grid.SetColumnSpan(control, 3, true);
}

// The label of a control is a check box bound to the flag (the control is only in effect while the
// flag is set); its change raises the item's change event like the control's.
void CheckLabel(ZeCustomGUIItem& item, ZeControl& target, ZeControl* control, const char* caption, bool& flag)
{
    // The callers create the control with a null caption, so this check box stands where the label
    // would be. The flag is bound by address and therefore has to be a field that lives as long as
    // the editor, in practice a member of the item.
    ZeCheckBox* box = ZeControlBuilder::AddWithCheckBox(&target, Caption(caption), control, &flag);
    if (box != nullptr)
        ZeCustomGUIPanelBuilder::Forward(item, *box);
}

// The template list fills the page; the pages panel shows one page at a time.
void FillPage(ZeControl& page, ZeControl& list)
{
    list.layoutRatio = ZePoint{100, 100};
    ZeSideLayout::ZeSideLayout_Top(&page)->AddControl(&list);
}

// The face tabs of the Knob, Button and Menu editors: a tab holder in the column with the pages
// "Templates" and "Custom".
struct FaceTabs
{
    ZeTabSetHolder* holder;
    ZePanel* templates;
    ZePanel* own;
};

FaceTabs AddFaceTabs(ZeCustomGUIItem& item, ZeControl& window, ZeLayout* column)
{
    ZeTabSetHolder* holder = ZeCustomGUIPanelBuilder::AddTabHolder(item, window, column, ZeString("Tabs"));
    // The page order carries meaning: the editors bind the selected page to the item's custom
    // field, and the size code reads custom 0 as the template face and any other value as the
    // item's own images. Swapping these two calls would turn that around.
    ZePanel* templates = ZeCustomGUIPanelBuilder::AddTabPage(*holder, ZeString("Templates"));
    ZePanel* own = ZeCustomGUIPanelBuilder::AddTabPage(*holder, ZeString("Custom"));
    return FaceTabs{holder, templates, own};
}

// Picking a template in the list runs pick with the list's selected index.
template <class Pick> void OnTemplatePick(ZeListBox& list, Pick pick)
{
    // The handler runs long after this function has returned, so it holds the list's address and a
    // copy of pick by value; a reference to the by-value parameter pick would dangle. An index
    // below zero is passed on unchanged, and the PickTemplate methods reject it.
    ZeListBox* source = &list;
    list.SelectionChangedEvent.AddHandler(source,
                                          [source, pick](ZeControlEventArgs&) { pick(source->GetSelection()); });
}

// The file name without folder and extension: everything up to the last "\" (else the last "/")
// goes, then everything from the last ".".
ZeString NameOfValueImage(const ZeString& path)
{
    // Worked example: for "C:\art\led.on.png" (17 characters) the last backslash is at 6, so
    // Mid(7, 10) leaves "led.on.png"; the last dot is then at 6 and the result is "led.on".
    int32_t cut = path.ReverseFindChar(u'\\', path.Length());
    // The slash is looked for only when the path has no backslash at all, so in a path that mixes
    // both, the last backslash decides even if a slash follows it.
    if (cut < 0)
        cut = path.ReverseFindChar(u'/', path.Length());
    ZeString name = cut >= 0 ? path.Mid(cut + 1, path.Length() - cut - 1) : path;
    // The dot is searched after the folder has been cut off, so a dot in a folder name does no
    // harm: "skins.v2/led" gives "led". A name without a dot is returned whole, and one whose only
    // dot comes first, such as ".png", gives an empty name.
    const int32_t dot = name.ReverseFindChar(u'.', name.Length());
    return dot >= 0 ? name.Mid(0, dot) : name;
}
} // namespace

// ---- [SECTION] value images ----

bool (*ze::detail::g_pickValueImage)(ZeControl* owner, ZeBitmap& image, ZeString& path) = nullptr;

namespace
{
// The value images' list shows the item's own rows; it owns neither them nor the images.
class ValueImageRows final : public ZeListBoxModel
{
public:
    explicit ValueImageRows(ZeArray<ZeListBoxItem*>& rows) noexcept
        : ZeListBoxModel(false)
        , m_rows(rows)
    {
    }
    int32_t GetCount() const override { return m_rows.Count(); }
    // Does no range check of its own: the index has to lie between 0 and GetCount() - 1.
    ZeListItem* GetItem(int32_t index) const override { return m_rows[index]; }
    // Compares addresses, not texts, so two rows with the same name are still told apart. A row
    // that is not in the array, for instance one just deleted, gives -1.
    int32_t IndexOf(const ZeListItem* item) const override
    {
        for (int32_t i = 0; i < m_rows.Count(); ++i)
            if (m_rows[i] == item)
                return i;
        return -1;
    }

private:
    // A reference, not a copy: rows the item adds or deletes are seen by the model at once and
    // only the list box needs refreshing. The item's array therefore has to outlive the model.
    ZeArray<ZeListBoxItem*>& m_rows;
};

// Lets the user pick an image file ("Load value image") and loads it; answers the chosen path's
// image name, or false when nothing was loaded (a failure was already reported by the loader).
bool PickValueImage(ZeCustomGUIItem& item, ZeBitmap& image, ZeString& name)
{
    ZeString path;
    // When the function pointer is set it replaces the file dialog completely, and the title and
    // dialog id are then not used. Either way the callee fills both the image and the path, and
    // the path is needed here because the row's name is derived from it.
    const bool loaded = ze::detail::g_pickValueImage != nullptr
                            ? ze::detail::g_pickValueImage(item.GetDialogOwner(), image, path)
                            : SelectAndLoadImage(item.GetDialogOwner(), image, ZeString("Load value image"),
                                                 ZeString("CustomGUIDesigner_LoadImage"), &path, ZeString());
    // The name is written only after a successful load; on a false result the caller's string is
    // unchanged and the callers below return without touching the item.
    if (loaded)
        name = NameOfValueImage(path);
    return loaded;
}

// The common last step of adding, deleting and replacing, to be called once both arrays are
// consistent again, because the notification and the refresh may read them. The item is notified
// even when there is no list control; only the refresh is skipped then.
void AfterValueImagesChanged(ZeCustomGUIItem& item, ZeListBox* list)
{
    item.NotifyChanged();
    if (list != nullptr)
        list->Actualise();
}

// Turns the list's selection into an index that may be used on the arrays, or -1. With three
// images the rows 0 to 2 pass, while 3, a negative selection and a missing list control all give
// -1.
int32_t SelectedRow(const ZeListBox* list, int32_t count)
{
    const int32_t row = list != nullptr ? list->GetSelection() : -1;
    return row >= 0 && row < count ? row : -1;
}
} // namespace

// Images and names are parallel arrays: entry i of one belongs to entry i of the other. Every
// change to the rows has to be made to both, as is done here and in the two functions below.
void ze::detail::AddValueImage(ZeCustomGUIItem& item, ZeValueImageList list)
{
    // The image is loaded into a local bitmap first, so a cancelled or failed load leaves nothing
    // behind in the arrays.
    ZeBitmap image;
    ZeString name;
    if (!PickValueImage(item, image, name))
        return;
    // The arrays hold plain pointers, so the bitmap gets a heap copy of its own that outlives the
    // local one. DeleteValueImage is the counterpart that frees it.
    list.images.Add(new ZeBitmap(image));
    list.names.Add(new ZeListBoxItem(name));
    AfterValueImagesChanged(item, list.control);
}

void ze::detail::DeleteValueImage(ZeCustomGUIItem& item, ZeValueImageList list)
{
    const int32_t row = SelectedRow(list.control, list.images.Count());
    if (row < 0)
        return;
    // The object has to be deleted while its pointer can still be read from the slot; after
    // RemoveAt the same index refers to the following entry. Deleting row 1 of three moves the old
    // row 2 down to 1, in both arrays alike.
    delete list.images[row];
    list.images.RemoveAt(row, true, false);
    // Uses the row number found at the start, which is still right for the names because only the
    // images array has shrunk so far. Asking the list for its selection again between the two
    // removals would risk a different answer.
    delete list.names[row];
    list.names.RemoveAt(row, true, false);
    AfterValueImagesChanged(item, list.control);
}

void ze::detail::ReplaceValueImage(ZeCustomGUIItem& item, ZeValueImageList list)
{
    // The selection is checked before the picker opens, so without a selected row the user is not
    // asked for a file that could not be placed anywhere.
    const int32_t row = SelectedRow(list.control, list.images.Count());
    if (row < 0)
        return;
    ZeBitmap image;
    ZeString name;
    if (!PickValueImage(item, image, name))
        return;
    *list.images[row] = image;
    // Replacing keeps both objects and changes only what they hold. The addresses in the two
    // arrays stay the same, so the row the list box already shows remains valid and keeps its
    // position.
    list.names[row]->content = ZeContentPtr(name, kTextFlags);
    AfterValueImagesChanged(item, list.control);
}

// Builds the list box and leaves storing the returned pointer to the item. Only the names of the
// passed struct are read here, so it may be built before the list control exists. The two flags
// are bound by reference and have to be fields that outlive the box.
ZeListBox* ze::detail::CreateValueImagesPanel(ZeCustomGUIItem& item, ZeControl& window, ZeLayout& column,
                                              ZeValueImageList list, bool& enabled, bool& collapsed, const char* help)
{
    auto* box = new ZeListBox(&window, ZeString("ValueImages"));
    box->SetModel(new ValueImageRows(list.names), true);
    box->SetCaption(ZeString("Value images"), 1);
    box->flags.collapsable = true;
    // Binds the collapsed state to the item's own flag by address, so folding the panel writes
    // straight into the item and the state is there again when the editor is rebuilt.
    box->SetCollapsed(ZeBoolBinding::Outside(&collapsed));
    box->minVisibleRows = 8;
    box->layoutRatio.y = 0;
    box->SetHelp(ZeString::FromUTF8(help));
    column.AddControl(box);
    ZeCustomGUIPanelBuilder::AddEnableButton(item, *box, enabled);
    return box;
}

// Call this after the item has stored its list box: each handler keeps a copy of the struct as it
// is now, and that struct is where the selection and the refresh get their list control from.
void ze::detail::AddValueImageButtons(ZeCustomGUIItem& item, ZeControl& strip, ZeValueImageList list)
{
    ZeCustomGUIPanelBuilder builder(item, strip);
    // The handlers outlive this call, so they capture the item's address by value. The item has to
    // exist for as long as the buttons can be clicked.
    ZeCustomGUIItem* owner = &item;
    builder.AddButton("", "Add", "<name>Add</name> appends an image at the end of the list.",
                      [owner, list] { AddValueImage(*owner, list); });
    builder.AddButton("", "Delete", "<name>Delete</name> removes the selected image.",
                      [owner, list] { DeleteValueImage(*owner, list); });
    builder.AddButton("", "Replace", "<name>Replace</name> replaces the selected image by another one.",
                      [owner, list] { ReplaceValueImage(*owner, list); });
}

// ---- [SECTION] Knob ----

namespace
{
// Keeps a border image record with the state of its panel: the panel's state element (its presets,
// its window state) gets the record ("Image", "Size", "Shift", "Depth", the colour adjustment and
// the rest) in this control's sub-element, so that each panel keeps its image with its settings.
// The control is never placed or painted.
class BorderImageState final : public ZeControl
{
public:
    // The border record is only referenced, never copied: loading a panel state writes directly
    // into the item's borders entry, and saving reads whatever that entry holds at that moment.
    BorderImageState(ZeControl& panel, ZeCustomGUIBorderImage& border)
        : ZeControl(&panel, ZeString("BorderImage"))
        , m_border(border)
    {
    }
    bool SaveState(ZeXMLElement& element) override
    {
        // Saving and loading go through the same Store method and differ only in the context's
        // first value, kSaving here and 0 in LoadState. A setting added to Store is thereby
        // covered in both directions.
        ZeStoreContext save{ZeStoreContext::kSaving, &element};
        m_border.Store(save);
        return true;
    }
    void LoadState(ZeXMLElement& element) override
    {
        ZeStoreContext load{0, &element};
        m_border.Store(load);
    }

private:
    ZeCustomGUIBorderImage& m_border;
};
} // namespace

// Derives the item's height from its own images. A frame is taken as square, so the image width is
// the height: a strip 64 wide and 6400 high gives 64. With a frame count of 50 the result is 6400
// / 50 = 128, and with an override height of 100 it is 100, whatever the count says.
void ZeCustomGUIKnobItem::UpdateKnobFrameHeight()
{
    // With a template face there are no own frames to measure, so the height stays as it is and
    // the overrides have no effect.
    if (custom == 0)
        return;
    const auto sized = [](const ZeBitmap& b) { return b.GetWidth() != 0 && b.GetHeight() != 0; };
    // The first image with a size wins, in the order strip, arc, rotated. The rotated image is the
    // last resort and is taken without the size test.
    const ZeBitmap& source = sized(image) ? image : sized(imageArc) ? imageArc : imageRotated;
    height = source.GetWidth();
    // Zero means "not set" for both overrides. The height is asked first and so beats the count.
    // The division by the count is a whole-number one that drops the remainder: 1000 / 3 gives
    // 333. The test for a count above zero also keeps a zero out of the divisor.
    if (overrideHeight > 0)
        height = overrideHeight;
    else if (overrideCount > 0)
        height = source.GetHeight() / overrideCount;
}

void ZeCustomGUIKnobItem::OnSizeButton(int32_t size)
{
    // Both sides are set before the single notification, so no listener sees the knob with one old
    // and one new side.
    width = size;
    height = size;
    NotifyChanged();
}

// Loads one of the two border images straight into the item's record and reports whether that
// worked. The change is announced only after a successful load, so cancelling the dialog raises no
// event.
bool ZeCustomGUIKnobItem::LoadBorderImage(int32_t index, bool stock)
{
    // Has to come before borders is indexed below; the editor creates panels for the indexes 0 and
    // 1 only, and anything else is turned away without opening a dialog.
    if (index < 0 || index > 1)
        return false;
    const ZeString title = ZeString::FromLatin1(stock ? "Load stock image" : "Load image");
    // The free choice uses the same dialog id as the value images' picker, while the stock images
    // have an id of their own.
    const ZeString id =
        ZeString::FromLatin1(stock ? "CustomGUIDesigner_LoadStockImage" : "CustomGUIDesigner_LoadImage");
    const ZeString start = stock ? GetStockImageFolder() : ZeString();
    ZeBitmap& target = borders[index].image;
    // As with the value images, a function pointer that is set takes the place of the dialog. The
    // path is of no interest here, so the dialog gets a null pointer for it and the function
    // pointer has no such parameter.
    const bool loaded = s_selectAndLoadImage != nullptr
                            ? s_selectAndLoadImage(GetDialogOwner(), target, title, id, start)
                            : SelectAndLoadImage(GetDialogOwner(), target, title, id, nullptr, start);
    if (loaded)
        NotifyChanged();
    return loaded;
}

// Only forgets the pointer and deletes nothing. CreateEditor sets it again when the next editor is
// built, so code that uses templateList between the two has to expect null.
void ZeCustomGUIKnobItem::ReleaseSettingsControls()
{
    templateList = nullptr;
}

// The order of the calls is the order on screen: the base class's controls, the quick sizes, the
// face tabs, then the colour, name, units, shadow and border panels. The controls work on the
// item's fields by reference, so there is no separate step that copies values back.
void ZeCustomGUIKnobItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
    {
        // Quick sizes: the knob becomes square at the button's size.
        ZeSideLayout::ZeSideLayout_Top(&window);
        ZeCustomGUIPanelBuilder sizes(*this, window);
        // The closing 0 ends the loop below and is not a size. New sizes go in front of it.
        static constexpr int32_t kSizes[] = {48, 64, 96, 128, 160, 192, 256, 0};
        for (const int32_t* size = kSizes; *size != 0; ++size)
        {
            const std::string text = std::to_string(*size);
            // Each handler needs its own number: the loop pointer moves on and is gone by the time
            // a button is clicked, so the value is copied into n and captured from there.
            const int32_t n = *size;
            sizes.AddButton(text.c_str(), text.c_str(), "<name>Size</name> makes the knob square at this size.",
                            [this, n] { OnSizeButton(n); });
        }
    }
    ZeLineLayout* column = ZeLineLayout::ZeLineLayout_Vertical(&window);

    const FaceTabs face = AddFaceTabs(*this, window, column);
    ZeTabSetHolder* tabs = face.holder;
    ZePanel* templates = face.templates;
    // The collection is read here, so that the list is never empty merely because nothing has asked
    // for a knob template yet.
    ZeTemplateCollection::GetKnobs();
    templateList = CreateKnobTemplateList(templates, ZeString("Templates"), templateIndex);
    FillPage(*templates, *templateList);
    // The list reports every selection change here, and PickTemplate decides whether it is one.
    // Its test for the current index keeps a repeated selection from raising a change.
    OnTemplatePick(*templateList, [this](int32_t index) { PickTemplate(index); });
    AddToAllButton(*templateList, ZeCustomGUIGroup::kImages);
    ZeSideLayout::ZeSideLayout_Top(templateList);
    ZeCustomGUIPanelBuilder(*this, *templateList)
        .AddPercent("Depth", "Depth", templateDepth, 0.0, 1.0, 1.0,
                    "<name>Depth</name> sets the opacity of the template image.");

    ZePanel* own = face.own;
    ZeCustomGUIPanelBuilder page(*this, *own);
    // Two columns give one label and control pair per row; the controls added to this page next
    // fall into it.
    new ZeLayoutGrid(own, 2);
    // The overrides change the frame height only; they raise no change of their own.
    const auto addOverride = [&](const char* id, const char* caption, int32_t& field, int32_t maximum, const char* help)
    {
        // Bound directly to the item's field, with a range from 0 to the given maximum. The 0 at
        // the lower end is what UpdateKnobFrameHeight reads as "no override".
        auto* button = new ZeValueButton(own, ZeString::FromUTF8(id),
                                         new ZeValueBindingInt(ZeValueRef<int32_t>(&field), 0, maximum, 0), true);
        button->SetHelp(ZeString::FromUTF8(help));
        ZeControlBuilder::AddWithLabel(own, Caption(caption), button);
        // The handler captures only the item. The lambda around it captures by reference, which is
        // fine because it runs only during CreateEditor, but this handler runs later and must not
        // refer to any of its locals.
        button->ChangeEvent.AddHandler(button, [this](ZeControlEventArgs&) { UpdateKnobFrameHeight(); });
    };
    addOverride("OverrideCount", "Override frame count", overrideCount, 256,
                "<name>Override frame count</name> gives the number of frames of the image when the frames are "
                "not square, since the frame size then cannot be derived from the image width.");
    addOverride("OverrideHeight", "Override height", overrideHeight, 1024,
                "<name>Override height</name> gives the height of one frame instead of the frame count.");
    page.AddDouble("BaseAngle", "Base angle", baseAngle, 0.0, 180.0, 40.0,
                   "<name>Base angle</name> is the angle of the knob's minimum value in degrees, measured from the "
                   "bottom of the vertical centre axis; knobs painted with the rotated or the arc image use it "
                   "(typically 40).");
    page.AddCheck("Blend", "Blend", blend,
                  "<name>Blend</name> paints the knob by blending the two frames next to the value, so that a few "
                  "frames (even two, an unlit and a lit tube) give smooth steps.",
                  true);
    struct ImageButtons
    {
        const char* load;
        const char* clear;
        ZeBitmap* image;
        const char* loadHelp;
        const char* clearHelp;
    };
    // Each entry describes one load and clear pair and points to the bitmap member both buttons
    // work on. The three images are independent of each other; UpdateKnobFrameHeight sets the
    // order in which they count for the frame height.
    for (const ImageButtons& b :
         {ImageButtons{"Load image", "Clear image", &image,
                       "<name>Load image</name> loads the knob's strip of frames, one per knob position.",
                       "<name>Clear image</name> removes the strip of frames."},
          ImageButtons{"Load image arc", "Clear image arc", &imageArc,
                       "<name>Load image arc</name> loads the image revealed along an arc up to the value.",
                       "<name>Clear image arc</name> removes the arc image."},
          ImageButtons{"Load image rotated", "Clear image rotated", &imageRotated,
                       "<name>Load image rotated</name> loads the image turned with the value.",
                       "<name>Clear image rotated</name> removes the rotated image."}})
    {
        // A new top strip on every pass keeps each pair of buttons together on a line of its own,
        // below the two-column grid.
        ZeSideLayout::ZeSideLayout_Top(own);
        page.AddLoadImageButton(b.load, b.load, *b.image, &ZeCustomGUIItem::LoadKnobImage, b.loadHelp);
        page.AddClearImageButton(b.clear, b.clear, *b.image, b.clearHelp);
    }
    // Done after both pages have been added, so that a stored value of custom has a page to
    // select.
    ZeCustomGUIPanelBuilder::BindTabSelection(*tabs, custom);
    // Switching between templates and own images rebuilds the working images.
    tabs->tabSet->ChangeEvent.AddHandler(tabs,
                                         [this](ZeControlEventArgs&)
                                         {
                                             // The flag has to be set before the notification:
                                             // whoever reacts to the change finds it already
                                             // raised and can rebuild the working images in the
                                             // same pass.
                                             reloadImages = true;
                                             NotifyChanged();
                                         });

    CreateColorizePanel(window, column, colorAdjustment, &colorizeCollapsed, ZeString("Colorize"), &colorizePreset,
                        ZeCustomGUIGroup::kColorize);
    CreateNamePanel(window, *column);
    CreateUnitsPanel(window, *column);
    CreateUnitsInsidePanel(window, column);
    CreateShadowPanel(window, column);
    // The two passes match the indexes LoadBorderImage accepts; a further border panel would need
    // that range widened as well.
    for (int32_t i = 0; i < 2; ++i)
        CreateBorderPanel(window, *column, i);
}

// The section record describes the panel: texts, the item fields that hold its collapsed, enabled
// and preset state, and the group used for applying it to other items. The fields are given by
// address, so the panel works directly on the item.
void ZeCustomGUIKnobItem::CreateNamePanel(ZeControl& window, ZeLayout& column)
{
    ZeCustomGUISection section;
    // "Name" is the settings panel's name field.
    section.id = "KnobName";
    section.caption = "Name";
    section.help = "<name>Name</name> renders the knob's parameter name automatically.";
    section.collapsed = &nameCollapsed;
    section.enabled = &showName;
    section.presetWord = "KnobName";
    section.preset = &namePreset;
    section.toAllSection = ZeCustomGUIGroup::kText;
    ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, window, &column, section);
    // This builder adds to the panel, not to the window. It still carries the item, which is how
    // the controls raise the item's change event.
    ZeCustomGUIPanelBuilder b(*this, *panel);
    b.AddCheck("NameAbove", "Above", nameAbove, "<name>Above</name> places the name above the knob instead of below.",
               true);
    b.AddCheck("NameUpperCase", "Upper-case", nameUpperCase, "", false);
    // The grid is created only after the two check boxes, which therefore stay outside it; the
    // labelled controls that follow are laid out two pairs to a row.
    FourColumns(*panel);
    b.AddChoice("Font", "Font", nameFont, ZeCustomGUIEnum::TextRole,
                "<name>Font</name> chooses which of the GUI's text styles paints the name.");
    b.AddPercent("Depth", "Depth", nameDepth, 0.0, 1.0, 1.0, "<name>Depth</name> sets the opacity of the text.");
    b.AddColor("Color", "Color", nameColor, "<name>Color</name> sets the text colour.");
    b.AddChoice("Op", "Op", nameOp, ZeCustomGUIEnum::PixelOperation,
                "<name>Op</name> chooses the pixel operation that paints the text.");
    b.AddInt("ShiftX", "Shift X", nameShiftX, -256, 256, 0, "<name>Shift X</name> moves the text horizontally.");
    b.AddInt("ShiftY", "Shift Y", nameShiftY, -256, 256, 0, "<name>Shift Y</name> moves the text vertically.");
}

void ZeCustomGUIKnobItem::CreateUnitsPanel(ZeControl& window, ZeLayout& column)
{
    ZeCustomGUISection section;
    section.id = "Units";
    section.caption = "Units";
    section.help = "<name>Units</name> generates equally spaced units painted around the knob.";
    section.collapsed = &unitsCollapsed;
    section.enabled = &showUnits;
    section.presetWord = "KnobUnits";
    section.preset = &unitsPreset;
    section.toAllSection = ZeCustomGUIGroup::kUnits;
    ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, window, &column, section);
    ZeCustomGUIPanelBuilder b(*this, *panel);
    b.AddCheck("ShowUnitText", "Show text", showUnitText, "<name>Show text</name> paints the text of each unit.", true);
    b.AddCheck("ShowUnitDots", "Show dots", showUnitDots, "<name>Show dots</name> paints a dot for each unit.", false);
    ZeLayoutGrid* grid = FourColumns(*panel);
    // The list of units can be long, so its field takes a whole row.
    SpanRest(*grid, b.AddEdit("Units", "Units", units,
                              "<name>Units</name> lists the units separated by ';'; each entry is one unit text, "
                              "painted equally spaced around the knob (\"-24dB;-12dB;0dB;+12dB;+24db\" paints "
                              "five)."));
    // From here on the ten controls fill five rows in pairs: font and depth, the two colours,
    // distance and centre shift, stretch and dot size, dot length and dot distance. Inserting a
    // single control shifts all pairs after it.
    b.AddChoice("Font", "Font", unitsFont, ZeCustomGUIEnum::TextRole,
                "<name>Font</name> chooses the text style of the unit texts.");
    b.AddPercent("Depth", "Depth", unitDepth, 0.0, 1.0, 0.8, "<name>Depth</name> sets the opacity of the unit texts.");
    b.AddColor("Color", "Color", unitColor, "<name>Color</name> sets the text colour.");
    b.AddColor("DotColor", "Dot color", unitDotColor, "<name>Dot color</name> sets the colour of each dot.");
    b.AddInt("Distance", "Distance", unitDistance, -64, 64, 0,
             "<name>Distance</name> sets how far the units are from the knob.");
    b.AddInt("CenterShift", "Center shift", unitCenterShift, -64, 64, 0,
             "<name>Center shift</name> shifts vertically the centre unit that stands above the knob.");
    b.AddPercent("XStretch", "X stretch", unitXStretch, 0.5, 2.0, 1.0,
                 "<name>X stretch</name> stretches the horizontal distance only.");
    b.AddInt("DotSize", "Dot size", unitDotSize, 1, 64, 5, "<name>Dot size</name> sets the size of each dot.");
    // A binding of its own is needed because 0 is not an ordinary length: it is shown as "Off",
    // and the dots then stay dots.
    auto* length = new ZeValueBinding_IntSpecialValue(ZeValueRef<int32_t>(&unitDotLength), 0, 64, 0, ZeString("Off"));
    b.AddValue("DotLength", "Dot length", length, "<name>Dot length</name> turns each dot into a line of this length.");
    b.AddInt("DotDistance", "Dot distance", unitDotDistance, -64, 64, 0,
             "<name>Dot distance</name> sets the distance of each dot from the knob.");
}

// Builds the panel of one border image. Index 0 becomes the id "Border0" with the caption "Border
// image 1": ids count from 0, while the text the user sees counts from 1.
void ZeCustomGUIKnobItem::CreateBorderPanel(ZeControl& window, ZeLayout& column, int32_t index)
{
    ZeCustomGUIBorderImage& border = borders[index];
    // The id and the caption are kept in local strings because the section takes plain character
    // pointers. Both strings have to live until AddSection has run, so neither may be replaced by
    // a temporary in the assignments below.
    const std::string id = "Border" + std::to_string(index);
    const std::string caption = ZeFormatter(ZeString("Border image {0}")).AddInteger(index + 1).GetText().ToUTF8();
    ZeCustomGUISection section;
    section.id = id.c_str();
    section.caption = caption.c_str();
    section.help = "<name>Border image</name> paints an image locked to the knob, usually a border bevel.";
    section.collapsed = &border.collapsed;
    section.enabled = &border.show;
    section.presetWord = "KnobBorder";
    section.preset = &border.preset;
    // Computed from the index, which relies on the groups of the two borders having consecutive
    // values.
    section.toAllSection = ZeCustomGUIGroup::kKnobBorder0 + index;
    ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, window, &column, section);
    ZeCustomGUIPanelBuilder b(*this, *panel);
    ZeSideLayout::ZeSideLayout_Top(panel);
    // The index is captured by value, so each panel's buttons keep working on their own border
    // after this function has returned.
    b.AddButton(
        "LoadStockImage", "Load stock image", "<name>Load stock image</name> loads the image from the stock images.",
        [this, index] { LoadBorderImage(index, true); }, 32);
    b.AddButton(
        "LoadImage", "Load image", "<name>Load image</name> loads the image from any folder.",
        [this, index] { LoadBorderImage(index, false); }, 32);
    FourColumns(*panel);
    b.AddPercent("BorderDepth", "Depth", border.depth, 0.0, 1.0, 0.2,
                 "<name>Depth</name> sets the opacity of the image.");
    b.AddPercent("BorderSize", "Size", border.size, 0.1, 2.0, 1.05,
                 "<name>Size</name> sets the size of the image relative to the knob size.");
    b.AddInt("BorderShiftX", "Shift X", border.shiftX, -256, 256, 0,
             "<name>Shift X</name> moves the image relative to the knob.");
    b.AddInt("BorderShiftY", "Shift Y", border.shiftY, -256, 256, 0,
             "<name>Shift Y</name> moves the image relative to the knob.");
    // The image's colour adjustment sits inside the border's panel and works on the fields of this
    // border's record. It gets 0 where the knob's main colour panel passes a group; the border's
    // group was already given with the section.
    CreateColorizePanel(*panel, ZeSideLayout::ZeSideLayout_Top(panel), border.colorAdjustment,
                        &border.colorizeCollapsed, ZeString("Colorize"), &border.colorizePreset, 0);
    // The pointer is not kept because no code calls this control by name: it is attached to the
    // panel as its parent and does its work when the panel's state is saved or loaded.
    new BorderImageState(*panel, border);
}

void ZeCustomGUIKnobItem::PickTemplate(int32_t index)
{
    // With template 4 active, picking 4 again or an index of -1 does nothing; picking 5 stores it
    // and notifies once. The Button and Units versions have no test for the same index and go on
    // in that case.
    if (index < 0 || index == templateIndex)
        return;
    templateIndex = index;
    NotifyChanged();
}

// ---- [SECTION] Button and Selector ----

void ZeCustomGUIButtonItem::ReleaseSettingsControls()
{
    templateList = nullptr;
}

// Picking the template that is already active is deliberately let through: with autoDefaultSize
// set, it asks once more for the size of the image.
void ZeCustomGUIButtonItem::PickTemplate(int32_t index)
{
    if (index < 0)
        return;
    templateIndex = index;
    // Has to be raised before NotifyChanged, so that the reaction to the change already sees the
    // request. The size itself is not worked out here.
    if (autoDefaultSize)
        sizeFromImage = true;
    NotifyChanged();
}

// Also runs for the Selector, whose editor calls it first and then adds its value images. The
// parts meant for a plain button are tied to buttonOnly, here and in CreateTextPanel.
void ZeCustomGUIButtonItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
    ZeLineLayout* column = ZeLineLayout::ZeLineLayout_Vertical(&window);

    const FaceTabs face = AddFaceTabs(*this, window, column);
    ZeTabSetHolder* tabs = face.holder;
    ZePanel* templates = face.templates;
    // Read the button templates first: a new button's editor may open before anything has asked for
    // one.
    ZeTemplateCollection::GetButtons();
    templateList = CreateButtonTemplateList(templates, ZeString("Templates"), templateIndex);
    templateList->SetCaption(ZeString("Template"), 2);
    FillPage(*templates, *templateList);
    OnTemplatePick(*templateList, [this](int32_t index) { PickTemplate(index); });
    AddToAllButton(*templateList, ZeCustomGUIGroup::kImages);
    // A template face can be switched off through the list's own enable button, which is bound to
    // templateEnable; the Knob's list has no such switch.
    ZeCustomGUIPanelBuilder::AddEnableButton(*this, *templateList, templateEnable);
    ZeSideLayout::ZeSideLayout_Top(templateList);
    ZeCustomGUIPanelBuilder list(*this, *templateList);
    list.AddPercent("", "Depth", templateDepth, 0.0, 1.0, 1.0,
                    "<name>Depth</name> sets the opacity of the template image.");
    list.AddPercent("", "Resize", resize, 0.1, 2.0, 1.0,
                    "<name>Resize</name> scales the template's corners; the control keeps its size, only its look "
                    "changes.");

    ZePanel* own = face.own;
    ZeCustomGUIPanelBuilder page(*this, *own);
    new ZeLayoutGrid(own, 2);
    // The value the corner has when the editor opens is passed in the place of the default, so the
    // default follows the item instead of being a fixed number.
    page.AddInt("Corner", "Corner", corner, 0, 64, corner,
                "<name>Corner</name> is the corner size that is not stretched, so that the images resize with "
                "little loss of quality.");
    ZeSideLayout::ZeSideLayout_Top(own);
    page.AddLoadImageButton("LoadImage", "Load image", images[0], &ZeCustomGUIItem::LoadCustomImage,
                            "<name>Load image</name> loads the image of the normal state.");
    // Starts a second strip, so the image of the pressed state goes below that of the normal state
    // instead of beside it.
    ZeSideLayout::ZeSideLayout_Top(own);
    page.AddLoadImageButton("LoadImagePressed", "Load image pressed", images[1], &ZeCustomGUIItem::LoadCustomImage,
                            "<name>Load image pressed</name> loads the image of the pressed state.");
    if (buttonOnly)
    {
        ZeSideLayout::ZeSideLayout_Top(own);
        page.AddButton("DefaultSize", "Default size",
                       "<name>Default size</name> gives the button the size of its image.",
                       [this]
                       {
                           // As in PickTemplate, this only raises the request and announces a
                           // change; width and height are not touched by the handler.
                           sizeFromImage = true;
                           NotifyChanged();
                       });
    }
    // Comes after both pages are filled. ApplyImageAspect later reads the same field to choose
    // between the own image and the template's.
    ZeCustomGUIPanelBuilder::BindTabSelection(*tabs, custom);

    CreateColorizePanel(window, column, colorAdjustment, &colorizeCollapsed, ZeString("Colorize"), &colorizePreset,
                        ZeCustomGUIGroup::kColorize);
    CreateTextPanel(window, *column);
    CreateRectanglePanel(window, *column);
    CreateShadowPanel(window, column);
}

void ZeCustomGUIButtonItem::CreateTextPanel(ZeControl& window, ZeLayout& column)
{
    ZeCustomGUISection section;
    section.id = "Text";
    section.caption = "Text";
    section.help = "<name>Text</name> sets the rendering of the text placed inside the button.";
    section.collapsed = &textCollapsed;
    // The text's show switch is a Button setting, stored for the Button only: the Selector always
    // shows its entries' texts and offers no switch whose state a reload would drop.
    section.enabled = buttonOnly ? &showText : nullptr;
    section.presetWord = "ButtonText";
    section.preset = &textPreset;
    section.toAllSection = ZeCustomGUIGroup::kText;
    ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, window, &column, section);
    ZeCustomGUIPanelBuilder b(*this, *panel);
    b.AddCheck("SpaceIsNewline", "Space is newline", textTransform.spaceIsNewLine,
               "<name>Space is newline</name> breaks the lines at the spaces of the text.", true);
    b.AddCheck("UpperCase", "Uppercase", textTransform.upperCase, "<name>Uppercase</name> paints the text in capitals.",
               false);
    ZeLayoutGrid* grid = FourColumns(*panel);
    // Font and depth each take a full row, so the colour that follows starts a new one and stands
    // beside its pressed counterpart.
    SpanRest(*grid, b.AddChoice("Font", "Font", textFont, ZeCustomGUIEnum::TextRole,
                                "<name>Font</name> chooses the text style of the text."));
    SpanRest(*grid, b.AddPercent("Depth", "Depth", textDepth, 0.0, 1.0, 1.0,
                                 "<name>Depth</name> sets the opacity of the text."));
    b.AddColor("Color", "Color", textColor, "<name>Color</name> sets the text colour.");
    // The colour is added without a caption because CheckLabel supplies the label. The inner call
    // runs first, so the control already exists when the check box is attached to it.
    CheckLabel(*this, *panel,
               b.AddColor("ColorPressed", nullptr, textColorPressed,
                          "<name>Color pressed</name> sets the text colour while the button is pressed."),
               "Color pressed", enableTextColorPressed);
    b.AddChoice("Op", "Op", textOp, ZeCustomGUIEnum::PixelOperation,
                "<name>Op</name> chooses the pixel operation that paints the text.");
    b.AddChoice("OpPressed", "Op pressed", textOpPressed, ZeCustomGUIEnum::PixelOperation,
                "<name>Op pressed</name> chooses the pixel operation while the button is pressed.");
    b.AddInt("ShiftX", "Shift X", textShiftX, -256, 256, 0, "<name>Shift X</name> moves the text horizontally.");
    b.AddInt("ShiftY", "Shift Y", textShiftY, -256, 256, 0, "<name>Shift Y</name> moves the text vertically.");
    // Like the show switch above, the pressed text is offered for a plain button only; a
    // Selector's editor does not create the field.
    if (buttonOnly)
        CheckLabel(*this, *panel,
                   b.AddEdit("TextPressed", nullptr, textPressed,
                             "<name>Text pressed</name> is a different text shown while the button is pressed."),
                   "Text pressed", enableTextPressed);
}

void ZeCustomGUIButtonItem::CreateRectanglePanel(ZeControl& window, ZeLayout& column)
{
    ZeCustomGUISection section;
    section.id = "Rectangle";
    section.caption = "Rectangle";
    section.help = "<name>Rectangle</name> paints simple round rectangles, useful for 2D GUIs.";
    section.collapsed = &rectCollapsed;
    section.enabled = &rectEnable;
    section.presetWord = "ButtonRect";
    section.preset = &rectPreset;
    section.toAllSection = ZeCustomGUIGroup::kRectangle;
    ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, window, &column, section);
    ZeCustomGUIPanelBuilder b(*this, *panel);
    FourColumns(*panel);
    b.AddColor("Color0", "Color 0", rectColor0, "<name>Color 0</name> is the colour when the button is not pushed.");
    b.AddColor("Color1", "Color 1", rectColor1, "<name>Color 1</name> is the colour when the button is pushed.");
    b.AddPercent("Fill0", "Fill 0", rectFilled0, 0.0, 1.0, 1.0,
                 "<name>Fill 0</name> is the amount of filling when the button is not pushed.");
    b.AddPercent("Fill1", "Fill 1", rectFilled1, 0.0, 1.0, 1.0,
                 "<name>Fill 1</name> is the amount of filling when the button is pushed.");
    b.AddInt("Round", "Round", rectRound, 0, 256, 0, "<name>Round</name> sets the size of the round border.");
}

// The base class clears templateList and this class adds its own pointer. Both have to be dropped
// together, since they refer to controls of the same editor.
void ZeCustomGUISelectorItem::ReleaseSettingsControls()
{
    ZeCustomGUIButtonItem::ReleaseSettingsControls();
    valueImageList = nullptr;
}

// Bundles the two arrays with the current list control for the shared functions. Build it afresh
// when it is needed: a struct made earlier may have been filled before the list box was stored.
ze::detail::ZeValueImageList ZeCustomGUISelectorItem::GetValueImageList() noexcept
{
    return ze::detail::ZeValueImageList{valueImages, valueImageNames, valueImageList};
}

void ZeCustomGUISelectorItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIButtonItem::CreateEditor(window);
    // The base editor's column was a local variable there, so it is fetched from the window to
    // place this panel below the others. The dereference relies on the base editor having created
    // a layout first, which is why it has to run before this line.
    ZeLayout& column = *ZeLayout::GetLastLayout(&window);
    valueImageList = ze::detail::CreateValueImagesPanel(
        *this, window, column, GetValueImageList(), enableValueImages, valueImagesCollapsed,
        "<name>Value images</name> are shown instead of the units texts, one per choice of the parameter: the number "
        "of images has to equal the number of the parameter's choices, and the images have to be exported with the "
        "device.");
    ZeSideLayout::ZeSideLayout_Top(valueImageList);
    ZeCustomGUIPanelBuilder b(*this, *valueImageList);
    // Both resize fields pass their present value as the default, as the corner field does. The
    // lower limit of 0.01 keeps either factor from reaching zero.
    b.AddPercent("", "Resize X", valueImagesResizeX, 0.01, 10.0, valueImagesResizeX, "");
    b.AddPercent("", "Resize Y", valueImagesResizeY, 0.01, 10.0, valueImagesResizeY, "");
    b.AddPercent("", "Non-selected alpha", nonSelectedAlpha, 0.0, 1.0, nonSelectedAlpha,
                 "<name>Non-selected alpha</name> is the opacity of the images of the choices that are not "
                 "selected.");
    ZeSideLayout::ZeSideLayout_Top(valueImageList);
    // The struct is built a second time on purpose: the one passed to CreateValueImagesPanel was
    // made before valueImageList had been assigned, and the button handlers need the control.
    ze::detail::AddValueImageButtons(*this, *valueImageList, GetValueImageList());
    CreateColorizePanel(*valueImageList, ZeSideLayout::ZeSideLayout_Bottom(valueImageList), valueImagesColorAdjustment,
                        &valueImagesColorizeCollapsed, ZeString("Colorize"), &colorizePreset, 0);
}

// ---- [SECTION] Units and Menu ----

void ZeCustomGUIUnitsItem::ReleaseSettingsControls()
{
    templateList = nullptr;
}

void ZeCustomGUIUnitsItem::PickTemplate(int32_t index)
{
    if (index < 0)
        return;
    templateIndex = index;
    NotifyChanged();
}

// Creates the list and its strip but does not place it or store the pointer. That is left to the
// caller, because the Units editor puts it into the window as a panel of its own while the Menu
// editor fills a tab page with it.
ZeListBox* ZeCustomGUIUnitsItem::CreateTemplatePanel(ZeControl& parent)
{
    // Read the display templates first: a new item's editor may open before anything has asked for
    // one.
    ZeTemplateCollection::GetDisplays();
    ZeListBox* list = CreateDisplayTemplateList(&parent, ZeString("Templates"), templateIndex);
    list->SetCaption(ZeString("Template"), 2);
    OnTemplatePick(*list, [this](int32_t index) { PickTemplate(index); });
    AddToAllButton(*list, ZeCustomGUIGroup::kImages);
    ZeSideLayout::ZeSideLayout_Top(list);
    ZeCustomGUIPanelBuilder b(*this, *list);
    b.AddPercent("", "Depth", templateDepth, 0.0, 1.0, 1.0,
                 "<name>Depth</name> sets the opacity of the template image.");
    b.AddPercent("", "Resize", resize, 0.1, 2.0, 1.0,
                 "<name>Resize</name> scales the template's corners: the control keeps its size but its look "
                 "changes.");
    return list;
}

// The sections get a null column here, unlike those of the Knob and the Button. The Menu editor
// runs this first and then opens its own column for everything it adds.
void ZeCustomGUIUnitsItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIItem::CreateEditor(window);
    {
        // Collapsed and enabled are not set for this section, so it is tied to no item field for
        // either; the Highlight section below sets both.
        ZeCustomGUISection section;
        section.id = "Font";
        section.caption = "Font";
        section.help = "<name>Font</name> controls the text rendering properties.";
        section.presetWord = "UnitsFont";
        section.preset = &fontPreset;
        section.toAllSection = ZeCustomGUIGroup::kText;
        ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, window, nullptr, section);
        ZeCustomGUIPanelBuilder b(*this, *panel);
        b.AddCheck("SpaceIsNewline", "Space is newline", textTransform.spaceIsNewLine, "", true);
        b.AddCheck("UpperCase", "Uppercase", textTransform.upperCase, "", false);
        b.AddCheck("RemoveUnits", "RemoveUnits", textTransform.removeUnits, "", false);
        b.AddCheck("RemoveDecimals", "RemoveDecimals", textTransform.removeDecimals, "", false);
        ZeLayoutGrid* grid = FourColumns(*panel);
        SpanRest(*grid, b.AddPercent("Depth", "Depth", textDepth, 0.0, 1.0, 1.0,
                                     "<name>Depth</name> sets the opacity of the text."));
        SpanRest(*grid, b.AddChoice("Font", "Font", textFont, ZeCustomGUIEnum::TextRole,
                                    "<name>Font</name> chooses which of the GUI's text styles paints the text."));
        b.AddColor("Color", "Color", textColor, "<name>Color</name> sets the text colour.");
        // The selector offers the alignments 0 to 2, so a value outside that range is brought back
        // before the binding is made: 7 becomes 2 and -1 becomes 0. The item's field itself is
        // corrected, without a notification.
        textLayout = std::clamp(textLayout, 0, 2);
        auto* layout = new ZeSelector(panel, ZeString("Layout"),
                                      new ZeValueBinding_Alignment(ZeValueRef<int32_t>(&textLayout)), true, true);
        layout->SetHelp(ZeString("<name>Layout</name> sets the alignment of the text."));
        ZeControlBuilder::AddWithLabel(panel, Caption("Layout"), layout);
        // This selector is created by hand and not by the builder, so its changes have to be
        // passed on to the item explicitly; without this line a new alignment would be stored but
        // not announced through it.
        ZeCustomGUIPanelBuilder::Forward(*this, *layout);
        b.AddInt("ShiftX", "Shift X", textShiftX, -256, 256, 0, "<name>Shift X</name> moves the text horizontally.");
        b.AddInt("ShiftY", "Shift Y", textShiftY, -256, 256, 0, "<name>Shift Y</name> moves the text vertically.");
        b.AddEdit("SpaceChars", "Space chars", textTransform.spaceChars,
                  "<name>Space chars</name> lists every character that counts as a space; used when \"Space is "
                  "newline\" is on.");
    }
    {
        ZeCustomGUISection section;
        section.id = "Highlight";
        section.caption = "Highlight";
        section.help = "<name>Highlight</name> controls the rendering of the highlight rectangle that shows the "
                       "current value.";
        section.collapsed = &highlightCollapsed;
        section.enabled = &enableHighlight;
        section.presetWord = "UnitsHighlight";
        section.preset = &highlightPreset;
        section.toAllSection = ZeCustomGUIGroup::kHighlight;
        ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, window, nullptr, section);
        ZeCustomGUIPanelBuilder b(*this, *panel);
        FourColumns(*panel);
        b.AddPercent("Depth", "Depth", highlightDepth, 0.0, 1.0, 0.2,
                     "<name>Depth</name> sets the opacity of the highlight.");
        b.AddColor("Color", "Color", highlightColor,
                   "<name>Color</name> sets the highlight colour; with alpha 0 the text colour is used.");
        b.AddInt("BorderX", "Border X", highlightBorderX, -64, 64, 0,
                 "<name>Border X</name> enlarges or compresses the highlight horizontally.");
        b.AddInt("BorderY", "Border Y", highlightBorderY, -64, 64, 0,
                 "<name>Border Y</name> enlarges or compresses the highlight vertically.");
    }
    // Items without template support get neither the list nor its colour panel, and templateList
    // is not assigned here for them.
    if (templateSupport)
    {
        templateList = CreateTemplatePanel(window);
        // As a panel in the window the list can be folded, with the state kept in the item. The
        // Menu does without this because its list fills a tab page.
        templateList->flags.collapsable = true;
        templateList->SetCollapsed(ZeBoolBinding::Outside(&templateCollapsed));
        templateList->layoutRatio.y = 0;
        ZeSideLayout::ZeSideLayout_Top(&window)->AddControl(templateList);
        ZeCustomGUIPanelBuilder::AddEnableButton(*this, *templateList, enableTemplate);
        // The colour adjustment goes into the bottom of the template list, since for this item it
        // belongs to the template; the Menu places its own in the column, where it stands outside
        // both face pages.
        CreateColorizePanel(*templateList, ZeSideLayout::ZeSideLayout_Bottom(templateList), colorAdjustment,
                            &colorizeCollapsed, ZeString("Colorize"), &colorizePreset, ZeCustomGUIGroup::kColorize);
    }
    CreateShadowPanel(window, nullptr);
}

// Goes through the Units version for templateList, which this class assigns in its own editor, and
// then drops the value image list.
void ZeCustomGUIMenuItem::ReleaseSettingsControls()
{
    ZeCustomGUIUnitsItem::ReleaseSettingsControls();
    valueImageList = nullptr;
}

ze::detail::ZeValueImageList ZeCustomGUIMenuItem::GetValueImageList() noexcept
{
    return ze::detail::ZeValueImageList{valueImages, valueImageNames, valueImageList};
}

void ZeCustomGUIMenuItem::CreateEditor(ZeControl& window)
{
    ZeCustomGUIUnitsItem::CreateEditor(window);
    // The Units editor hands back no column, so a new one is opened here and the tabs, colours,
    // arrows and value images are stacked in it.
    ZeLineLayout* column = ZeLineLayout::ZeLineLayout_Vertical(&window);

    const FaceTabs face = AddFaceTabs(*this, window, column);
    ZeTabSetHolder* tabs = face.holder;
    ZePanel* templates = face.templates;
    // The pointer is stored in the inherited field, so the inherited ReleaseSettingsControls
    // clears it.
    templateList = CreateTemplatePanel(*templates);
    FillPage(*templates, *templateList);

    ZePanel* own = face.own;
    ZeCustomGUIPanelBuilder page(*this, *own);
    ZeSideLayout::ZeSideLayout_Top(own);
    page.AddLoadImageButton("LoadImage", "Load image", image, &ZeCustomGUIItem::LoadCustomImage,
                            "<name>Load image</name> loads the image of the menu's face.");
    // Created after the load button, which therefore keeps its strip at the top, while the number
    // fields below line up as one label and control pair per row.
    new ZeLayoutGrid(own, 2);
    page.AddInt("", "Arrow width", arrowWidth, 0, 256, arrowWidth,
                "<name>Arrow width</name> is the width of the arrows in the image, in pixels.");
    page.AddInt("", "Corner X", cornerX, 0, 256, cornerX,
                "<name>Corner X</name> is the width of the corners that are not stretched.");
    page.AddInt("", "Corner Y", cornerY, 0, 256, cornerY,
                "<name>Corner Y</name> is the height of the corners that are not stretched.");
    page.AddInt("", "Content corner X", contentCorner.x, 0, 256, contentCorner.x,
                "<name>Content corner X</name> is the distance from the image's edge to where the content and the "
                "arrows are placed, horizontally.");
    page.AddInt("", "Content corner Y", contentCorner.y, 0, 256, contentCorner.y,
                "<name>Content corner Y</name> is the same distance vertically.");
    ZeCustomGUIPanelBuilder::BindTabSelection(*tabs, custom);

    CreateColorizePanel(window, column, colorAdjustment, &colorizeCollapsed, ZeString("Colorize"), &colorizePreset,
                        ZeCustomGUIGroup::kColorize);
    {
        ZeCustomGUISection section;
        section.id = "Arrows";
        section.caption = "Arrows";
        section.help = "<name>Arrows</name> are painted as vectors, which gives the best visual quality.";
        section.collapsed = &arrowsCollapsed;
        section.enabled = &showArrows;
        section.presetWord = "MenuArrows";
        section.preset = &arrowsPreset;
        section.toAllSection = ZeCustomGUIGroup::kMenuArrows;
        ZePanel* panel = ZeCustomGUIPanelBuilder::AddSection(*this, window, column, section);
        // The button goes into the panel's caption and is bound to invertArrowColors, so a click
        // flips the item's field directly.
        auto* invert = new ZeCaptionButton(ZeString("Invert"), Caption("Invert"), false,
                                           ZeBoolBinding::Outside(&invertArrowColors));
        invert->SetHelp(ZeString("<name>Invert</name> inverts the brightness of the arrow colours."));
        panel->AddCaptionButton(invert);
        // The builder had no part in this button, so the change event is raised by hand. The field
        // is bound to the button, and the handler only has to notify.
        invert->ChangeEvent.AddHandler(invert, [this](ZeControlEventArgs&) { NotifyChanged(); });
        ZeCustomGUIPanelBuilder b(*this, *panel);
        b.AddPercent("Size", "Size", arrowSize, 0.0, 1.0, arrowSize,
                     "<name>Size</name> is the arrow height relative to the control height.");
        b.AddPercent("Width", "Width", arrowWidening, 0.1, 2.0, arrowWidening,
                     "<name>Width</name> is the arrow width relative to its height.");
        // Negative distances are allowed, down to -2, so the arrows can be moved past the edge in
        // the other direction as well.
        b.AddPercent("Distance", "Distance", arrowDistance, -2.0, 2.0, arrowDistance,
                     "<name>Distance</name> is the arrows' distance from the control's edge.");
        b.AddColor("Color", "Color", arrowColor, "<name>Color</name> is the arrows' outline colour.");
        b.AddColor("FillColor", "Fill color", arrowFillColor, "<name>Fill color</name> is the arrows' fill colour.");
    }
    valueImageList = ze::detail::CreateValueImagesPanel(
        *this, window, *column, GetValueImageList(), enableValueImages, valueImagesCollapsed,
        "<name>Value images</name> are shown in the menu instead of the choice texts, one per choice of the "
        "parameter: the number of images has to equal the number of the parameter's choices, and the images have "
        "to be exported with the device.");
    ZeSideLayout::ZeSideLayout_Top(valueImageList);
    ZeCustomGUIPanelBuilder(*this, *valueImageList)
        .AddCheck("IncludeText", "Include text", valueImagesIncludeText,
                  "<name>Include text</name> paints the choice's text as well as its image.", false);
    // Runs after valueImageList has been assigned, as the handlers need it. No new strip is opened
    // in between, so the buttons share the one that holds the text check box; the Selector starts
    // a second strip for them.
    ze::detail::AddValueImageButtons(*this, *valueImageList, GetValueImageList());
}

// ---- [SECTION] the designer's size rules of the Button and the Knob ----

void ZeCustomGUIButtonItem::ApplyImageAspect()
{
    // The face the button shows: its own image in custom mode, the template's otherwise.
    const ZeBitmap& face = custom != 0 ? images[0] : templateImages[0];
    // Without keepRatio the size the user has set is left entirely alone.
    if (!keepRatio)
        return;
    // The arrangement code gets the item's size and the size of the face image, but only the
    // height of its answer is used. The width therefore stays as set and the height follows it.
    height =
        ZeCustomGUIArrangement::ConstrainImageItemSize(ZeSize{width, height}, ZeSize{face.GetWidth(), face.GetHeight()})
            .height;
}

void ZeCustomGUIKnobItem::ApplyImageAspect()
{
    // A knob depends neither on keepRatio nor on its images here: the rule sees only the current
    // size, and both sides of its answer are taken over, so the width can change too.
    const ZeSize side = ZeCustomGUIArrangement::ConstrainKnobSize(ZeSize{width, height});
    width = side.width;
    height = side.height;
}
