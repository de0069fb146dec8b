// Forward declarations of the framework core's types.
#pragma once

#include <cstdint>

// Texts, values and their helpers
template <int N> class ZeStringT;
using ZeString = ZeStringT<60>;
enum class ZeStringMode : int32_t;
struct ZeStringPair;
class ZeStringSet;
class ZeHashedString;
class ZeCharacterFilter;
class ZeSearchPattern;
class ZeSearchFilter;
class ZeFormatter;
class ZeFormatScanner;
template <int N> class ZeKeywordSwitch;
class ZeCharTextTable;
struct ZeColor;
struct ZePoint;
struct ZePointD;
struct ZeRect;
struct ZeRectD;
struct ZeLocale;
struct ZeTime;
struct ZeDate;
struct ZeDateTime;
class ZeTimeProbe;
class ZeVariant;
class ZeTextPool;
enum class ZeVariantType : int32_t;
class ZeException;
enum class ZeErrorCode : int32_t;

// Objects, ownership and containers
class ZeObject;
class ZeRefCounted;
template <class T> class ZeRefPtr;
template <class T> class ZeOwnedPtr;
template <class T> class ZeValueRestorer;
template <class F> class ZeScopeExit;
template <int N> class ZeTaggedSlots;
class ZeMemoryBlock;
template <class T> class ZeArray;
template <class T, int K> class ZeSmallArray;
template <class T, int K> class ZeAlignedArray;
template <class T> class ZeList;
template <class K> struct ZeHashMapKeyTraits;
template <class K, class V, class Traits> class ZeHashMap;
class ZeCSVTable;
class ZeCrossoverEdges;

// Memory
template <int NodeSize, int ChunkSize> class ZeNodePool;
class ZeBlockPool24;
class ZeXMLAttributePool;
class ZeXMLElementPool;
class ZeBufferPool;
class ZePooledBuffer;
class ZeVirtualMemory;

// Locks, events and threads
class ZeLock;
class ZeCriticalSectionLock;
class ZeReadWriteLock;
class ZeLockGuard;
class ZeSemaphore;
class ZeFastSemaphore;
class ZeEventBase;
template <class Args> class ZeEvent;
class ZeEventReceiver;
class ZeEventQueue;
class ZeGlobalEventLock;
class ZeThread;
class ZeThreadLocal;
class ZeThreadPool;
class ZeTask;

// Streams, text codecs and files
class ZeStream;
enum class ZeSeekOrigin : int32_t;
enum class ZeLineResult : int32_t;
class ZeReadBuffer;
class ZeWriteBuffer;
class ZeTextCodec;
class ZeASCIICodec;
class ZeUTF8Codec;
class ZeUTF16Codec;
class ZeCodePageCodec;
struct ZeCodePage;
class ZeFile;
enum class ZeSpecialPath : int32_t;
class ZeFileTypeFilterList;

// The module and process-wide state
class ZeModule;
class ZeFrameworkGlobals;
struct ZeBuiltInText;
struct ZeResourceLibraryHooks;
class ZeRandom;
class ZeGlobalRandom;
class ZeBigInteger;
class ZeMultiPrecision;
class ZeRegistryKey;
class ZeDynamicLibrary;
class ZeSystem;
