// Large resource libraries: the writer of entries, index, digest and trailer, and the index rewriter.
#include "io/resources/ZeLargeResourceLibrary.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "io/ZeFileStream.h"
#include "io/ZeHashStream.h"
#include "io/resources/ZeResourceCompressTask.h"
#include "io/resources/ZeResourceLibrary_Internal.h"

#include <vector>

namespace
{
constexpr int32_t kBestQuality = 100;
/// More waiting entries than this are handed to the pool as one batch.
constexpr int32_t kBatchSize = 64;
/// The queue index of entry compression on the pool.
constexpr int32_t kCompressPriority = 2;

bool IsNamed(const ZeXMLElement& element, const char* name)
{
    return element.GetName().EqualsNoCase(ZeString::FromUTF8(name));
}

/// Copies the whole source into target through a compressor opened over it (bzip2 or zlib, by
/// the flags) and finished; returns the content bytes copied.
int64_t Compress(ZeStream& source, ZeStream& target, uint32_t flags)
{
    if (flags & ZeLargeResourceLibrary::kBzip2)
    {
        ZeBZIP2Stream bzip2;
        bzip2.Open(&target, true, kBestQuality);
        const int64_t copied = ZeStream::CopyAll(source, bzip2);
        bzip2.Finish();
        bzip2.Close();
        return copied;
    }
    ZeZLIBStream zlib;
    zlib.SetScramble((flags & ZeLargeResourceLibrary::kScrambled) != 0);
    zlib.Open(&target, true, kBestQuality);
    const int64_t copied = ZeStream::CopyAll(source, zlib);
    zlib.Finish();
    zlib.Close();
    return copied;
}

/// Copies one entry's content into target as the library stores it; returns the content size.
int64_t StoreEntry(ZeStream& source, ZeStream& target, uint32_t flags)
{
    if (flags & ZeLargeResourceLibrary::kCompressedEntries)
        return Compress(source, target, flags);
    return ZeStream::CopyAll(source, target);
}

void SetEntryAttributes(ZeXMLElement& item, int64_t start, int64_t size)
{
    item.SetAttribute(ZeHashedString("filestart"), ZeVariant(start));
    item.SetAttribute(ZeHashedString("filesize"), ZeVariant(size));
}

/// The tasks of one parallel write: queued in batches, waited for, and their results copied into
/// the index on the writing thread.
class CompressBatches
{
public:
    explicit CompressBatches(ZeThreadPool& pool)
        : m_pool(pool)
    {
    }
    CompressBatches(const CompressBatches&) = delete;
    CompressBatches& operator=(const CompressBatches&) = delete;
    /// Never leaves a task queued or running behind: the tasks reference the output and the lock.
    ~CompressBatches() { WaitForQueued(); }

    void Add(std::unique_ptr<ZeResourceCompressTask> task)
    {
        m_waiting.push_back(std::move(task));
        if (static_cast<int32_t>(m_waiting.size()) > kBatchSize)
            RunWaiting();
    }

    /// Queues the waiting tasks, waits for all of them and completes their items; the first
    /// failure among them is raised once all have ended.
    void RunWaiting()
    {
        for (const auto& task : m_waiting)
            m_pool.AddTask(task.get(), kCompressPriority, false);
        m_queued = true;
        WaitForQueued();
        ZeString failure;
        for (const auto& task : m_waiting)
        {
            if (task->IsWritten())
                SetEntryAttributes(*task->GetItem(), task->GetFileStart(), task->GetFileSize());
            else if (failure.IsEmpty())
                failure =
                    task->GetErrorText().IsEmpty() ? ZeString("An entry could not be written.") : task->GetErrorText();
        }
        m_waiting.clear();
        if (!failure.IsEmpty())
            throw ZeException("", failure, ZeErrorCode::InvalidContent);
    }

private:
    void WaitForQueued() noexcept
    {
        if (!m_queued)
            return;
        for (const auto& task : m_waiting)
            task->Wait(false);
        m_queued = false;
    }

