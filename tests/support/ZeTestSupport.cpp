// Helpers shared by the test programs: the message-box recorder, temporary folders, environment
// variables for a scope, a thread narrowed to one processor and text compared with a reference file.
#include "tests/support/ZeTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <sched.h>
#include <sstream>

namespace
{
// Guards s_boxes and s_answer; the hooks, SetAnswer and Take all hold it while they touch them.
std::mutex s_mutex;
std::vector<ZeMessageBoxRequest> s_boxes;

// Stays in force until the next SetAnswer; neither Take nor Clear resets it.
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
    // The swap hands over the record and empties it under one lock, so a box recorded by another
    // thread meanwhile lands in this result or in the next, and is not lost between them.
    boxes.swap(s_boxes);
    return boxes;
}

void ZeTestMessageBoxes::Clear()
{
    Take();
}

std::string ZeTestReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ZeTestNarrowToOneProcessor()
{
    // Process id 0 means the calling thread in both affinity calls.
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0 || CPU_COUNT(&mine) < 1)
        return false;
    int first = 0;
    // Ends because the count above showed at least one processor in the set; for the set {2, 3} it
    // stops at 2.
    while (!CPU_ISSET(first, &mine))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

std::string ZeTestDigest(const std::string& bytes)
{
    // The start value of FNV-1a; empty input returns it unchanged, as cbf29ce484222325.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes)
    {
        // The cast matters where char is signed: byte 0x80 would otherwise widen to
        // ffffffffffffff80 and flip the upper bits as well. FNV-1a needs the XOR before the
        // multiplication.
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string ZeTestFloatDigest(const float* values, size_t count)
{
    // Works on the stored bytes, not the values: 0.0 and -0.0 compare equal but give different
    // digests.
    return ZeTestDigest(std::string(reinterpret_cast<const char*>(values), count * sizeof(float)));
}

void ZeTestExpectReferenceText(const std::string& path, const std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file || std::getenv("ZE_UPDATE_REFERENCES") != nullptr)
    {
        file.close();
        std::ofstream(path, std::ios::binary) << text;
        // ADD_FAILURE does not leave the function, so the return does.
        ADD_FAILURE() << "wrote the reference " << path;
        return;
    }
    std::stringstream stored;
    stored << file.rdbuf();
    std::istringstream now(text);
    std::istringstream then(stored.str());
    std::string lineNow;
    std::string lineThen;
    int32_t line = 1;
    int32_t reported = 0;
    for (;; ++line)
    {
        // Both texts are read on every turn to keep their lines in step. When one is shorter, the
        // extra lines of the other are reported against "(none)".
        const bool hasNow = static_cast<bool>(std::getline(now, lineNow));
        const bool hasThen = static_cast<bool>(std::getline(then, lineThen));
        if (!hasNow && !hasThen)
            break;
        if (hasNow && hasThen && lineNow == lineThen)
            continue;
        ADD_FAILURE() << path << ":" << line << "\n  reference: " << (hasThen ? lineThen : "(none)")
                      << "\n  now:       " << (hasNow ? lineNow : "(none)");
        // A few lines say where it goes wrong; the rest of a shifted text would only repeat it.
        if (++reported == 5)
            break;
    }
}
