// The multi-file stream: parts, reading and seeking across them, the definition file and its digests.
//
// [SECTION] MD5 digest of a part
// [SECTION] Opening and closing
// [SECTION] Stream services
// [SECTION] Verification
#include "io/ZeMultiFileStream.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeHashStream.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeFileHandle.h"

#include <algorithm>
#include <exception>
#include <string>

namespace
{
// Written as the root's name by OpenWrite; OpenRead does not check it.
constexpr char kRootName[] = "MultiFileDefinition";
constexpr int64_t kDigestPiece = 1048576;

// ---------------------------------------------------------------------------------------------
// [SECTION] MD5 digest of a part

// The digest of a whole part, read from its start in pieces of 1 MiB.
ZeString DigestOf(ZeStream& part)
{
    // This moves the part's own stream, so whoever goes on using the part afterwards has to seek
    // again.
    part.Seek(0, ZeSeekOrigin::Begin);
    std::unique_ptr<uint8_t[]> piece(new uint8_t[kDigestPiece]);
    ZeMD5Stream md5;
    for (;;)
    {
        const int64_t read = part.Read(piece.get(), kDigestPiece);
        if (read > 0)
            md5.Write(piece.get(), read);
        // A short read is taken as the end of the part. A part of 2.5 MiB takes three reads; one
        // of exactly 1 MiB takes a second read that returns 0.
        if (read < kDigestPiece)
            break;
    }
    md5.Finish();
    return GetDigestText(md5);
}

// A part name must name a file in the folder it is looked for in, nothing else.
bool IsPlainFileName(const ZeString& name)
{
    const std::u16string units = name.ToUTF16();
    if (units.empty() || units == u"." || units == u"..")
        return false;
    // Both slashes are refused on every platform, since either could lead into another folder, and
    // the colon because it can introduce a drive. Control characters are refused as well.
    for (char16_t c : units)
        if (c == u'/' || c == u'\\' || c == u':' || c < u' ')
            return false;
    return true;
}
} // namespace

