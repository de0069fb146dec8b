// ZeOleFileDrag: hands the file drag to the window system, which knows the desktop's protocol.
#include "gui/ZeOleFileDrag.h"

#include "core/files/ZeFile.h"
#include "core/text/ZeString.h"
#include "gui/windowing/ZeWindowSystem.h"

bool ZeOleFileDrag::Run(const ZeString& path)
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system || path.IsEmpty())
        return false;
    // The receiving program reads a URI, which names a file only by its absolute path.
    return system->DragFileOut(ZeFile::GetFullPath(path));
}
