// Large resource libraries: the writer of entries, index, digest and trailer, and the index rewriter.
#include "io/resources/ZeLargeResourceLibrary.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "io/ZeFileStream.h"
#include "io/ZeHashStream.h"
#include "io/resources/ZeResourceCompressTask.h"
#include "io/resources/ZeResourceLibrary_Internal.h"

#include <algorithm>
#include <deque>

namespace
{
constexpr int32_t kBestQuality = 100;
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

/// The tasks of one parallel write: each is queued as soon as it is added, and at most a window
/// of them is under way; the oldest is waited for and its bytes appended to the output, so blocks
/// lie in the order the tasks were added (tree order) while later ones compress on other workers.
/// The window also bounds the compressed entries held in memory at once.
class OrderedCompression
{
public:
    OrderedCompression(ZeThreadPool& pool, ZeStream& output, int64_t libraryStart)
        : m_pool(pool)
        , m_output(output)
        , m_libraryStart(libraryStart)
        , m_window(std::max(2 * pool.GetWorkerCount(), kMinimumWindow))
    {
    }
    OrderedCompression(const OrderedCompression&) = delete;
    OrderedCompression& operator=(const OrderedCompression&) = delete;
    /// Never leaves a task queued or running behind: the tasks reference the index items.
    ~OrderedCompression()
    {
        for (const auto& task : m_tasks)
            task->Wait(false);
    }

    void Add(std::unique_ptr<ZeResourceCompressTask> task)
    {
        // Once an entry has failed the write fails: nothing more is started.
        if (!m_failure.IsEmpty())
            Finish();
        m_pool.AddTask(task.get(), kCompressPriority, false);
        m_tasks.push_back(std::move(task));
        while (static_cast<int32_t>(m_tasks.size()) > m_window)
            WriteOldest();
    }

    /// Writes every task still under way; the first failure among them is raised once all have
    /// ended.
    void Finish()
    {
        while (!m_tasks.empty())
            WriteOldest();
        if (!m_failure.IsEmpty())
            throw ZeException("", m_failure, ZeErrorCode::InvalidContent);
    }

private:
    static constexpr int32_t kMinimumWindow = 2;

    void WriteOldest()
    {
        ZeResourceCompressTask& task = *m_tasks.front();
        task.Wait(false);
        if (!task.IsCompressed())
        {
            if (m_failure.IsEmpty())
                m_failure =
                    task.GetErrorText().IsEmpty() ? ZeString("An entry could not be written.") : task.GetErrorText();
        }
        else if (m_failure.IsEmpty())
        {
            // After a failure nothing more is written: the output then holds no trailer anyway.
            const int64_t start = m_output.GetPosition();
            ZeMemoryStream& bytes = task.GetBuffer();
            if (bytes.GetSize() > 0)
                m_output.Write(bytes.GetData(), bytes.GetSize());
            SetEntryAttributes(*task.GetItem(), start - m_libraryStart, task.GetFileSize());
        }
        m_tasks.pop_front();
    }

    ZeThreadPool& m_pool;
    ZeStream& m_output;
    int64_t m_libraryStart;
    int32_t m_window;
    std::deque<std::unique_ptr<ZeResourceCompressTask>> m_tasks;
    ZeString m_failure;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Compression tasks

ZeResourceCompressTask::ZeResourceCompressTask(ZeXMLElement* item, std::unique_ptr<ZeStream> source, uint32_t flags)
    : m_item(item)
    , m_source(std::move(source))
    , m_flags(flags)
{
}

void ZeResourceCompressTask::Execute(ZeThreadPool* /*pool*/, ZeThreadPool::Worker* /*worker*/)
{
    m_fileSize = StoreEntry(*m_source, m_buffer, m_flags);
    m_source.reset();
    m_compressed = true;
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
        OrderedCompression entries(pool, output, libraryStart);
        for (ZeXMLTreeIterator walk(index); walk.Next();)
        {
            std::unique_ptr<ZeStream> source = provider.OpenSource(baseFolder, *walk.GetCurrent());
            if (source)
                entries.Add(std::make_unique<ZeResourceCompressTask>(walk.GetCurrent(), std::move(source), flags));
        }
        entries.Finish();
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
