// The scoped helpers of the test programs and benchmarks: temporary folders and environment variables
// for a scope. Kept apart from GoogleTest, so that the benchmarks build without the tests.
#include "tests/support/ZeTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

ZeTestTempFolder::ZeTestTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ze_test_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("could not create a temporary folder");
    m_path = pattern;
}

ZeTestTempFolder::~ZeTestTempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ZeTestEnvironment::ZeTestEnvironment(const char* name, const char* value)
    : m_name(name)
{
    if (const char* old = std::getenv(name))
    {
        m_hadValue = true;
        m_old = old;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ZeTestEnvironment::~ZeTestEnvironment()
{
    if (m_hadValue)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}
