// Test helper for readers that must refuse devices, pipes and huge files: a load run in a child.
#pragma once

#include "core/ZeException.h"

#include <functional>
#include <string>
#include <unistd.h>

namespace ze::test
{
/// For a death test: runs load under a 10 s alarm (a pipe blocks its opening for ever, a device
/// never ends) and exits 0 when it throws the "invalid content" error (code 256) with message and
/// kept() holds afterwards; 1 on another exception, 2 on another error or state, 3 without one.
[[noreturn]] inline void ExitRefusedWithin(const std::function<void()>& load, const std::string& message,
                                           const std::function<bool()>& kept)
{
    alarm(10);
    try
    {
        load();
    }
    catch (const ZeException& e)
    {
        _exit(e.GetCode() == 256 && e.GetMessage().ToUTF8() == message && kept() ? 0 : 2);
    }
    catch (...)
    {
        _exit(1);
    }
    _exit(3);
}
} // namespace ze::test
