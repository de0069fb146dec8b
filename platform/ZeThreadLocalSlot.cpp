// The per-thread pointer slot over a POSIX thread-specific data key.
#include "platform/ZeThreadLocalSlot.h"

#include <pthread.h>

static_assert(sizeof(pthread_key_t) <= sizeof(unsigned), "a key must fit the slot's field");

ZeThreadLocalSlot::ZeThreadLocalSlot() noexcept
{
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) == 0)
    {
        m_key = static_cast<unsigned>(key);
        m_valid = true;
    }
}

ZeThreadLocalSlot::~ZeThreadLocalSlot()
{
    if (m_valid)
        pthread_key_delete(static_cast<pthread_key_t>(m_key));
}

void* ZeThreadLocalSlot::Get() const noexcept
{
    return m_valid ? pthread_getspecific(static_cast<pthread_key_t>(m_key)) : nullptr;
}

bool ZeThreadLocalSlot::Set(void* value) noexcept
{
    return m_valid && pthread_setspecific(static_cast<pthread_key_t>(m_key), value) == 0;
}
