// Helpers shared by the test programs: the message-box recorder, temporary folders, environment
// variables for a scope and a thread narrowed to one processor.
#include "tests/support/ZeTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sched.h>
#include <stdexcept>

namespace
{
std::mutex s_mutex;
std::vector<ZeMessageBoxRequest> s_boxes;

int32_t s_answer = -1;

void Record(const ZeMessageBoxRequest& request)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_boxes.push_back(request);
}

int32_t RecordQuestion(const ZeMessageBoxRequest& request)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_boxes.push_back(request);
    return s_answer;
}
} // namespace

void ZeTestMessageBoxes::Install()
{
    ZeMessageBox::SetHook(&Record);
    ZeMessageBox::SetQuestionHook(&RecordQuestion);
}

void ZeTestMessageBoxes::SetAnswer(int32_t answer)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_answer = answer;
}

std::vector<ZeMessageBoxRequest> ZeTestMessageBoxes::Take()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    std::vector<ZeMessageBoxRequest> boxes;
    boxes.swap(s_boxes);
    return boxes;
}

void ZeTestMessageBoxes::Clear()
{
    Take();
}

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

std::string ZeTestReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ZeTestNarrowToOneProcessor()
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0 || CPU_COUNT(&mine) < 1)
        return false;
    int first = 0;
    while (!CPU_ISSET(first, &mine))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}
