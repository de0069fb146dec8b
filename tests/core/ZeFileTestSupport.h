// Helpers of the file-service tests: a fresh folder per test with small file and folder makers.
#pragma once

#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

inline ZeString Z(const std::string& utf8)
{
    return ZeString::FromUTF8(utf8);
}

inline std::string U(const ZeString& s)
{
    return s.ToUTF8();
}

/// A test with its own temporary folder, removed with everything in it afterwards.
class ZeFileServicesTest : public ::testing::Test
{
protected:
    /// Full path (UTF-8) of a relative name inside the test's folder.
    std::string P(const std::string& relative = std::string()) const
    {
        return relative.empty() ? m_temp.Path() : m_temp.Path() + "/" + relative;
    }
    ZeString ZP(const std::string& relative = std::string()) const { return Z(P(relative)); }

    void Write(const std::string& relative, const std::string& bytes = "x") const
    {
        std::filesystem::create_directories(std::filesystem::path(P(relative)).parent_path());
        std::ofstream out(P(relative), std::ios::binary);
        out << bytes;
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(P(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(P(relative)); }
    bool Has(const std::string& relative) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(P(relative)));
    }

    /// False when the process may ignore permissions (it runs as root).
    bool PermissionsAreEnforced() const
    {
        Write("probe.perm", "p");
        std::filesystem::permissions(P("probe.perm"), std::filesystem::perms::none);
        std::ifstream in(P("probe.perm"));
        const bool enforced = !in.is_open();
        std::filesystem::remove(P("probe.perm"));
        return enforced;
    }

private:
    ZeTestTempFolder m_temp;
};

/// Runs action and returns the message of the ZeException it throws (checking its code); fails the
/// test when nothing is thrown.
inline std::string MessageOf(const std::function<void()>& action, int32_t expectedCode = 0)
{
    try
    {
        action();
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), expectedCode);
        return U(e.GetMessage());
    }
    ADD_FAILURE() << "no exception";
    return std::string();
}
