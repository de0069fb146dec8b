// A per-object thread-local pointer slot.
#include "core/threads/ZeThreadLocal.h"

#include "core/ZeException.h"

ZeThreadLocal::ZeThreadLocal()
{
    if (!m_slot.IsValid())
        throw ZeException("", "Could not create thread local storage.", ZeErrorCode::General);
}
