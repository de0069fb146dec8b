// ZeResourceCompressTask: compresses one entry of a large resource library on a worker.
#pragma once

#include "core/threads/ZeThreadPool.h"
#include "io/ZeMemoryStream.h"

#include <cstdint>
#include <memory>

class ZeXMLElement;

/// One entry of a parallel library write: the body compresses the source into the task's own
/// buffer. The writer appends the buffer to the output and sets the item's "filestart"/"filesize"
/// once the task is idle again, on its own thread and in tree order, so that workers never touch
/// the output or the index tree and the same content always gives the same bytes.
class ZeResourceCompressTask : public ZeTask
{
public:
    /// source is taken over; item must outlive the task.
    ZeResourceCompressTask(ZeXMLElement* item, std::unique_ptr<ZeStream> source, uint32_t flags);

    void Execute(ZeThreadPool* pool, ZeThreadPool::Worker* worker) override;

    ZeXMLElement* GetItem() const noexcept { return m_item; }
    /// True once the entry's stored bytes are in the buffer.
    bool IsCompressed() const noexcept { return m_compressed; }
    /// The entry as the library stores it.
    ZeMemoryStream& GetBuffer() noexcept { return m_buffer; }
    /// The content size (before compression).
    int64_t GetFileSize() const noexcept { return m_fileSize; }

private:
    ZeXMLElement* m_item;
    std::unique_ptr<ZeStream> m_source;
    ZeMemoryStream m_buffer;
    uint32_t m_flags;
    int64_t m_fileSize = 0;
    bool m_compressed = false;
};
