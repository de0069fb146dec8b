// The framework globals: set-up, tear-down, built-in texts and the process-wide object.
#include "core/module/ZeFrameworkGlobals.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/module/ZeGuiTeardownHooks.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "core/text/locale/ZeLanguageCodes.h"

#include <algorithm>
#include <new>
#include <string>

namespace ze::detail
{
extern const ZeBuiltInText kFrameworkTexts[];
}

namespace
{
/// The framework's own texts until a program installs a table of its own.
const ZeBuiltInText* s_builtInTexts = ze::detail::kFrameworkTexts;
ZeResourceLibraryHooks s_resourceHooks;
ZeFontLibraryHooks s_fontHooks;
ZeTranslationHooks s_translationHooks;
const void* s_translationBlock = nullptr;
int64_t s_translationSize = 0;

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
    const ZeGuiTeardownHooks& gui = ZeGetGuiTeardownHooks();
    if (gui.first)
        gui.first();
    if (gui.second)
        gui.second();
    if (s_resourceHooks.clear)
        s_resourceHooks.clear();
    ZeTextCodec::ReleaseCodecs();
}

void ZeFrameworkGlobals::TearDownMembers() noexcept
{
    // The workers go first, while the event lock still locks: a task that is still running may
    // post or subscribe up to its last instruction, and without the lock that would race with
    // this thread's own event traffic. Only this thread is left once they are stopped.
    for (ZeThreadPool& pool : m_pools)
        pool.Shutdown();
    ZeSetFrameworkLive(false);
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

namespace
{
ZeGuiTeardownHooks s_guiTeardownHooks;
} // namespace

void ZeSetGuiTeardownHooks(const ZeGuiTeardownHooks& hooks) noexcept
{
    s_guiTeardownHooks = hooks;
}

const ZeGuiTeardownHooks& ZeGetGuiTeardownHooks() noexcept
{
    return s_guiTeardownHooks;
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

// ---------------------------------------------------------------------------------------------
// Translations

void ZeFrameworkGlobals::LoadTranslation(int32_t language)
{
    m_currentLanguage = language;
    if (!s_translationHooks.fromCompiled)
        return;
    try
    {
        m_translation.store(std::shared_ptr<ZeTextTranslator>(
            s_translationHooks.fromCompiled(language, s_translationBlock, s_translationBlock ? s_translationSize : 0)));
    }
    catch (...)
    {
        // A damaged built-in block leaves the texts as they were.
    }
}

void ZeFrameworkGlobals::LoadTranslationFromXML(ZeXMLElement& tree, int32_t language)
{
    m_currentLanguage = language;
    if (s_translationHooks.fromXML)
        m_translation.store(std::shared_ptr<ZeTextTranslator>(s_translationHooks.fromXML(tree, language)));
}

void ZeFrameworkGlobals::GetLanguages(ZeArray<int32_t>& list)
{
    list.Add(ZeLanguageCodes::kEnglish);
    if (s_translationBlock && s_translationSize > 0 && s_translationHooks.languagesOfCompiled)
    {
        try
        {
            s_translationHooks.languagesOfCompiled(s_translationBlock, s_translationSize, list);
        }
        catch (...)
        {
            // A damaged block lists no language of its own.
        }
    }
    auto name = [](int32_t index)
    {
        const char* text = ZeLanguageCodes::GetName(index);
        return ZeString::Borrow(text ? text : "");
    };
    std::stable_sort(list.begin(), list.end(),
                     [&](int32_t a, int32_t b) { return name(a).CompareNoCase(0, name(b), 0, 2147483647) < 0; });
}

void ZeFrameworkGlobals::GetLanguagesFromXML(ZeXMLElement& tree, ZeArray<int32_t>& list)
{
    list.Add(ZeLanguageCodes::kEnglish);
    if (s_translationHooks.languagesOfXML)
        s_translationHooks.languagesOfXML(tree, list);
}

ZeString ZeFrameworkGlobals::Translate(const ZeString& original, const ZeString& info) const
{
    const std::shared_ptr<ZeTextTranslator> table = m_translation.load();
    return table ? table->Translate(original, info) : original;
}

void ZeFrameworkGlobals::SetBuiltInTranslation(const void* block, int64_t size) noexcept
{
    s_translationBlock = block;
    s_translationSize = block ? std::max<int64_t>(size, 0) : 0;
}

void ZeFrameworkGlobals::SetTranslationHooks(const ZeTranslationHooks& hooks) noexcept
{
    s_translationHooks = hooks;
}

const ZeTranslationHooks& ZeFrameworkGlobals::GetTranslationHooks() noexcept
{
    return s_translationHooks;
}
