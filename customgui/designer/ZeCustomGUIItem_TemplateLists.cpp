// The template lists of the item editors: every template of one collection by its id, coloured by
// category, with the item's template selected.
#include "customgui/model/ZeCustomGUIItem.h"

#include "controls/lists/ZeListBox.h"
#include "drawing/ZeContent.h"
#include "io/xml/ZeXMLElement.h"
#include "templates/ZeTemplateCollection.h"

namespace
{
// Says which element of a template carries its "category" attribute: the template element itself,
// or its "V" child, which the two slider lists use.
enum class CategoryPlace : uint8_t
{
    Template,
    VerticalSubElement,
};

// The element a template's "category" is read from.
ZeXMLElement& CategoryElement(ZeXMLElement& templateElement, CategoryPlace place)
{
    // The lookup finds or adds, so asking for the category of a template without a "V" child gives
    // it one; the element returned then has no category.
    return place == CategoryPlace::Template ? templateElement : *templateElement.FindOrAddSubItem(ZeString("V"));
}

// The collection pointer is taken by reference so that EnsureCreated can fill in the shared static
// on first use. A list for an empty collection is still returned, with its caption, help and
// handler but no rows.
ZeListBox* CreateList(ZeCustomGUIItem& item, ZeTemplateCollection*& collectionPointer, CategoryPlace place,
                      ZeControl* parent, const ZeString& name, int32_t selected)
{
    auto* list = new ZeListBox(parent, name);
    list->SetCaption(name, 1);
    list->minVisibleRows = 10;
    list->listFlags |= ZeListControl::kComputeColumnCount;
    // The handler keeps this bare pointer, so the item must stay alive for as long as the list can
    // report a selection.
    ZeCustomGUIItem* owner = &item;
    list->SelectionChangedEvent.AddHandler(list,
                                           [owner](ZeControlEventArgs&)
                                           {
                                               // A selection is passed on as a change of the item,
                                               // so whoever listens to changedEvent, such as the
                                               // item settings window, reacts to it.
                                               ZeCustomGUIItemEventArgs args{owner};
                                               owner->changedEvent.ExecuteImmediately(args);
                                           });
    list->help = ZeString("<name>Template list</name> contains all available templates. These components let you "
                          "design the GUIs quickly and effectively and the images are part of the KorvantaProduction "
                          "plugins installation, so in most cases these don't need to be stored with your device, "
                          "hence using them also lowers the necessary amount of resources to install and load by "
                          "your device.");
    ZeTemplateCollection::EnsureCreated(collectionPointer);
    const ZeTemplateCollection& collection = *collectionPointer;
    // This must come before the GetItem(0) below, which needs at least one template.
    if (collection.Count() == 0)
        return list;

    static const ZeHashedString kCategory("category");
    // The first template decides for the whole list: if it has no category, no row is coloured,
    // even when later templates have one.
    const bool categories = CategoryElement(*collection.GetItem(0).element, place).HasAttribute(kCategory);
    ZeColor colour = ZeColor::FromRGBA(0, 0, 0, 255);
    int32_t hue = 0;
    ZeString previous;
    for (int32_t i = 0; i < collection.Count(); ++i)
    {
        const ZeTemplateItem& entry = collection.GetItem(i);
        auto* row = new ZeContentItem;
        row->content = ZeContentPtr(entry.id, 24);
        if (categories)
        {
            ZeXMLElement& element = CategoryElement(*entry.element, place);
            // GetAttribute takes no name and reads the attribute this HasAttribute call has just
            // found, so keep the two together. A template without a category keeps the colour of
            // the row before it.
            if (element.HasAttribute(kCategory))
            {
                const ZeString category = element.GetAttribute().ToString();
                // Only the preceding category is compared, ignoring case, so templates of one
                // category must be adjacent to share a colour: A, A, B, A gives hues 0, 0, 40, 80.
                if (!category.EqualsNoCase(previous))
                {
                    previous = category;
                    colour.SetHSV(static_cast<uint8_t>(hue), 80, 255);
                    // The hue wraps to stay within the uint8_t cast: 0, 40, and so on to 240, then
                    // 280 % 256 = 24. Hues repeat after 32 category changes.
                    hue = (hue + 40) % 256;
                }
            }
            ZeContent& content = row->content.Edit();
            content.textColorIndex = -1;
            content.textColor = colour;
        }
        // The row carries its template's index in the collection, and rows are added in that same
        // order.
        row->itemValue = i;
        list->AddItem(row);
    }
    // Selecting has to wait until the rows exist.
    list->SelectIndex(selected, false);
    return list;
}
} // namespace

ZeListBox* ZeCustomGUIItem::CreateButtonTemplateList(ZeControl* parent, const ZeString& name, int32_t selected)
{
    return CreateList(*this, ZeTemplateCollection::s_buttons, CategoryPlace::Template, parent, name, selected);
}

ZeListBox* ZeCustomGUIItem::CreateDisplayTemplateList(ZeControl* parent, const ZeString& name, int32_t selected)
{
    return CreateList(*this, ZeTemplateCollection::s_displays, CategoryPlace::Template, parent, name, selected);
}

ZeListBox* ZeCustomGUIItem::CreateKnobTemplateList(ZeControl* parent, const ZeString& name, int32_t selected)
{
    return CreateList(*this, ZeTemplateCollection::s_knobs, CategoryPlace::Template, parent, name, selected);
}

ZeListBox* ZeCustomGUIItem::CreateSliderBackgroundTemplateList(ZeControl* parent, const ZeString& name,
                                                               int32_t selected)
{
    // Slider backgrounds are grouped by the category of their "V" child, as the sliders below are.
    return CreateList(*this, ZeTemplateCollection::s_sliderBackgrounds, CategoryPlace::VerticalSubElement, parent, name,
                      selected);
}

ZeListBox* ZeCustomGUIItem::CreateSliderTemplateList(ZeControl* parent, const ZeString& name, int32_t selected)
{
    return CreateList(*this, ZeTemplateCollection::s_sliders, CategoryPlace::VerticalSubElement, parent, name,
                      selected);
}

ZeListBox* ZeCustomGUIItem::CreateXYPadTemplateList(ZeControl* parent, const ZeString& name, int32_t selected)
{
    return CreateList(*this, ZeTemplateCollection::s_xyPads, CategoryPlace::Template, parent, name, selected);
}

void ZeCustomGUIItem::ReselectTemplateList(ZeListBox* list, int32_t index)
{
    // A null list is accepted and ignored, so callers need not check whether the list was created.
    if (list == nullptr)
        return;
    list->SelectIndex(index, false);
    list->Invalidate();
}
