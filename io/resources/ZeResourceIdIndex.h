// ZeResourceIdIndex: finds the items of a large resource library by their "id" and opens one at a time.
#pragma once

#include "core/containers/ZeHashMap.h"
#include "core/text/ZeString.h"
#include "io/resources/ZeLargeResourceLibrary.h"

#include <memory>

/// An index from "id" texts (compared ignoring case) to the items of a large resource library,
/// with the stream of the resource opened last. Opening another resource, CloseResource and Clear
/// delete that stream.
///
/// Does not own the library, which must outlive the index (and its open stream); owns the open
/// stream. Thread: one thread at a time. OpenResource throws "Resource \"{0}\" does not exist."
/// for an unknown id and the library's errors while opening.
class ZeResourceIdIndex
{
public:
    ZeResourceIdIndex() = default;
    ZeResourceIdIndex(const ZeResourceIdIndex&) = delete;
    ZeResourceIdIndex& operator=(const ZeResourceIdIndex&) = delete;
    ~ZeResourceIdIndex();

    /// Deletes the open stream, empties the index and forgets the library.
    void Clear() noexcept;
    /// Indexes the items of the library's "resources" item (added empty when missing) whose names
    /// begin with "resource" and that have an "id".
    void IndexResources(ZeLargeResourceLibrary& library);
    /// Indexes every element of the library's index tree that has an "id".
    void IndexAll(ZeLargeResourceLibrary& library);
    bool HasResource(const ZeString& id) const noexcept { return m_index.Contains(id); }
    /// The stream of that resource, owned by the index and valid until the next OpenResource,
    /// CloseResource or Clear.
    ZeStream& OpenResource(const ZeString& id);
    /// Deletes the open stream.
    void CloseResource() noexcept;
    /// The item of the open stream, or null.
    ZeXMLElement* GetOpenItem() const noexcept { return m_openItem; }

private:
    void Insert(ZeXMLElement& item);

    ZeLargeResourceLibrary* m_library = nullptr;
    ZeHashMap<ZeString, ZeXMLElement*> m_index;
    std::unique_ptr<ZeLargeResourceStream> m_openStream;
    ZeXMLElement* m_openItem = nullptr;
};
