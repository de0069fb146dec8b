// Forward declarations of the framework core's types.
#pragma once

#include <cstdint>

template <int N> class ZeStringT;
using ZeString = ZeStringT<60>;
class ZeHashedString;
class ZeException;
class ZeMemoryBlock;
class ZeLock;
class ZeCriticalSectionLock;
class ZeReadWriteLock;
class ZeLockGuard;
template <class T> class ZeArray;
template <class T, int K> class ZeSmallArray;
template <class T, int K> class ZeAlignedArray;
class ZeCSVTable;
struct ZePoint;
struct ZePointD;
struct ZeRect;
struct ZeRectD;
class ZeRefCounted;
template <class T> class ZeRefPtr;
