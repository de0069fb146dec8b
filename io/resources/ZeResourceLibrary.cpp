// Resource libraries: loading, attaching, look-up, entry streams, saving, building, and the built-in library.
#include "io/resources/ZeResourceLibrary.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary_Internal.h"
#include "io/xml/ZeLimitedReader_Internal.h"
#include "platform/ZeDirectory.h"
#include "platform/ZeFileHandle.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <vector>

namespace
{
// Keeps an index tree and one data block behind a 12-byte header, and hands out named ranges of
// that block as entries. Loading from a stream or attaching to memory first clears the library,
// then takes header, index and data in that order, and last makes the entries, which point into
// both the tree and the block. Building goes the other way: source files are appended to a block
// in memory while their offsets and sizes go into the definition tree, and the target is written
// only at the end. The framework reaches the built-in instance through hooks.
constexpr int32_t kHeaderSize = 12;
// Compressed resources and indexes are made at the highest quality (deflate level 9).
constexpr int32_t kBestQuality = 100;
// Bytes read from a stream at a time while its total is not trusted yet.
constexpr int64_t kReadPiece = int64_t(1) << 20;

// Numbers given to definition items without an id; never reset, so ids keep rising across builds.
std::atomic<int32_t> s_nextBuiltId{0};

void WriteHeader(ZeStream& target, int64_t indexSize, int64_t dataSize)
{
    // ReadHeader takes both sizes as signed 32-bit values and rejects negative ones, so 2147483647
    // is the largest size that can be read back; 2147483648 would return as -2147483648. The check
    // comes before the write, so an oversized library puts no byte into the target.
    if (indexSize > std::numeric_limits<int32_t>::max() || dataSize > std::numeric_limits<int32_t>::max())
        throw ZeException("", "The resource library is too large for its stored form.", ZeErrorCode::General);
    uint8_t header[kHeaderSize];
    ze::detail::WriteLE32(header, 0);
    ze::detail::WriteLE32(header + 4, static_cast<uint32_t>(indexSize));
    ze::detail::WriteLE32(header + 8, static_cast<uint32_t>(dataSize));
    target.Write(header, kHeaderSize);
}

// Writes a finished library: header, index bytes, data bytes.
void WriteLibrary(ZeStream& target, ZeMemoryStream& index, const uint8_t* data, int64_t dataSize)
{
    // The header needs the index size, so callers hand over an index already written to memory.
    // The order of the three parts is fixed: nothing marks the start of the data block, which
    // begins where the index bytes end.
    WriteHeader(target, index.GetSize(), dataSize);
    target.Write(index.GetData(), index.GetSize());
    if (dataSize > 0)
        target.Write(data, dataSize);
}

// Looks at the index, not at the entries. BuildEntries adds a "resources" item when there is none,
// so a library that loaded successfully counts as content even with no entry in it.
bool BuiltInHasContent()
{
    const ZeXMLElement& index = ZeResourceLibrary::BuiltIn().GetIndex();
    return index.GetSubItemCount() > 0 || index.GetAttributeCount() > 0;
}

void BuiltInLoadFile(const ZeString& path)
{
    ZeResourceLibrary::BuiltIn().LoadFromFile(path);
}

void BuiltInClear() noexcept
{
    ZeResourceLibrary::BuiltIn().Clear();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Shared checks

namespace ze::detail
{
void ThrowInvalidContent(const ZeString& detail)
{
    ZeString message("Invalid file contents. ");
    message.Append(detail);
    throw ZeException("", message, ZeErrorCode::InvalidContent);
}

bool IsNameInsideFolder(const ZeString& name) noexcept
{
    // The tests look at the text alone and touch no file; links are the business of
    // ClassifyStoredFile and ConfinedFolder. The length is tested first because the other tests
    // read characters 0 and 1.
    const int32_t length = name.Length();
    if (length == 0 || name[0] == u'/' || name[0] == u'\\' || (length > 1 && name[1] == u':'))
        return false;
    // Walks the parts between separators. For "a/.." the first part is "a" (start 0, end 1) and
    // the second ".." (start 2, end 4), which refuses the name. Names such as "..a" or "a..b"
    // pass, since only a whole part of one or two dots is refused, and so do empty parts as in
    // "a//b".
    for (int32_t start = 0; start <= length;)
    {
        int32_t end = start;
        while (end < length && name[end] != u'/' && name[end] != u'\\')
            ++end;
        const int32_t part = end - start;
        if ((part == 1 && name[start] == u'.') || (part == 2 && name[start] == u'.' && name[start + 1] == u'.'))
            return false;
        start = end + 1;
    }
    return true;
}

void CheckNameInsideFolder(const ZeString& name, const ZeString& folder)
{
    if (!IsNameInsideFolder(name))
        ThrowInvalidContent(ZeFormatter("The name \"{0}\" does not stay inside the folder \"{1}\".")
                                .AddString(name)
                                .AddString(folder)
                                .GetText());
}

ZeString CheckStoredFile(const ZeString& name, const ZeString& folder)
{
    // The text check runs before the path is joined, so a refused name never reaches the file
    // system.
    CheckNameInsideFolder(name, folder);
    const ZeString path = ZeFile::CombinePath(folder, name);
    // The name's text is not enough: a link inside the folder may lead out of it, and a device or
    // pipe would be read without end or never answer.
    switch (ClassifyStoredFile(path, folder))
    {
    // ThrowInvalidContent does not return, so neither throwing case runs on into the next one.
    case StoredFileKind::Outside:
        ThrowInvalidContent(ZeFormatter("The name \"{0}\" does not stay inside the folder \"{1}\".")
                                .AddString(name)
                                .AddString(folder)
                                .GetText());
    case StoredFileKind::NotRegular:
        ThrowInvalidContent(ZeFormatter("The name \"{0}\" does not name a regular file.").AddString(name).GetText());
    case StoredFileKind::Missing:
    case StoredFileKind::Regular: break;
    }
    return path;
}

StoredFileKind ClassifyStoredFile(const ZeString& path, const ZeString& folder)
{
    // Both paths are resolved before they are compared; otherwise a link in either one would make
    // the text comparison meaningless.
    const std::string file = ZeFileSystem::ResolvedPath(path.ToUTF8());
    if (file.empty())
        return StoredFileKind::Missing;
    const std::string base = ZeFileSystem::ResolvedPath(folder.ToUTF8());
    // The byte after the prefix must be a '/': with base "/a/lib", the file "/a/library/x" shares
    // the first six characters but has 'r' next and is outside. The size test demands at least one
    // character behind that '/', so the folder itself does not count as inside. The root is
    // handled apart because it already ends in its separator.
    const bool inside =
        !base.empty() && (base == "/" ? file.size() > 1
                                      : file.size() > base.size() + 1 && file.compare(0, base.size(), base) == 0 &&
                                            file[base.size()] == '/');
    if (!inside)
        return StoredFileKind::Outside;
    return ZeFileSystem::IsRegularFile(file) ? StoredFileKind::Regular : StoredFileKind::NotRegular;
}

ConfinedFolder::ConfinedFolder(const ZeString& folder, Missing missing)
    : m_folder(folder)
{
    // Creation has to come first: a folder that does not exist yet resolves to an empty path, and
    // Contains would then have nothing to compare with.
    if (missing == Missing::Create)
        ZeFile::CreatePath(folder);
    m_resolved = ZeDirectory::CanonicalPath(folder.ToUTF8());
    if (m_resolved.empty())
    {
        // An empty result has two causes: nothing is there, or a link is there whose target is
        // missing. The status of the path itself tells them apart, and a failed status call counts
        // as nothing there.
        ZeFileStatus status;
        m_danglingLink = ZeDirectory::GetStatus(folder.ToUTF8(), status, false) == 0 && status.isLink;
    }
}

bool ConfinedFolder::Contains(const ZeString& relative) const
{
    // With no resolved folder there are no existing parts to examine, so the state found by the
    // constructor decides for every name. That state is not refreshed later.
    if (m_resolved.empty())
        return !m_danglingLink;
    int32_t end = 0;
    while (end < relative.Length())
    {
        // Checks growing prefixes: "a/b/c" is tested as "a", "a/b" and "a/b/c". The search starts
        // one past the last separator, and the final part ends at the length of the name.
        end = relative.FindChar(u'/', end + 1);
        if (end < 0)
            end = relative.Length();
        const std::string part = ZeFile::CombinePath(m_folder, relative.Mid(0, end)).ToUTF8();
        const std::string resolved = ZeDirectory::CanonicalPath(part);
        if (resolved.empty())
        {
            // Below a part that does not exist nothing else can exist, so the walk ends here. The
            // only question left is whether the part is a link to a missing target, through which
            // a write would create that target.
            ZeFileStatus status;
            return !(ZeDirectory::GetStatus(part, status, false) == 0 && status.isLink);
        }
        // Resolving to the folder itself is accepted here, unlike in ClassifyStoredFile. Otherwise
        // the folder must be a prefix that ends at a separator: "/database" is refused for "/data"
        // because 'b' follows the prefix.
        if (resolved != m_resolved &&
            (resolved.size() <= m_resolved.size() || resolved.compare(0, m_resolved.size(), m_resolved) != 0 ||
             (m_resolved != "/" && resolved[m_resolved.size()] != '/')))
            return false;
    }
    return true;
}

bool IsResourceItemName(const ZeString& name) noexcept
{
    static const ZeString kPrefix("resource");
    // The length is compared first so that a shorter name such as "res" cannot match. "Resources"
    // and "resource2" both pass.
    return name.Length() >= kPrefix.Length() && name.CompareNoCase(0, kPrefix, 0, kPrefix.Length()) == 0;
}

void ReadExactlyInto(ZeStream& source, int64_t count, ZeMemoryStream& target)
{
    if (count <= 0)
        return;
    // The buffer holds at most 1 MiB whatever count claims. A header that claims 2 GB over a
    // stream of 10 bytes costs one buffer and then ends in the read error.
    std::vector<uint8_t> piece(static_cast<size_t>(std::min(count, kReadPiece)));
    while (count > 0)
    {
        const int64_t want = std::min<int64_t>(count, static_cast<int64_t>(piece.size()));
        const int64_t got = source.Read(piece.data(), want);
        if (got <= 0)
            ZeStream::ThrowReadError();
        // A read may deliver fewer bytes than wanted, and the loop asks again for the rest. The
        // smaller of the two numbers is used, so a stream that reports more than was asked for
        // cannot make this read past the buffer.
        target.Write(piece.data(), std::min(got, want));
        count -= std::min(got, want);
    }
}

uint32_t ReadLE32(const uint8_t* bytes) noexcept
{
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint64_t ReadLE64(const uint8_t* bytes) noexcept
{
    return uint64_t(ReadLE32(bytes)) | uint64_t(ReadLE32(bytes + 4)) << 32;
}

void WriteLE32(uint8_t* bytes, uint32_t value) noexcept
{
    // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01, independent of the byte
    // order of the machine.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void WriteLE64(uint8_t* bytes, uint64_t value) noexcept
{
    WriteLE32(bytes, static_cast<uint32_t>(value));
    WriteLE32(bytes + 4, static_cast<uint32_t>(value >> 32));
}
} // namespace ze::detail

// ---------------------------------------------------------------------------------------------
// Entries

ZeMemoryStream& ZeResourceEntry::GetMemoryStream()
{
    if (m_compressed)
        throw ZeException("", "Attempt to attach compressed resource using memory-stream.", ZeErrorCode::General);
    // The entry has one stream with one position, so this also rewinds any reader that still holds
    // a reference from an earlier call.
    m_bytes.Seek(0, ZeSeekOrigin::Begin);
    return m_bytes;
}

ZeStream& ZeResourceEntry::GetStream()
{
    m_bytes.Seek(0, ZeSeekOrigin::Begin);
    if (!m_compressed)
        return m_bytes;
    if (!m_decompressor)
        m_decompressor = std::make_unique<ZeZLIBStream>();
    // Closing first drops the state of an earlier, perhaps unfinished, read. The stored bytes were
    // rewound above, so decompression starts again at the first byte of the zlib stream.
    m_decompressor->Close();
    m_decompressor->Open(&m_bytes, false, kBestQuality);
    return *m_decompressor;
}

std::unique_ptr<ZeStream> ZeResourceEntry::CreateStream() const
{
    auto bytes = std::make_unique<ZeMemoryStream>();
    // A second memory stream over the same stored bytes: nothing is copied, and the entry's own
    // position stays as it is.
    bytes->AttachBuffer(m_bytes.GetData(), m_storedSize);
    if (!m_compressed)
        return bytes;
    auto decompressor = std::make_unique<ZeZLIBStream>();
    decompressor->Open(bytes.get(), false, kBestQuality);
    // Ownership passes over only after Open has succeeded. If Open throws, the unique pointer
    // still frees the memory stream; after the release below, the decompressor is its only owner.
    decompressor->SetOwnsInner(true);
    bytes.release();
    return decompressor;
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

ZeResourceLibrary::~ZeResourceLibrary()
{
    // Members are destroyed in reverse order of declaration, which would free the data block
    // before the entries that borrow it. Clearing here lets the entries go first.
    Clear();
}

void ZeResourceLibrary::Clear() noexcept
{
    // Entries go first because they point into both the index tree and the data block.
    m_entries.Clear();
    m_index.Clear();
    m_data.Clear();
}

void ZeResourceLibrary::ReadHeader(ZeStream& source, int32_t& indexSize, int32_t& dataSize)
{
    uint8_t value[4];
    source.ReadExactly(value, 4); // reserved, not checked
    source.ReadExactly(value, 4);
    indexSize = static_cast<int32_t>(ze::detail::ReadLE32(value));
    source.ReadExactly(value, 4);
    dataSize = static_cast<int32_t>(ze::detail::ReadLE32(value));
    // Sizes from 2147483648 up turn negative in the conversion and are refused here, so the
    // callers can add and compare the sizes without looking at the sign.
    if (indexSize < 0 || dataSize < 0)
        ze::detail::ThrowInvalidContent("The resource library's header gives a negative size.");
}

void ZeResourceLibrary::LoadFromStream(ZeStream& source)
{
    Clear();
    try
    {
        int32_t indexSize = 0;
        int32_t dataSize = 0;
        ReadHeader(source, indexSize, dataSize);
        {
            // The index bytes are only needed while the tree is read from them.
            ZeMemoryStream index;
            ze::detail::ReadExactlyInto(source, indexSize, index);
            index.Seek(0, ZeSeekOrigin::Begin);
            m_index.LoadFromStream(index);
        }
        ZeMemoryStream data;
        ze::detail::ReadExactlyInto(source, dataSize, data);
        // Moves the bytes into the library's own block, since the local stream ends with this
        // scope. The entries can be made only now, as they take pointers into that block.
        data.DetachBlock(m_data);
        BuildEntries();
    }
    catch (const std::bad_alloc&)
    {
        // Sizes too large for memory are damaged input, as for the other readers.
        Clear();
        ze::detail::ThrowInvalidContent("The resource library does not fit into memory.");
    }
    catch (...)
    {
        // A damaged library leaves nothing behind that a caller could take for resources.
        Clear();
        throw;
    }
}

void ZeResourceLibrary::LoadFromFile(const ZeString& path)
{
    // The header's two 32-bit sizes bound what a library can hold; a pipe or a device is no library.
    ZeFileStream::CheckUserFile(path, kMaxFileSize);
    // The old content is cleared only inside LoadFromStream, so a file that is refused or cannot
    // be opened leaves the library as it was.
    ZeFileStream file(path, ZeFileStream::kRead);
    LoadFromStream(file);
    file.Close();
}

void ZeResourceLibrary::AttachMemory(ZeMemoryStream& source)
{
    Clear();
    try
    {
        int32_t indexSize = 0;
        int32_t dataSize = 0;
        ReadHeader(source, indexSize, dataSize);
        const int64_t position = source.GetPosition();
        // The sum is made in 64 bits, because two sizes near 2147483647 would overflow 32. With
        // 112 bytes in total and the position at 12, an index of 40 and data of 60 just fit; data
        // of 61 raises the read error. The pointer arithmetic below relies on this check.
        if (int64_t(indexSize) + dataSize > source.GetSize() - position)
            ZeStream::ThrowReadError();
        {
            ZeMemoryStream index;
            index.AttachBuffer(source.GetData() + position, indexSize);
            m_index.LoadFromStream(index);
        }
        // Steps over the index, which was parsed through a separate stream and so did not move
        // this one. The data pointer on the next line is taken from the new position.
        source.Seek(indexSize, ZeSeekOrigin::Current);
        m_data.Attach(source.GetData() + source.GetPosition(), dataSize);
        BuildEntries();
    }
    catch (const std::bad_alloc&)
    {
        Clear();
        ze::detail::ThrowInvalidContent("The resource library does not fit into memory.");
    }
    catch (...)
    {
        Clear();
        throw;
    }
}

void ZeResourceLibrary::BuildEntries()
{
    struct Item
    {
        ZeString name;
        bool compressed;
        int32_t size;
        int32_t offset;
        ZeXMLElement* item;
    };

    // Every item is read and checked before the first entry is made.
    std::vector<Item> items;
    // An index without this item gains an empty one, so a library without resources loads with no
    // entries instead of failing.
    ZeXMLElement* resources = m_index.FindOrAddSubItem("resources");
    ZeXMLSubItemIterator iterator;
    iterator.Start(*resources, "resource");
    while (iterator.NextWithPrefix())
    {
        ZeXMLElement* item = iterator.GetCurrent();
        Item entry;
        entry.name = item->GetRequiredAttribute("id").ToString();
        // GetAttribute without a name reads the attribute that HasAttribute has just found, so the
        // two calls must stay together and in this order.
        entry.compressed = item->HasAttribute("compressed") && item->GetAttribute().ToInt() != 0;
        entry.size = item->GetRequiredAttribute("size").ToInt();
        entry.offset = item->GetRequiredAttribute("offset").ToInt();
        entry.item = item;
        // A range may end exactly at the end of the block: in a block of 100 bytes, offset 90 with
        // size 10 passes and size 11 is refused. The 64-bit sum keeps offset 2147483647 plus size
        // 1 from wrapping to a negative number.
        if (entry.offset < 0 || entry.size < 0 || int64_t(entry.offset) + entry.size > m_data.GetSize())
            ze::detail::ThrowInvalidContent(
                ZeFormatter("Resource \"{0}\" lies outside the library's data block.").AddString(entry.name).GetText());
        items.push_back(std::move(entry));
    }

    m_entries.Reserve(static_cast<int32_t>(items.size()));
    for (Item& item : items)
    {
        auto entry = std::make_unique<ZeResourceEntry>();
        entry->m_name = std::move(item.name);
        entry->m_compressed = item.compressed;
        // Points into the index tree, so the item must not be removed from the index while the
        // entry is in use.
        entry->m_item = item.item;
        entry->m_storedSize = item.size;
        entry->m_bytes.AttachBuffer(m_data.GetData() + item.offset, item.size);
        m_entries.Add(std::move(entry));
    }
}

void ZeResourceLibrary::SaveToStream(ZeStream& target) const
{
    // The index is written to memory first because its size belongs in the header. Offsets and
    // sizes are saved as they stand in the tree, so they must still describe the unchanged data
    // block.
    ZeMemoryStream index;
    m_index.SaveToStream(index, true);
    WriteLibrary(target, index, m_data.GetData(), m_data.GetSize());
}

// ---------------------------------------------------------------------------------------------
// Look-up

ZeResourceEntry& ZeResourceLibrary::GetResource(const ZeString& name)
{
    // A linear search in index order, so of several ids that differ only in case the first one
    // wins.
    for (std::unique_ptr<ZeResourceEntry>& entry : m_entries)
    {
        if (entry->m_name.EqualsNoCase(name))
        {
            entry->m_bytes.Seek(0, ZeSeekOrigin::Begin);
            return *entry;
        }
    }
    throw ZeException("", ZeFormatter("Cannot find requested resource ({0}).").AddString(name), ZeErrorCode::General);
}

bool ZeResourceLibrary::HasResource(const ZeString& name) const noexcept
{
    for (const std::unique_ptr<ZeResourceEntry>& entry : m_entries)
        if (entry->m_name.EqualsNoCase(name))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Building

void ZeResourceLibrary::BuildFromDefinition(const ZeString& baseFolder, ZeXMLElement& definition, ZeStream& target)
{
    ZeXMLElement* resources = definition.FindOrAddSubItem("resources");
    ZeMemoryStream data;
    ZeXMLSubItemIterator iterator;
    iterator.Start(*resources, "resource");
    while (iterator.NextWithPrefix())
    {
        ZeXMLElement* item = iterator.GetCurrent();
        const ZeString fileName = item->GetRequiredAttribute("filename").ToString();
        // The source path is taken out so that it does not end up in the stored index. The tree is
        // changed as the loop goes: a failed build leaves it partly completed, and a second build
        // from the same tree fails for want of "filename".
        item->RemoveAttribute("filename");
        const bool compressed = item->HasAttribute("compressed") && item->GetAttribute().ToInt() != 0;
        // A definition names files beside it: a name that climbs out of its folder or starts
        // elsewhere could pack any file of the machine into the library.
        const ZeString path = ze::detail::CheckStoredFile(fileName, baseFolder);
        if (!item->HasAttribute("id"))
            item->SetAttribute("id", ZeVariant(s_nextBuiltId.fetch_add(1)));
        // The end of the block so far is where this resource will start. The check at the end of
        // each round keeps the block within 2147483647 bytes, so the conversion to 32 bits loses
        // nothing.
        const int64_t offset = data.GetSize();
        item->SetAttribute("offset", ZeVariant(static_cast<int32_t>(offset)));

        ZeFileStream file(path, ZeFileStream::kRead);
        // The bytes actually read are counted, whatever size the file reports.
        ze::detail::LimitedReader source(file, std::numeric_limits<int32_t>::max() - offset,
                                         ZeString("The resource library is too large for its stored form."));
        if (compressed)
        {
            ZeZLIBStream compressor;
            compressor.Open(&data, true, kBestQuality);
            ZeStream::CopyAll(source, compressor);
            // Must run before the size is taken below: the compressor can hold back output until
            // it is finished, and the stored zlib stream would lack its end.
            compressor.Finish();
        }
        else
            ZeStream::CopyAll(source, data);
        file.Close();
        // The reader's limit counts source bytes, but data that does not compress grows slightly
        // in zlib form, so the block itself is measured as well.
        if (data.GetSize() > std::numeric_limits<int32_t>::max())
            throw ZeException("", "The resource library is too large for its stored form.", ZeErrorCode::General);
        item->SetAttribute("size", ZeVariant(static_cast<int32_t>(data.GetSize() - offset)));
    }

    // Saved only after the loop, when every item has its offset and size.
    ZeMemoryStream index;
    definition.SaveToStream(index, true);
    WriteLibrary(target, index, data.GetData(), data.GetSize());
}

void ZeResourceLibrary::BuildToStream(const ZeString& definitionPath, ZeStream& target)
{
    // Made absolute first, so that a bare file name also yields a folder against which the
    // resource names can be resolved.
    const ZeString path = ZeFile::GetFullPath(definitionPath);
    ZeXMLElement definition;
    definition.LoadFromFile(path);
    BuildFromDefinition(ZeFile::GetDirectory(path), definition, target);
}

void ZeResourceLibrary::BuildToFile(const ZeString& definitionPath, const ZeString& libraryPath)
{
    // The file stream writes beside the old library and replaces it only when Close completes;
    // a failed build leaves the old one as it was.
    ZeFileStream file(libraryPath, ZeFileStream::kWrite | ZeFileStream::kCreate);
    BuildToStream(definitionPath, file);
    file.Close();
}

// ---------------------------------------------------------------------------------------------
// The built-in library

ZeResourceLibrary& ZeResourceLibrary::BuiltIn()
{
    // Made on first use, after the framework globals whose element pool its index draws from,
    // and so destroyed before them.
    static ZeResourceLibrary s_library;
    return s_library;
}

void ZeResourceLibrary::InstallBuiltIn(const void* block, int64_t size)
{
    // The hooks are set before the block is attached, so they stay in place even if a damaged
    // block makes AttachMemory throw.
    ZeResourceLibraryHooks hooks;
    hooks.hasContent = &BuiltInHasContent;
    hooks.loadFile = &BuiltInLoadFile;
    hooks.clear = &BuiltInClear;
    ZeFrameworkGlobals::SetResourceLibraryHooks(hooks);
    if (block && size > 0)
    {
        // The block is only read; the memory stream needs a writable pointer type.
        ZeMemoryStream memory;
        memory.AttachBuffer(const_cast<void*>(block), size);
        // The local stream may end here: the library borrows the caller's block itself, not the
        // stream around it.
        BuiltIn().AttachMemory(memory);
    }
}
