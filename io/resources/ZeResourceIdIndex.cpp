// Resource look-up by id in large resource libraries.
#include "io/resources/ZeResourceIdIndex.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "io/resources/ZeResourceLibrary_Internal.h"

ZeResourceIdIndex::~ZeResourceIdIndex()
{
    Clear();
}

void ZeResourceIdIndex::Clear() noexcept
{
    CloseResource();
    m_index.Clear();
    m_library = nullptr;
}

void ZeResourceIdIndex::CloseResource() noexcept
{
    m_openStream.reset();
    m_openItem = nullptr;
}

void ZeResourceIdIndex::Insert(ZeXMLElement& item)
{
    m_index.Insert(item.FindAttribute("id")->GetValue().ToString(), &item);
}

void ZeResourceIdIndex::IndexResources(ZeLargeResourceLibrary& library)
{
    Clear();
    m_library = &library;
    ZeXMLElement* resources = library.GetIndex().FindOrAddSubItem("resources");
    int32_t count = 0;
    for (ZeXMLElement* item = resources->GetFirstSubItem(); item; item = item->GetNext())
        if (ze::detail::IsResourceItemName(item->GetName()) && item->FindAttribute("id"))
            ++count;
    m_index.SetBucketCount(count);
    for (ZeXMLElement* item = resources->GetFirstSubItem(); item; item = item->GetNext())
        if (ze::detail::IsResourceItemName(item->GetName()) && item->FindAttribute("id"))
            Insert(*item);
}

void ZeResourceIdIndex::IndexAll(ZeLargeResourceLibrary& library)
{
    Clear();
    m_library = &library;
    ZeXMLTreeIterator walk(library.GetIndex());
    while (walk.Next())
        if (walk.GetCurrent()->FindAttribute("id"))
            Insert(*walk.GetCurrent());
}

ZeStream& ZeResourceIdIndex::OpenResource(const ZeString& id)
{
    CloseResource();
    ZeXMLElement* const* item = m_index.Find(id);
    if (!item)
        throw ZeException("", ZeFormatter("Resource \"{0}\" does not exist.").AddString(id), ZeErrorCode::General);
    m_openStream = m_library->OpenEntry(**item);
    m_openItem = *item;
    return *m_openStream;
}
