// Reports a failed ZE_ASSERT and stops the process.
#include "core/ZeAssert.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] void ze::detail::AssertFailed(const char* condition, const char* file, int line) noexcept
{
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}