    ZeThreadPool& m_pool;
    std::vector<std::unique_ptr<ZeResourceCompressTask>> m_waiting;
    bool m_queued = false;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Compression tasks

ZeResourceCompressTask::ZeResourceCompressTask(ZeXMLElement* item, std::unique_ptr<ZeStream> source, uint32_t flags,
                                               ZeStream* output, ZeLock* outputLock, int64_t libraryStart)
    : m_item(item)
    , m_source(std::move(source))
    , m_flags(flags)
    , m_output(output)
    , m_outputLock(outputLock)
    , m_libraryStart(libraryStart)
{
}

void ZeResourceCompressTask::Execute(ZeThreadPool* /*pool*/, ZeThreadPool::Worker* /*worker*/)
{
    const int64_t size = StoreEntry(*m_source, m_buffer, m_flags);
    m_source.reset();
    {
        ZeLockGuard guard(*m_outputLock, true, 1);
        const int64_t start = m_output->GetPosition();
        if (m_buffer.GetSize() > 0)
            m_output->Write(m_buffer.GetData(), m_buffer.GetSize());
        m_fileStart = start - m_libraryStart;
        m_fileSize = size;
        m_written = true;
    }
    m_buffer.Clear();
}

// ---------------------------------------------------------------------------------------------
// Sources

std::unique_ptr<ZeStream> ZeFileResourceProvider::OpenSource(const ZeString& baseFolder, ZeXMLElement& item)
{
    if (!item.GetParent() || !IsNamed(item, "file"))
        return nullptr;
    const ZeString name = item.HasAttribute(ZeHashedString("srcpath"))
                              ? item.GetAttribute().ToString()
                              : item.GetRequiredAttribute(ZeHashedString("path")).ToString();
    const ZeString path = baseFolder.IsEmpty() ? name : ze::detail::CheckStoredFile(name, baseFolder);
    return std::make_unique<ZeFileStream>(path, ZeFileStream::kRead);
}

// ---------------------------------------------------------------------------------------------
// Writing

void ZeLargeResourceLibrary::AddFiles(const ZeArray<ZeString>& files, ZeXMLElement& index)
{
    for (const ZeString& file : files)
        index.AddSubItem(ZeString("file"))->SetAttribute("path", ZeVariant(file));
}

void ZeLargeResourceLibrary::Write(const ZeString& baseFolder, ZeXMLElement& index, ZeStream& output,
                                   ZeResourceSourceProvider& provider, uint32_t flags)
{
    const int64_t libraryStart = output.GetPosition();
    if ((flags & kCompressedEntries) && !(flags & kSequential))
    {
        ZeThreadPool& pool = ZeFrameworkGlobals::Get().GetWorkerPool(0);
        pool.StartWorkersIfNone();
        ZeCriticalSectionLock outputLock;
        CompressBatches batches(pool);
        for (ZeXMLTreeIterator walk(index); walk.Next();)
        {
            std::unique_ptr<ZeStream> source = provider.OpenSource(baseFolder, *walk.GetCurrent());
            if (source)
                batches.Add(std::make_unique<ZeResourceCompressTask>(walk.GetCurrent(), std::move(source), flags,
                                                                     &output, &outputLock, libraryStart));
        }
        batches.RunWaiting();
    }
    else
    {
        for (ZeXMLTreeIterator walk(index); walk.Next();)
        {
            std::unique_ptr<ZeStream> source = provider.OpenSource(baseFolder, *walk.GetCurrent());
            if (!source)
                continue;
            const int64_t start = output.GetPosition();
            const int64_t size = StoreEntry(*source, output, flags);
            SetEntryAttributes(*walk.GetCurrent(), start - libraryStart, size);
        }
    }
    WriteIndex(index, output, flags);
}

void ZeLargeResourceLibrary::Write(const ZeString& baseFolder, ZeXMLElement& index, ZeStream& output, uint32_t flags)
{
    ZeFileResourceProvider files;
    Write(baseFolder, index, output, files, flags);
}

void ZeLargeResourceLibrary::WriteIndex(ZeXMLElement& index, ZeStream& output, uint32_t flags)
{
    ZeMemoryStream tree;
    index.SaveToStream(tree, true);
    ZeMD5Stream md5;
    if (tree.GetSize() > 0)
        md5.Write(tree.GetData(), tree.GetSize());
    md5.Finish();
    tree.Seek(0, ZeSeekOrigin::Begin);
    ZeMemoryStream stored;
    if (flags & kCompressedIndex)
        Compress(tree, stored, flags);
    else
        ZeStream::CopyAll(tree, stored);
    // The reader refuses a larger index: such a library could never be opened.
    if (static_cast<uint64_t>(stored.GetSize()) > kMaxIndexSize)
        ze::detail::ThrowInvalidContent("The index of the resource library is too large.");
    if (stored.GetSize() > 0)
        output.Write(stored.GetData(), stored.GetSize());
    md5.WriteDigest(output);
    uint8_t trailer[12];
    ze::detail::WriteLE64(trailer, static_cast<uint64_t>(stored.GetSize()));
    ze::detail::WriteLE32(trailer + 8, flags);
    output.Write(trailer, sizeof trailer);
}

void ZeLargeResourceLibrary::WriteFromDefinitionFile(const ZeString& baseFolder, const ZeString& definitionPath,
                                                     const ZeString& libraryPath, ZeResourceSourceProvider& provider,
                                                     uint32_t flags)
{
    ZeXMLElement index;
    index.LoadFromFile(definitionPath);
    // A definition names files beside it: without a base it is the definition's own folder, so
    // that its names are never taken from wherever the process happens to run.
    ZeString base = baseFolder;
    if (base.IsEmpty())
        base = ZeFile::GetDirectory(ZeFile::GetFullPath(definitionPath));
    ZeFileStream library(libraryPath, ZeFileStream::kWrite | ZeFileStream::kCreate);
    Write(base, index, library, provider, flags);
    library.Close();
}

void ZeLargeResourceLibrary::RewriteIndex(const ZeString& path, ZeXMLElement& index)
{
    ZeFileStream old(path, ZeFileStream::kRead);
    const int64_t end = old.GetSize();
    if (end < kTrailerSize)
        ZeStream::ThrowReadError();
    old.Seek(end - 12, ZeSeekOrigin::Begin);
    uint8_t trailer[12];
    old.ReadExactly(trailer, sizeof trailer);
    const uint64_t indexSize = ze::detail::ReadLE64(trailer);
    const uint32_t flags = ze::detail::ReadLE32(trailer + 8);
    const int64_t dataEnd = IndexStart(indexSize, end);

    // The entry data goes into a new file with the new index behind it; the old library stays
    // whole until the new one replaces it, so a failure on the way loses nothing.
    ZeFileStream library(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    old.Seek(0, ZeSeekOrigin::Begin);
    if (ZeStream::CopyData(old, library, dataEnd) != dataEnd)
        ZeStream::ThrowReadError();
    old.Close();
    WriteIndex(index, library, flags);
    library.Close();
}
