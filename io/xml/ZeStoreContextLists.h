// The list members of ZeStoreContext: owned rows and existing objects stored as repeated sub-items.
#pragma once

#include "io/xml/ZeXMLElement.h"

#include <memory>

namespace ZeStoreContextListsDetail
{
/// Appends one sub-item named name per item and stores the item into it.
template <class Item> void SaveEach(ZeStoreContext& context, ZeArray<Item*>& items, const ZeString& name)
{
    for (int32_t i = 0; i < items.Count(); ++i)
    {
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
    if (clearFirst)
        rows.DeleteAll();
    ZeStoreContextListsDetail::LoadEach(*this, rows, name, [] { return std::make_unique<Row>(); });
}

template <class Object> int32_t ZeStoreContext::StoreObjectArray(ZeArray<Object*>& objects, const ZeString& name)
{
    if (IsSaving())
    {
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

template <class Link, class Plugin>
void ZeStoreContext::StoreParameterLinks(ZeArray<Link*>& list, const ZeString& name, bool clear, Plugin* plugin)
{
    if (IsSaving())
    {
        if (element)
            ZeStoreContextListsDetail::SaveEach(*this, list, name);
        return;
    }
    if (clear)
        list.DeleteAll();
    if (element)
        ZeStoreContextListsDetail::LoadEach(*this, list, name, [plugin] { return std::make_unique<Link>(plugin); });
}
