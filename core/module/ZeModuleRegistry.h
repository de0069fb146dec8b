// The module registry: modules by name, their reference counts, the unique-number counter.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

class ZeModule;

// The registry maps module names (compared ignoring case) to the modules it owns; removing an
// entry or clearing the registry deletes the module. The program's registry holds only the
// application module, under the empty name; the reference pair serves hosts that load several
// modules. Only GetOrCreateModule (ZeWinMain.h) takes the registry lock: the other operations
// must not race it. Main thread.

/// The module registered under the name (the first one when there are several), or null.
ZeModule* ZeModuleFind(ZeString name);
/// Registers the module under the name and takes ownership of it. An entry of an equal name is
/// not replaced: the registry then holds both.
void ZeModuleRegister(ZeString name, std::unique_ptr<ZeModule> module);
/// Removes (and deletes) the module of the name, nothing when there is none; tears the framework
/// globals down when the registry is then empty.
void ZeModuleUnregister(ZeString name);
/// A file in the running application's per-user data folder: the folder of the module registered
/// under the empty name, or the data root when none is registered (the folder is created).
ZeString ZeModuleUserDataFile(const ZeString& fileName);
/// Number of registered modules.
int32_t ZeModuleCount() noexcept;

/// Raises the module's reference count atomically.
void ZeModuleAddRef(ZeModule* module) noexcept;
/// Lowers the module's reference count atomically; when it was 1 or less, removes (and deletes)
/// the module registered under its name and, as the last module, tears the framework globals down.
void ZeModuleDecRef(ZeModule* module);

/// The closing steps of the program: the registry is emptied (its modules deleted) and the
/// framework globals are torn down.
void ZeFrameworkShutdown();

/// 1, 2, 3 ... per call (not atomic: main thread).
int32_t ZeNextUniqueNumber() noexcept;
