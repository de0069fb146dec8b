// ZeSystemInfo: memory and volume figures, secure random bytes, dynamic libraries and the environment.
#include "platform/ZeSystemInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/random.h>
#include <sys/statvfs.h>
#include <unistd.h>

bool ZeSystemInfo::GetPhysicalMemory(uint64_t& total, uint64_t& available) noexcept
{
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return false;
    char line[256];
    bool haveTotal = false;
    bool haveAvailable = false;
    while (std::fgets(line, sizeof line, file))
    {
        unsigned long long kib = 0;
        if (std::sscanf(line, "MemTotal: %llu kB", &kib) == 1)
        {
            total = kib * 1024ull;
            haveTotal = true;
        }
        else if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
        {
            available = kib * 1024ull;
            haveAvailable = true;
        }
    }
    std::fclose(file);
    return haveTotal && haveAvailable;
}

uint64_t ZeSystemInfo::GetResidentSetSize() noexcept
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int fields = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    if (fields != 2)
        return 0;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

bool ZeSystemInfo::GetVolumeId(const std::string& path, uint32_t& id) noexcept
{
    struct statvfs info;
    if (path.empty() || statvfs(path.c_str(), &info) != 0)
        return false;
    id = static_cast<uint32_t>(info.f_fsid);
    return true;
}

bool ZeSystemInfo::GetRandomBytes(void* out, int64_t count) noexcept
{
    auto* bytes = static_cast<unsigned char*>(out);
    int64_t got = 0;
    while (got < count)
    {
        const ssize_t n = getrandom(bytes + got, static_cast<size_t>(count - got), 0);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += n;
    }
    return true;
}

void* ZeSystemInfo::LoadLibrary(const std::string& fileName, std::string& error) noexcept
{
    void* library = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        const char* text = dlerror();
        error = text ? text : "";
    }
    return library;
}

void* ZeSystemInfo::GetSymbol(void* library, const char* name) noexcept
{
    return library ? dlsym(library, name) : nullptr;
}

void ZeSystemInfo::FreeLibrary(void* library) noexcept
{
    if (library)
        dlclose(library);
}

bool ZeSystemInfo::SetEnvironment(const std::string& name, const std::string& value) noexcept
{
    return setenv(name.c_str(), value.c_str(), 1) == 0;
}