// A part: its file stream and its "File" item in the definition tree.
struct ZeMultiFileStream::Part
{
    ZeFileStream stream;
    // Points into the tree owned by m_definition, so it is valid only until that tree is cleared.
    ZeXMLElement* item = nullptr;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Opening and closing

ZeMultiFileStream::ZeMultiFileStream()
    : m_definition(std::make_unique<ZeXMLElement>())
{
}

ZeMultiFileStream::~ZeMultiFileStream()
{
    // During stack unwinding the data is probably incomplete, so no definition is written for it.
    if (m_mode == Mode::Writing && std::uncaught_exceptions() == 0)
    {
        try
        {
            // Close can throw, and an exception leaving a destructor would end the program; it is
            // logged below instead.
            Close();
            return;
        }
        catch (...)
        {
            ZeLogSystemException("ZeMultiFileStream::~ZeMultiFileStream");
        }
    }
    // Reached when nothing was being written, while unwinding, or after a failed Close, which has
    // already emptied the list of parts.
    Release(false);
}

void ZeMultiFileStream::Release(bool keepWritten) noexcept
{
    for (auto& part : m_parts)
    {
        if (!keepWritten)
            part->stream.Abandon();
    }
    // The parts go before the tree because their item pointers refer into it.
    m_parts.clear();
    m_definition->Clear();
    m_mode = Mode::Closed;
}

void ZeMultiFileStream::OpenRead(const ZeString& definitionPath)
{
    Close();
    m_mode = Mode::Reading;
    // Reading starts in part 0; if the definition lists no parts, Read sees the index out of range
    // and returns 0.
    m_currentPart = 0;
    m_partPosition = 0;
    m_definitionPath = definitionPath;
    // Any stored form of an element tree: compressed ZBL as Close writes it, or XML text.
    m_definition->LoadFromFile(definitionPath);

    // Must be present, yet reading does not depend on it: Read and Seek take the boundaries from
    // the real sizes of the parts. Only Write splits by m_partSize.
    m_partSize = m_definition->GetRequiredAttribute("PartSize").ToInt();
    const ZeString folder = ZeFile::GetDirectory(definitionPath);
    // The order of the items is the order of the parts' bytes in the stream. Items with other
    // names are skipped.
    for (ZeXMLElement* item = m_definition->GetFirstSubItem(); item != nullptr; item = item->GetNext())
    {
        if (!item->GetName().EqualsNoCase(ZeString("File")))
            continue;
        const ZeString name = item->GetRequiredAttribute("Name").ToString();
        if (!IsPlainFileName(name))
            throw ZeException(
                "", ZeFormatter("Invalid file contents. Part name \"{0}\" is not a plain file name.").AddString(name),
                ZeErrorCode::InvalidContent);
        // Beside the definition first, then in each folder above it.
        ZeString searchFolder = folder;
        // For a definition in /a/b and a part x1.cab, this tries /a/b/x1.cab and then /a/x1.cab.
        ZeString candidate = ZeFile::CombinePath(searchFolder, name);
        for (;;)
        {
            if (ZeFileSystem::IsFile(candidate.ToUTF8()))
                break;
            // The provider is asked only when the disk has no such file, and with the full path.
            // The size it reports is not used; the question is just whether the file can be
            // opened.
            if (ZeVirtualFileProvider* provider = ZeVirtualFileStream::GetProvider())
            {
                int64_t size = 0;
                if (provider->OpenFile(ZeFile::GetFullPath(candidate), size))
                    break;
            }
            searchFolder = ZeFile::GetDirectory(searchFolder);
            // Going up ends at a folder text shorter than two characters, such as "/", which is
            // not searched itself. This also ends the loop for a definition path without a folder.
            if (searchFolder.Length() < 2)
                throw ZeException("", ZeFormatter("Could not find file {0}.").AddString(name));
            candidate = ZeFile::CombinePath(searchFolder, name);
        }
        auto part = std::make_unique<Part>();
        part->item = item;
        m_parts.push_back(std::move(part));
        m_parts.back()->stream.Open(candidate, ZeFileStream::kRead);
    }
}

void ZeMultiFileStream::OpenWrite(const ZeString& definitionPath, const ZeString& baseName, int64_t partSize)
{
    ZE_ASSERT(partSize > 0 && "a part holds at least one byte");
    Close();
    m_mode = Mode::Writing;
    // No part exists yet: the first Write sees -1 and calls StartNextPart, so no part file is
    // created before there is a byte for it.
    m_currentPart = -1;
    m_partPosition = 0;
    m_definitionPath = definitionPath;
    m_baseName = baseName;
    m_partSize = partSize;
    // Close above has cleared the tree, so the root starts without items from an earlier use.
    m_definition->SetName(ZeString(kRootName));
    m_definition->SetAttribute("PartSize", ZeVariant(partSize));
}

void ZeMultiFileStream::Close()
{
    if (m_mode == Mode::Writing)
    {
        try
        {
            for (auto& part : m_parts)
            {
                // Size and digest are taken while the parts are still open, because DigestOf reads
                // through each part's own stream.
                part->item->SetAttribute("Size", ZeVariant(part->stream.GetSize()));
                part->item->SetAttribute("MD5", ZeVariant(DigestOf(part->stream)));
            }
            // The parts are stored before the definition that vouches for them.
            for (auto& part : m_parts)
                part->stream.Close();
            m_definition->SaveToFile(m_definitionPath, true);
        }
        catch (...)
        {
            // Leaves the stream closed before the error goes on, so the destructor will not try to
            // write the definition again.
            Release(false);
            throw;
        }
    }
    // A stream that was reading or already closed comes straight here; with no parts left, a
    // repeated Close has nothing to do.
    Release(true);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Stream services

void ZeMultiFileStream::StartNextPart()
{
    ++m_currentPart;
    m_partPosition = 0;
    if (m_currentPart < GetPartCount())
    {
        // The position was moved back by a seek: this part is overwritten from its start.
        m_parts[static_cast<size_t>(m_currentPart)]->stream.Seek(0, ZeSeekOrigin::Begin);
        return;
    }
    // File numbers start at 1 while part indexes start at 0: base name "out/set" gives
    // "out/set1.cab" for index 0.
    const ZeString path =
        ZeFormatter("{0}{1}.cab").AddString(m_baseName).AddInteger(static_cast<int64_t>(m_currentPart) + 1);
    auto part = std::make_unique<Part>();
    part->item = m_definition->AddSubItem(ZeString("File"));
    // Only the file name is recorded, without its folder, because OpenRead refuses names with a
    // folder part. Size and MD5 are added by Close, when the content is final.
    part->item->SetAttribute("Name", ZeVariant(ZeFile::GetFileName(path)));
    m_parts.push_back(std::move(part));
    m_parts.back()->stream.Open(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
}

void ZeMultiFileStream::Write(const void* data, int64_t count)
{
    if (m_mode != Mode::Writing)
        throw ZeException("", "Invalid operation (writing to a read-only multistream).");
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0)
    {
        if (m_currentPart >= 0)
        {
            // With parts of 100 bytes and position 90, writing 30 bytes puts 10 here, starts the
            // next part and puts the remaining 20 there.
            const int64_t n = std::min(count, m_partSize - m_partPosition);
            if (n > 0)
                m_parts[static_cast<size_t>(m_currentPart)]->stream.Write(bytes, n);
            m_partPosition += std::max<int64_t>(n, 0);
            // A write that exactly fills the part returns here without starting another, so no
            // empty part is left behind if nothing follows.
            if (n == count)
                return;
            if (n > 0)
            {
                bytes += n;
                count -= n;
            }
        }
        StartNextPart();
    }
}

int64_t ZeMultiFileStream::Read(void* buffer, int64_t count)
{
    if (m_currentPart < 0 || m_currentPart >= GetPartCount())
        return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t sum = 0;
    while (count > 0)
    {
        const int64_t read = m_parts[static_cast<size_t>(m_currentPart)]->stream.Read(bytes, count);
        m_partPosition += read;
        sum += read;
        // Fewer bytes than asked for mean that this part has ended. With parts of 100 and 50 bytes
        // and position 90, a read of 30 takes 10 here and 20 from the next part.
        if (read == count || m_currentPart + 1 >= GetPartCount())
            break;
        ++m_currentPart;
        m_partPosition = 0;
        // The next part may still stand where an earlier read or digest left it, so it is put back
        // to its start.
        m_parts[static_cast<size_t>(m_currentPart)]->stream.Seek(0, ZeSeekOrigin::Begin);
        bytes += read;
        count -= read;
    }
    return sum;
}

void ZeMultiFileStream::Seek(int64_t offset, ZeSeekOrigin origin)
{
    // Each case turns the offset into one from the start of the whole stream, which the loop below
    // then splits into part and position.
    switch (origin)
    {
    case ZeSeekOrigin::Begin: break;
    case ZeSeekOrigin::Current:
        // Relative to the position in the whole stream, as with every other stream.
        offset += GetPosition();
        break;
    case ZeSeekOrigin::End: offset += GetSize(); break;
    default: throw ZeException("", "Invalid seek origin.", ZeErrorCode::BadSeekOrigin);
    }
    if (m_parts.empty())
        throw ZeException("", "Could not perform file seek.", ZeErrorCode::InvalidContent);
    for (int32_t i = 0; i < GetPartCount(); ++i)
    {
        ZeFileStream& part = m_parts[static_cast<size_t>(i)]->stream;
        const int64_t size = part.GetSize();
        // With parts of 100, 100 and 50 bytes, offset 200 becomes 100 after the first part and
        // stops at the end of the second. A following Read gets 0 bytes there and moves on to the
        // third.
        if (offset <= size)
        {
            m_currentPart = i;
            m_partPosition = offset;
            part.Seek(offset, ZeSeekOrigin::Begin);
            return;
        }
        offset -= size;
    }
    m_currentPart = GetPartCount() - 1;
    // An offset past the last part's end is refused, not clamped as in ZeMemoryStream.
    throw ZeException("", "Could not perform file seek.", ZeErrorCode::InvalidContent);
}

int64_t ZeMultiFileStream::GetPosition()
{
    int64_t position = 0;
    // Adds real part sizes, not multiples of m_partSize, so that the result fits what Seek
    // subtracts.
    for (int32_t i = 0; i < m_currentPart && i < GetPartCount(); ++i)
        position += m_parts[static_cast<size_t>(i)]->stream.GetSize();
    return m_currentPart >= 0 ? position + m_partPosition : 0;
}

void ZeMultiFileStream::Flush()
{
    for (auto& part : m_parts)
        part->stream.Flush();
}

bool ZeMultiFileStream::IsEndOfStream()
{
    if (m_currentPart < 0 || m_parts.empty())
        return true;
    if (m_currentPart < GetPartCount() - 1)
        return false;
    return m_parts.back()->stream.IsEndOfStream();
}

int64_t ZeMultiFileStream::GetSize()
{
    int64_t size = 0;
    for (auto& part : m_parts)
        size += part->stream.GetSize();
    return size;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Verification

bool ZeMultiFileStream::VerifyPart(int32_t index)
{
    ZE_ASSERT(index >= 0 && index < GetPartCount() && "part index out of range");
    Part& part = *m_parts[static_cast<size_t>(index)];
    // The recorded size is read from its text by the decimal parse; a missing one reads as 0.
    const ZeXMLAttribute* size = part.item->FindAttribute("Size");
    // The size is compared first, so a part of the wrong length fails without being read through
    // for its digest.
    if ((size ? size->GetValue().ToString().ToInt64(10) : 0) != part.stream.GetSize())
        return false;
    const ZeXMLAttribute* recorded = part.item->FindAttribute("MD5");
    return DigestOf(part.stream).EqualsNoCase(recorded ? recorded->GetValue().ToString() : ZeString());
}

ZeString ZeMultiFileStream::Verify()
{
    // Taken before the loop, because computing the digests moves the part streams while
    // m_currentPart and m_partPosition stay as they are.
    const int64_t position = GetPosition();
    for (int32_t i = 0; i < GetPartCount(); ++i)
        if (!VerifyPart(i))
            return GetPartPath(i);
    // Seek throws when there are no parts, so an empty stream skips it.
    if (!m_parts.empty())
        Seek(position, ZeSeekOrigin::Begin);
    return ZeString();
}

ZeString ZeMultiFileStream::GetPartPath(int32_t index) const
{
    ZE_ASSERT(index >= 0 && index < GetPartCount() && "part index out of range");
    return m_parts[static_cast<size_t>(index)]->stream.GetFileName();
}
