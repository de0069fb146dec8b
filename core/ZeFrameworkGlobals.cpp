// The framework globals: set-up, tear-down, built-in texts and the process-wide object.
#include "core/ZeFrameworkGlobals.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/ZeTextCodec.h"

#include <new>
#include <string>

namespace
{
const ZeBuiltInText* s_builtInTexts = nullptr;
ZeResourceLibraryHooks s_resourceHooks;
ZeFontLibraryHooks s_fontHooks;

constexpr int32_t kTextDepthLimit = 64;

// Thread-pool priority indices given at set-up: above normal, highest, above normal.
constexpr int32_t kPoolPriorities[ZeFrameworkGlobals::kWorkerPoolCount] = {4, 5, 4};

// Runs one step of the destruction; a failure is logged and the next step still runs.
template <class F> void Guarded(const char* where, F&& step) noexcept
{
    try
    {
        step();
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException(where);
    }
}

// The process-wide object is built here, during static initialisation, so that it is destroyed
// after the statics that other files build later (the module registry among them).
[[maybe_unused]] ZeFrameworkGlobals& s_constructEarly = ZeFrameworkGlobals::Get();
} // namespace

ZeFrameworkGlobals::ZeFrameworkGlobals() = default;

ZeFrameworkGlobals::~ZeFrameworkGlobals()
{
    // Only the object's own members: the codec registry and the resource library are statics of
    // their own, which may already be gone at exit.
    Guarded("ZeFrameworkGlobals::~ZeFrameworkGlobals", [this] { TearDownMembers(); });
    // The node pools (every chunk freed), the pools and the locks go with the members, in reverse
    // order of declaration; none of their destructors throws.
}

ZeFrameworkGlobals& ZeFrameworkGlobals::Get() noexcept
{
    static ZeFrameworkGlobals globals;
    return globals;
}

void ZeFrameworkGlobals::SetUp()
{
    if (IsLive())
        return;
    // A linked-in resource blob and translation blob would be attached here; this program links
    // none.
    if (s_builtInTexts)
        for (const ZeBuiltInText* pair = s_builtInTexts; pair->key; ++pair)
            m_textMap.Insert(ZeString::Borrow(pair->key), ZeString::Borrow(pair->text ? pair->text : ""));
    for (int32_t i = 0; i < kWorkerPoolCount; ++i)
    {
        m_pools[i].SetPriorityIndex(kPoolPriorities[i]);
        m_pools[i].ApplyPriority();
    }
    ZeSetFrameworkLive(true);
}

void ZeFrameworkGlobals::TearDown()
{
    TearDownMembers();
    if (s_resourceHooks.clear)
        s_resourceHooks.clear();
    ZeTextCodec::ReleaseCodecs();
}

void ZeFrameworkGlobals::TearDownMembers() noexcept
{
    ZeSetFrameworkLive(false);
    for (ZeThreadPool& pool : m_pools)
        pool.Shutdown();
    m_textMap.Clear();
}

ZeThreadPool& ZeFrameworkGlobals::GetWorkerPool(int32_t index) noexcept
{
    ZE_ASSERT(index >= 0 && index < kWorkerPoolCount && "worker pool index outside 0..2");
    return m_pools[index];
}

ZeString ZeFrameworkGlobals::GetText(const ZeString& key) const
{
    return ExpandText(key, 0);
}

ZeString ZeFrameworkGlobals::ExpandText(const ZeString& key, int32_t depth) const
{
    const ZeString* text = m_textMap.Find(key);
    // Texts are fixed at build time, but one that refers to itself must not recurse without end.
    if (!text || depth >= kTextDepthLimit)
        return ZeString();
    std::u16string work = text->ToUTF16();
    size_t pos = 0;
    for (;;)
    {
        const size_t a = work.find(u"{{{", pos);
        if (a == std::u16string::npos)
            break;
        const size_t b = work.find(u"}}}", a + 3);
        if (b == std::u16string::npos)
            break;
        const ZeString referenced = ZeString::FromUTF16(std::u16string_view(work).substr(a + 3, b - a - 3));
        work.erase(a, b + 3 - a);
        work.insert(a, ExpandText(referenced, depth + 1).ToUTF16());
        pos = a;
    }
    return ZeString::FromUTF16(std::u16string_view(work));
}

void ZeFrameworkGlobals::SetBuiltInTexts(const ZeBuiltInText* table) noexcept
{
    s_builtInTexts = table;
}

void ZeFrameworkGlobals::SetResourceLibraryHooks(const ZeResourceLibraryHooks& hooks) noexcept
{
    s_resourceHooks = hooks;
}

const ZeResourceLibraryHooks& ZeFrameworkGlobals::GetResourceLibraryHooks() noexcept
{
    return s_resourceHooks;
}

void ZeFrameworkGlobals::SetFontLibraryHooks(const ZeFontLibraryHooks& hooks) noexcept
{
    s_fontHooks = hooks;
}

const ZeFontLibraryHooks& ZeFrameworkGlobals::GetFontLibraryHooks() noexcept
{
    return s_fontHooks;
}

ZeBlockPool24& ZeGetBlockPool24() noexcept
{
    return ZeFrameworkGlobals::Get().GetBlockPool();
}
