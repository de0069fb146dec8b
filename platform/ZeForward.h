// Forward declarations of the platform layer's types.
#pragma once

struct ZeMessageBoxRequest;
enum class ZeMessageBoxIcon;
class ZeMessageBox;
class ZeFileHandle;
class ZeFileSystem;
enum class ZeFileOpenMode;
class ZeMappedView;
class ZePages;
class ZeProcess;
class ZeChildProcess;
struct ZeChildProcessResult;
class ZePrintSpooler;
struct ZePrintPageSetup;
class ZeThreadControl;
class ZeThreadLocalSlot;
class ZeKernelSemaphore;
class ZeClock;
class ZeWallClock;
struct ZeSystemTime;
struct ZeTimeZoneBias;
class ZeCpu;
struct ZeCpuidResult;
class ZeCrashGuard;
class ZeUnicode;
