// Shared internals of the graph library's windows.
#include "graphs/ZeGraphWindows_Internal.h"

#include "dialogs/ZeDialogs_Internal.h"
#include "gui/ZeControl.h"

namespace ze::detail
{
ZeControl* WindowRootFor(const ZeControl* owner)
{
    ZeControl* w = owner ? owner->window : nullptr;
    if (w && w->parent && w->parent->flags.isRoot)
        return w->parent;
    return DialogRootFor(owner);
}
} // namespace ze::detail
