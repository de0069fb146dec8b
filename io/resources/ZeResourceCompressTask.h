// ZeResourceCompressTask: compresses one entry of a large resource library on a worker and appends it to the output.
#pragma once

#include "core/threads/ZeThreadPool.h"
#include "io/ZeMemoryStream.h"

#include <cstdint>
#include <memory>

class ZeXMLElement;

/// One entry of a parallel library write: the body compresses the source into the task's own
/// buffer, then appends the buffer to the output under the output lock and remembers where it
/// went. The writer sets the item's "filestart"/"filesize" from GetFileStart/GetFileSize once the
/// task is idle again, on its own thread, so that workers never touch the index tree.
class ZeResourceCompressTask : public ZeTask
{
public:
    /// source is taken over; output, outputLock and item must outlive the task.
    ZeResourceCompressTask(ZeXMLElement* item, std::unique_ptr<ZeStream> source, uint32_t flags, ZeStream* output,
                           ZeLock* outputLock, int64_t libraryStart);

    void Execute(ZeThreadPool* pool, ZeThreadPool::Worker* worker) override;

    ZeXMLElement* GetItem() const noexcept { return m_item; }
    /// True once the entry is in the output.
    bool IsWritten() const noexcept { return m_written; }
    /// The entry's first stored byte, relative to the library start.
    int64_t GetFileStart() const noexcept { return m_fileStart; }
    /// The content size (before compression).
    int64_t GetFileSize() const noexcept { return m_fileSize; }

private:
    ZeXMLElement* m_item;
    std::unique_ptr<ZeStream> m_source;
    ZeMemoryStream m_buffer;
    uint32_t m_flags;
    ZeStream* m_output;
    ZeLock* m_outputLock;
    int64_t m_libraryStart;
    int64_t m_fileStart = 0;
    int64_t m_fileSize = 0;
    bool m_written = false;
};
