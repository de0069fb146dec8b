// Helpers shared by the source files of ZeFile's file services and ZeFileFinder.
#pragma once

#include "core/ZeDateTime.h"
#include "core/text/ZeString.h"

struct ZeFileStamp;

namespace ze::detail
{
/// The message, then a blank and the system's text for error when error is not 0.
ZeString WithSystemError(const ZeString& message, int error);

/// Throws ZeException (empty context, code 0) with WithSystemError(message, error).
[[noreturn]] void ThrowFileError(const ZeString& message, int error);

/// Throws ZeException (code 0): message, then " The path is empty.".
[[noreturn]] void ThrowEmptyPath(const ZeString& message);

/// A stored time as a UTC date and time with microseconds 0.
ZeDateTime DateTimeFromStamp(const ZeFileStamp& stamp) noexcept;

/// The date and time (taken as UTC, whole seconds) as a stored time; false for a value the system's
/// file times cannot hold (before 1601, a bad field).
bool StampFromDateTime(const ZeDateTime& value, ZeFileStamp& stamp) noexcept;

/// True when path itself is a symbolic link (to a folder or not); false when it is missing.
bool IsLink(const ZeString& path);

/// The folder to list for a path in the uniform form: a path whose uniform form is empty but which
/// was not itself empty names the root, "/".
ZeString ListingFolder(const ZeString& given, const ZeString& uniform);
} // namespace ze::detail
