// The module registry and the module reference counts.
#include "core/module/ZeModuleRegistry.h"

#include "core/containers/ZeHashMap.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/module/ZeModule.h"

namespace
{
using Registry = ZeHashMap<ZeString, std::unique_ptr<ZeModule>>;

// Built after the framework globals, so that at exit it is cleared (its modules deleted) before
// they are destroyed.
struct RegistryHolder
{
    RegistryHolder() { ZeFrameworkGlobals::Get(); }
    Registry map;
};

Registry& GetRegistry()
{
    static RegistryHolder holder;
    return holder.map;
}

int32_t s_uniqueNumber = 0;

// Removes the entry of the name (deleting its module); tears the globals down after the last one.
void RemoveAndMaybeTearDown(const ZeString& name)
{
    Registry& registry = GetRegistry();
    registry.Remove(name, false);
    if (registry.Count() == 0)
        ZeFrameworkGlobals::Get().TearDown();
}
} // namespace

ZeModule* ZeModuleFind(ZeString name)
{
    std::unique_ptr<ZeModule>* entry = GetRegistry().Find(name);
    return entry ? entry->get() : nullptr;
}

void ZeModuleRegister(ZeString name, std::unique_ptr<ZeModule> module)
{
    GetRegistry().Insert(std::move(name), std::move(module));
}

void ZeModuleUnregister(ZeString name)
{
    RemoveAndMaybeTearDown(name);
}

ZeString ZeModuleUserDataFile(const ZeString& fileName)
{
    if (const ZeModule* module = ZeModuleFind(ZeString()))
        return module->GetDataPath_File_User(fileName, false);
    return ZeModule::GetRootDataPath_File_User(fileName, false);
}

int32_t ZeModuleCount() noexcept
{
    return GetRegistry().Count();
}

void ZeModuleAddRef(ZeModule* module) noexcept
{
    module->ReferenceCount().fetch_add(1);
}

void ZeModuleDecRef(ZeModule* module)
{
    if (module->ReferenceCount().fetch_sub(1) > 1)
        return;
    // Copied: the name dies with the module.
    const ZeString name = module->GetName();
    RemoveAndMaybeTearDown(name);
}

void ZeFrameworkShutdown()
{
    GetRegistry().Clear();
    ZeFrameworkGlobals::Get().TearDown();
}

int32_t ZeNextUniqueNumber() noexcept
{
    return ++s_uniqueNumber;
}
