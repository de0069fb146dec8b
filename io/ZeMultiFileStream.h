// ZeMultiFileStream: one stream over several part files of a fixed size, listed in a definition file.
#pragma once

#include "core/streams/ZeStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeFileStream;
class ZeXMLElement;

/// A stream whose bytes are spread over part files of a fixed size. Writing creates the parts
/// (base name + part number + ".cab") as the data grows; Close records each part's size and MD5
/// digest in the definition file, an element tree saved compressed (root "MultiFileDefinition",
/// attribute "PartSize", one "File" item per part with "Name", "Size" and "MD5"); reading takes it
/// in any stored form of a tree (ZBL or XML text, compressed or not). Reading finds the parts
/// through the definition, beside it or in a folder above it, and reads and seeks across part
/// boundaries as if the parts were one file. Part names in a definition must be plain file names:
/// a name with a folder part, "." or ".." is refused, so a definition cannot reach files elsewhere.
///
/// Owns its part streams and its definition tree. One thread at a time. Failures throw
/// ZeException: the file streams' and the tree loader's errors, "Could not find file {0}." (code
/// 0) for a part found nowhere, the required-attribute error, "Invalid seek origin." (code 2),
/// "Could not perform file seek." (code 256) and "Invalid operation (writing to a read-only
/// multistream)." (code 0).
class ZeMultiFileStream : public ZeStream
{
public:
    ZeMultiFileStream();
    ZeMultiFileStream(const ZeMultiFileStream&) = delete;
    ZeMultiFileStream& operator=(const ZeMultiFileStream&) = delete;
    /// Closes; a stream destroyed while an exception is on its way drops what it was writing.
    ~ZeMultiFileStream() override;

    /// Closes, loads the definition and opens every part for reading.
    void OpenRead(const ZeString& definitionPath);
    /// Closes and starts an empty definition; parts appear as bytes are written.
    void OpenWrite(const ZeString& definitionPath, const ZeString& baseName, int64_t partSize);
    /// When writing: stores every part, then writes the definition with each part's size and
    /// digest. Then closes all parts.
    void Close();

    /// Writes across parts, creating new ones as needed (writing only).
    void Write(const void* data, int64_t count) override;
    /// Reads across parts; a part that ends hands over to the next.
    int64_t Read(void* buffer, int64_t count) override;
    /// Moves across parts; an offset at a part's end stays in that part.
    void Seek(int64_t offset, ZeSeekOrigin origin) override;
    /// The sizes of the parts before the current one plus the position inside it.
    int64_t GetPosition() override;
    /// Flushes every part.
    void Flush() override;
    /// False while the current part is not the last; otherwise the last part's own test.
    bool IsEndOfStream() override;
    /// The sum of the parts' sizes.
    int64_t GetSize() override;
    bool IsOpen() override { return m_mode != Mode::Closed; }

    /// True when part index has the size and MD5 digest that its definition item records.
    bool VerifyPart(int32_t index);
    /// The path of the first part that fails VerifyPart, or an empty text (and the position
    /// restored) when all pass.
    ZeString Verify();

    int32_t GetPartCount() const noexcept { return static_cast<int32_t>(m_parts.size()); }
    /// The path part index was opened with.
    ZeString GetPartPath(int32_t index) const;

private:
    enum class Mode
    {
        Closed = -1,
        Reading = 0,
        Writing = 1,
    };
    struct Part;

    void Release(bool keepWritten) noexcept;
    void StartNextPart();

    Mode m_mode = Mode::Closed;
    std::unique_ptr<ZeXMLElement> m_definition;
    ZeString m_definitionPath;
    std::vector<std::unique_ptr<Part>> m_parts;
    ZeString m_baseName;
    int64_t m_partSize = 0;
    int32_t m_currentPart = -1;
    int64_t m_partPosition = 0;
};
