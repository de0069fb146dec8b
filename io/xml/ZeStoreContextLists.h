// The list members of ZeStoreContext: owned rows and existing objects stored as repeated sub-items.
#pragma once

#include "io/xml/ZeXMLElement.h"

#include <memory>
#include <vector>

namespace ZeStoreContextListsDetail
{
/// Appends one sub-item named name per item and stores the item into it.
template <class Item> void SaveEach(ZeStoreContext& context, ZeArray<Item*>& items, const ZeString& name)
{
    for (int32_t i = 0; i < items.Count(); ++i)
    {
        // The child inherits just the two lowest flag bits: flags of 6 reach the item as 2.
        ZeStoreContext child{context.flags & 3u, context.element->AddSubItem(name)};
        items[i]->Store(child);
    }
}

/// Appends a new item (made by make) per sub-item named name, stored from it. An item that fails
/// to load is freed; the items appended before it stay.
template <class Item, class Make>
void LoadEach(ZeStoreContext& context, ZeArray<Item*>& items, const ZeString& name, Make make)
{
    ZeXMLSubItemIterator subItems;
    subItems.Start(*context.element, name);
    while (subItems.Next())
    {
        std::unique_ptr<Item> item = make();
        ZeStoreContext child{context.flags & 3u, subItems.GetCurrent()};
        item->Store(child);
        // The pointer is released only after Add has returned: if Add throws, the item is still
        // freed here, and afterwards the array is the owner.
        items.Add(item.get());
        item.release();
    }
}
} // namespace ZeStoreContextListsDetail

template <class Row> void ZeStoreContext::StoreBandRows(ZeArray<Row*>& rows, const ZeString& name, bool clearFirst)
{
    if (IsSaving())
    {
        ZeStoreContextListsDetail::SaveEach(*this, rows, name);
        return;
    }
    // Without clearFirst the loaded rows go behind the present ones; saving ignores the flag.
    if (clearFirst)
        rows.DeleteAll();
    ZeStoreContextListsDetail::LoadEach(*this, rows, name, [] { return std::make_unique<Row>(); });
}

// Creates no objects: loading fills the existing ones in order and returns how many it reached.
// Five objects and three sub-items give 3 and leave the last two objects untouched; three objects
// and five sub-items also give 3, and the surplus sub-items are ignored.
template <class Object> int32_t ZeStoreContext::StoreObjectArray(ZeArray<Object*>& objects, const ZeString& name)
{
    if (IsSaving())
    {
        // Removes the sub-items of every name, not just those called name, so the element must
        // serve this array alone.
        element->RemoveAllSubItems();
        for (int32_t i = 0; i < objects.Count(); ++i)
        {
            ZeStoreContext child{flags & 3u, element->AddSubItem(name)};
            objects[i]->Store(child);
        }
        return objects.Count();
    }
    int32_t loaded = 0;
    ZeXMLSubItemIterator items;
    items.Start(*element, name);
    while (loaded < objects.Count() && items.Next())
    {
        ZeStoreContext child{flags & 3u, items.GetCurrent()};
        objects[loaded]->Store(child);
        ++loaded;
    }
    return loaded;
}

// Four records save as four bare sub-items and load as four new records. A null element saves
// nothing; on loading, the list is still cleared first if clear is set.
template <class Record> void ZeStoreContext::StorePointRecords(ZeArray<Record*>& list, const ZeString& name, bool clear)
{
    if (IsSaving())
    {
        if (element)
            for (int32_t i = 0; i < list.Count(); ++i)
                element->AddSubItem(name);
        return;
    }
    if (clear)
        list.DeleteAll();
    if (!element)
        return;
    // Only the number of sub-items counts: the records carry nothing of their own.
    ZeXMLSubItemIterator items;
    items.Start(*element, name);
    while (items.Next())
    {
        auto record = std::make_unique<Record>();
        list.Add(record.get());
        record.release();
    }
}

namespace ZeStoreContextListsDetail
{
/// The two owning list forms of StoreParameterLinks.
template <class List> struct OwnedList;
// The array holds raw pointers but owns the items, so Clear must delete them, and Append must add
// the pointer before releasing it, or a throwing Add would leak the item.
template <class Item> struct OwnedList<ZeArray<Item*>>
{
    using Type = Item;
    static int32_t Count(const ZeArray<Item*>& list) noexcept { return list.Count(); }
    static Item& At(ZeArray<Item*>& list, int32_t i) noexcept { return *list[i]; }
    static void Clear(ZeArray<Item*>& list) { list.DeleteAll(); }
    static void Append(ZeArray<Item*>& list, std::unique_ptr<Item> item)
    {
        list.Add(item.get());
        item.release();
    }
};
// Here the elements free themselves, so clear is enough.
template <class Item> struct OwnedList<std::vector<std::unique_ptr<Item>>>
{
    using Type = Item;
    static int32_t Count(const std::vector<std::unique_ptr<Item>>& list) noexcept
    {
        return static_cast<int32_t>(list.size());
    }
    static Item& At(std::vector<std::unique_ptr<Item>>& list, int32_t i) noexcept
    {
        return *list[static_cast<size_t>(i)];
    }
    static void Clear(std::vector<std::unique_ptr<Item>>& list) { list.clear(); }
    static void Append(std::vector<std::unique_ptr<Item>>& list, std::unique_ptr<Item> item)
    {
        list.push_back(std::move(item));
    }
};
} // namespace ZeStoreContextListsDetail

// OwnedList supplies the item type and the list operations, so both list forms share this code;
// another list type does not compile. The plugin is used only on loading, as the constructor
// argument of each new link.
template <class List, class Plugin>
void ZeStoreContext::StoreParameterLinks(List& list, const ZeString& name, bool clear, Plugin* plugin)
{
    using Owned = ZeStoreContextListsDetail::OwnedList<List>;
    using Link = typename Owned::Type;
    if (IsSaving())
    {
        if (element)
            for (int32_t i = 0; i < Owned::Count(list); ++i)
            {
                ZeStoreContext child{flags & 3u, element->AddSubItem(name)};
                Owned::At(list, i).Store(child);
            }
        return;
    }
    if (clear)
        Owned::Clear(list);
    if (!element)
        return;
    ZeXMLSubItemIterator items;
    items.Start(*element, name);
    while (items.Next())
    {
        auto link = std::make_unique<Link>(plugin);
        ZeStoreContext child{flags & 3u, items.GetCurrent()};
        link->Store(child);
        // The link joins the list only once it is loaded: a Store that throws frees this link and
        // keeps the earlier ones.
        Owned::Append(list, std::move(link));
    }
}
