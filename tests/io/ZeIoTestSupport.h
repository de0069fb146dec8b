// Helpers of the io tests: a fresh temporary folder, file contents, a memory stream and a failure checker.
#pragma once

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

/// A new, empty folder under the system's temporary folder, removed with everything in it at the end.
class ZeTestFolder
{
public:
    ZeTestFolder()
    {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (;;)
        {
            m_path = base / ("ze-io-test-" + std::to_string(random()) + "-" + std::to_string(random()));
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    ZeTestFolder(const ZeTestFolder&) = delete;
    ZeTestFolder& operator=(const ZeTestFolder&) = delete;
    ~ZeTestFolder()
    {
        std::error_code error;
        // Read-only leftovers must not stop the clean-up.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_path, error);
    }

    /// The absolute UTF-8 path of name inside the folder.
    std::string Path(const std::string& name = "") const
    {
        return name.empty() ? m_path.string() : (m_path / name).string();
    }
    ZeString ZePath(const std::string& name = "") const { return ZeString::FromUTF8(Path(name)); }

    /// Names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

inline void ZeWriteTestFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ZeReadTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A readable, seekable stream over a byte string.
class ZeTestMemoryReader : public ZeStream
{
public:
    explicit ZeTestMemoryReader(std::string bytes)
        : m_bytes(std::move(bytes))
    {
    }
    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, Size() - m_position));
        std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(n));
        m_position += n;
        return n;
    }
    void Seek(int64_t offset, ZeSeekOrigin origin) override
    {
        const int64_t base =
            origin == ZeSeekOrigin::Begin ? 0 : (origin == ZeSeekOrigin::Current ? m_position : Size());
        m_position = std::clamp<int64_t>(base + offset, 0, Size());
    }
    int64_t GetPosition() override { return m_position; }
    bool IsEndOfStream() override { return m_position >= Size(); }
    int64_t GetSize() override { return static_cast<int64_t>(m_bytes.size()); }

private:
    int64_t Size() const { return static_cast<int64_t>(m_bytes.size()); }
    std::string m_bytes;
    int64_t m_position = 0;
};

/// Runs call and expects a ZeException with exactly this message and code and an empty context.
inline void ZeExpectFailure(const std::function<void()>& call, const std::string& message, int32_t code)
{
    try
    {
        call();
        ADD_FAILURE() << "expected the failure: " << message;
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}

/// The units as one byte each into bytes when every unit is below 256 (the bytes of an 8-bit
/// text); false, bytes undefined, otherwise.
inline bool ZeUnitsAsLatin1(const std::u16string& units, std::string& bytes)
{
    bytes.clear();
    for (const char16_t u : units)
    {
        if (u >= 256)
            return false;
        bytes.push_back(static_cast<char>(u));
    }
    return true;
}
