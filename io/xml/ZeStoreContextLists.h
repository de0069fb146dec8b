// The list members of ZeStoreContext: owned rows and existing objects stored as repeated sub-items.
#pragma once

#include "io/xml/ZeXMLElement.h"

#include <memory>

template <class Row> void ZeStoreContext::StoreBandRows(ZeArray<Row*>& rows, const ZeString& name, bool clearFirst)
{
    if (IsSaving())
    {
        for (int32_t i = 0; i < rows.Count(); ++i)
        {
            ZeStoreContext child{flags & 3u, element->AddSubItem(name)};
            rows[i]->Store(child);
        }
        return;
    }
    if (clearFirst)
        rows.DeleteAll();
    ZeXMLSubItemIterator items;
    items.Start(*element, name);
    while (items.Next())
    {
        // A row that fails to load is freed; the rows appended before it stay.
        auto row = std::make_unique<Row>();
        ZeStoreContext child{flags & 3u, items.GetCurrent()};
        row->Store(child);
        rows.Add(row.get());
        row.release();
    }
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
