// The editor's two file questions: the file to export a style to and a picture file to load. Every
// caller goes through these functions, so the file selection window plugs in at one place.
#pragma once

#include "core/ZeForward.h"

class ZeBitmap;
class ZeControl;
class ZeFileTypeFilterList;

/// Asks for a file to save under the window name (its state is remembered as "File_" + name) with
/// the caption and the filters; a typed name without extension gets the first filter's extension.
/// True with the full path when the user confirmed, false (path untouched) when cancelled.
bool AskFileToSave(ZeControl* parent, const ZeString& name, const ZeString& caption,
                   const ZeFileTypeFilterList& filters, ZeString& path);

/// Asks for an existing file under the window name with the caption and the filters. True with the
/// full path when the user confirmed, false (path untouched) when cancelled.
bool AskFileToOpen(ZeControl* parent, const ZeString& name, const ZeString& caption,
                   const ZeFileTypeFilterList& filters, ZeString& path);

/// Asks for a picture file ("Load image", window "LoadImage") and loads it into the image. A file
/// that cannot be loaded is reported ("Error loading file \"{0}\".") and the image stays as it was.
/// True when an image was loaded.
bool SelectAndLoadImageInto(ZeControl* parent, ZeBitmap& image);

/// What the questions answer without asking (tests): a function that sets the path and answers
/// whether the user confirmed. Null: the questions are asked.
using ZeFileQuestion = bool (*)(ZeControl* parent, const ZeString& windowId, const ZeString& caption, ZeString& path);
ZeFileQuestion SetFileQuestion(ZeFileQuestion question) noexcept;
