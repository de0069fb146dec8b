// The program's entry into the framework: the main routine, the module factory and GetOrCreateModule.
#pragma once

#include "core/text/ZeString.h"

#include <memory>

class ZeModule;

/// The program's one module factory, declared by the framework and defined by the program (each
/// test program defines its own). It builds the application's module and gives it the name through
/// ZeModule::SetName. The caller owns the result. May throw.
std::unique_ptr<ZeModule> CreateApplicationModule(const ZeString& name);

/// The module registered under the name (compared ignoring case); the first call for a name
/// creates it through CreateApplicationModule, registers it and runs its Initialize, all under the
/// registry lock. Throws what the module's construction or Initialize throws, and "Could not
/// acquire lock." when the registry lock cannot be taken. Main thread.
ZeModule* GetOrCreateModule(ZeString name);
/// GetOrCreateModule, the result unused.
void ZeModuleEnsure(ZeString name);

/// The framework's main routine: gets the application module (registered under the empty name),
/// stores the command-line arguments in it (argv[1] on, from UTF-8; with none, the executable's
/// path alone), runs Initialize and then Run, and finally empties the registry and tears the
/// framework globals down. Returns Main's result; -1 when a ZeException escapes Initialize or
/// Run (shown in a warning box) or Main fails (see ZeModule::Run). An exception from
/// GetOrCreateModule passes through to the caller. Main thread.
int ZeWinMain(int argc, char** argv);

/// What the program's main returns: ZeWinMain under the last-resort guard. An exception that
/// leaves ZeWinMain (start-up failed) is shown in the fatal report and gives -1; so does a crash
/// signal (access violation, illegal instruction, division by zero), after which the process
/// ends at once with 255: the report is then shown by the program started again with the crash
/// guard's report option, a run that shows the two boxes and ends without starting the module
/// (ZeCrashGuard). The program's whole main is
///
///     int main(int argc, char** argv) { return ZeWinMainGuarded(argc, argv); }
int ZeWinMainGuarded(int argc, char** argv);
