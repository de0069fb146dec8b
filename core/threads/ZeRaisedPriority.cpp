// Raised priority scopes over the thread controls' nice values.
#include "core/threads/ZeRaisedPriority.h"

#include "core/threads/ZeThread.h"
#include "platform/ZeProcess.h"
#include "platform/ZeThreadControl.h"

namespace
{
// The high class lifts the process's own value by this many nice steps; its threads' levels are
// relative to it.
constexpr int32_t kHighClassSteps = 10;
} // namespace

ZeRaisedPriority::ZeRaisedPriority(int32_t index) noexcept
    : m_thread(ZeProcess::CurrentThreadId())
    , m_process(ZeThreadControl::ProcessThreadId())
{
    // Both values are read before either changes, so that putting them back in reverse order
    // restores them even when the calling thread is the main thread itself.
    m_hasThread = ZeThreadControl::GetNiceValue(m_thread, m_threadNice);
    m_hasProcess = ZeThreadControl::GetNiceValue(m_process, m_processNice);
    if (m_hasProcess)
        ZeThreadControl::SetNiceValue(m_process, m_processNice - kHighClassSteps);
    ZeThread::SetCurrentThreadPriority(index);
}

ZeRaisedPriority::~ZeRaisedPriority()
{
    // Lowering a priority is always allowed, so what the constructor raised comes back down.
    if (m_hasThread)
        ZeThreadControl::SetNiceValue(m_thread, m_threadNice);
    if (m_hasProcess)
        ZeThreadControl::SetNiceValue(m_process, m_processNice);
}
