// Forward declarations of the stream, file and XML types.
#pragma once

#include "core/ZeForward.h"

// Names stream, file and XML types without defining them, so that headers which only use pointers
// or references to them need not include the full definitions. Code that creates or calls one
// does.
class ZeMemoryStream;
class ZeSizeStream;
class ZeBase64Stream;
class ZeHexStream;
class ZeFileStream;
class ZeVirtualFileProvider;
class ZeVirtualFileStream;
class ZeConsoleStream;
class ZeMappedFile;
class ZeMultiFileStream;
class ZeXMLAttribute;
class ZeXMLElement;
class ZeXMLEntities;
class ZeXMLHandler;
class ZeXMLParser;
class ZeXMLTreeBuilder;
class ZeXMLSubItemIterator;
class ZeXMLTreeIterator;
struct ZeStoreContext;
class ZeHashStream;
class ZeMD5Stream;
class ZeRIPEMD160Stream;
class ZeSHA1Context;
class ZeZLIBStream;
class ZeBZIP2Stream;
class ZeTextStream;
class ZeTextTokenizer;
