// The effect pipeline: creation by name, marks, duplication, the effect list format and the block
// processing in list order.
#include "hosting/ZeEffectPipeline.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeAcceptor.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "hosting/ZeHosting_Internal.h"

#include <algorithm>
#include <cstring>

namespace
{
using ze::detail::Key;

/// Samples per channel of the scratch; longer blocks go through in pieces.
constexpr int32_t kScratchLength = 4096;
// Caps the channel count in both PrepareScratch and Process, and sizes the stack pointer arrays of
// Process, so all three must change together.
constexpr int32_t kMaxChannels = 32;

/// The host's change lock for the scope (none without a host): the plug-in lock, then the process
/// lock, so that a block meeting a change of the list skips at its try of the plug-in lock.
struct ListLock
{
    // The mode is kept because Unlock must get the same one that Lock got: 1 for exclusive, 0 for
    // shared.
    ListLock(ZeAudioPlugin* host, bool exclusive)
        : m_lock(host != nullptr ? &host->GetChangeLock() : nullptr)
        , m_mode(exclusive ? 1 : 0)
    {
        // A throw here leaves the object unconstructed, so the destructor does not run and a lock
        // that was not acquired is not released.
        if (m_lock != nullptr && !m_lock->Lock(true, m_mode, false))
            throw ZeException(ZeString("ZeEffectPipeline"), ZeString("Could not acquire lock."));
    }
    ~ListLock()
    {
        if (m_lock != nullptr)
            m_lock->Unlock(m_mode);
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    ZeLock* m_lock;
    int32_t m_mode;
};
} // namespace

std::vector<ZeString> ZeEffectPipeline::s_effectRenames;
ZeString ZeEffectPipeline::s_effectsFolder;
const ZeFileTypeFilterList* ZeEffectPipeline::s_effectsFileTypes = nullptr;

// The function-local static is built at the first call, so code that runs during static
// initialisation can already register effects.
ZePluginFactoryRegistry& ZeEffectPipeline::GetEffectRegistry()
{
    static ZePluginFactoryRegistry registry;
    return registry;
}

ZeEffectPipeline::ZeEffectPipeline(ZeAudioPlugin* host)
    : m_host(host)
{
}

// Takes no host lock, so no block may still be running through this pipeline.
ZeEffectPipeline::~ZeEffectPipeline()
{
    DeleteAll();
}

// Clears the parameters of every effect before the first one is destroyed. It takes no lock
// itself; that is left to the callers.
void ZeEffectPipeline::DeleteAll() noexcept
{
    for (Effect& effect : m_effects)
        effect.plugin->ClearParameters();
    m_effects.clear();
}

// Shared by MakeEffect and SetupEffects, so a new effect and one already in the list get the same
// configuration. A MinChannels of 0 leaves the effect's own minimum alone.
void ZeEffectPipeline::SetUpEffect(ZeAudioPlugin& effect)
{
    if (MinChannels > 0)
        effect.SetMinimalChannels(MinChannels);
    if (m_host != nullptr)
        m_host->CopyProcessingConfiguration(effect, true);
    effect.SetSleepAsSubPlugin(true);
}

// The effect is attached to the host before SetUpEffect copies the host's configuration into it.
// The caller owns the result until it is put into the list.
std::unique_ptr<ZeAudioPlugin> ZeEffectPipeline::MakeEffect(const ZeString& name)
{
    ZePluginCreationContext context;
    context.host = m_host != nullptr ? m_host->GetHostInterface() : nullptr;
    context.name = name;
    std::unique_ptr<ZeAudioPlugin> effect = GetEffectRegistry().CreatePlugin(name, context);
    if (m_host != nullptr)
        ZeAudioPlugin::InitializeSubPlugin(*m_host, *effect, true);
    effect->SetSleepAsSubPlugin(true);
    SetUpEffect(*effect);
    // An effect of a pipeline takes its notes and its audio from the host: its editor's top bar has
    // no MIDI button and processes no audio files.
    effect->GetEditorOptions().showMIDIButton = false;
    effect->GetEditorOptions().showBatchProcessing = false;
    return effect;
}

ZeAudioPlugin* ZeEffectPipeline::CreateEffect(const ZeString& name, int32_t position)
{
    try
    {
        // Made before this method takes the exclusive lock, which then covers only the insertion
        // and the scratch.
        std::unique_ptr<ZeAudioPlugin> effect = MakeEffect(name);
        // Moving the unique_ptr into the record, or records within the vector, does not move the
        // plug-in itself, so this pointer stays good until the effect is deleted.
        ZeAudioPlugin* made = effect.get();
        ListLock lock(m_host, true);
        // Clamped under the lock, where the count cannot change: with three effects, position 10
        // becomes 3 (append) and -1 becomes 0.
        position = std::clamp(position, 0, GetEffectCount());
        Effect record;
        record.plugin = std::move(effect);
        record.name = name;
        m_effects.insert(m_effects.begin() + position, std::move(record));
        PrepareScratch();
        return made;
    }
    catch (const ZeException&)
    {
        // A ZeException from making the effect or from the lock ends here as a null result;
        // StoreList relies on this to go on with the next stored effect.
        ZeLogSystemException("Create effect");
        return nullptr;
    }
}

void ZeEffectPipeline::DeleteEffectsNamed(const ZeString& name)
{
    ListLock lock(m_host, true);
    for (size_t i = 0; i < m_effects.size();)
    {
        if (m_effects[i].name.CompareNoCase(0, name, 0, 2147483647) == 0)
        {
            m_effects[i].plugin->ClearParameters();
            // The next record slides into place i, so i advances only when nothing was erased;
            // otherwise the second of two neighbours with the same name would be missed.
            m_effects.erase(m_effects.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            ++i;
        }
    }
}

// The row is not checked and must lie within the list, as for IsMarked.
void ZeEffectPipeline::SetMarked(int32_t row, bool on)
{
    m_effects[static_cast<size_t>(row)].marked = on;
}

void ZeEffectPipeline::SetAllMarked(bool on)
{
    for (Effect& effect : m_effects)
        effect.marked = on;
}

bool ZeEffectPipeline::IsMarked(int32_t row) const
{
    return m_effects[static_cast<size_t>(row)].marked;
}

bool ZeEffectPipeline::HasMarked() const noexcept
{
    return std::any_of(m_effects.begin(), m_effects.end(), [](const Effect& effect) { return effect.marked; });
}

void ZeEffectPipeline::MoveEffect(int32_t from, int32_t to)
{
    const int32_t last = GetEffectCount() - 1;
    // Besides skipping a pointless move, this keeps the clamps below valid, since an empty list
    // would give them an upper bound of -1.
    if (last < 1)
        return;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, 0, last);
    if (from == to)
        return;
    ListLock lock(m_host, true);
    auto first = m_effects.begin();
    // Only the records between the two positions shift. With A B C D, moving 0 to 2 gives B C A D,
    // and moving 3 to 1 gives A D B C.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

void ZeEffectPipeline::DeleteEffect(int32_t index)
{
    if (index < 0 || index >= GetEffectCount())
        return;
    ListLock lock(m_host, true);
    m_effects[static_cast<size_t>(index)].plugin->ClearParameters();
    m_effects.erase(m_effects.begin() + index);
}

// With no mark set this empties the whole list; HasMarked tells beforehand.
void ZeEffectPipeline::RemoveUnmarked()
{
    ListLock lock(m_host, true);
    for (size_t i = 0; i < m_effects.size();)
    {
        if (!m_effects[i].marked)
        {
            m_effects[i].plugin->ClearParameters();
            m_effects.erase(m_effects.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            ++i;
        }
    }
}

void ZeEffectPipeline::Clear()
{
    ListLock lock(m_host, true);
    DeleteAll();
}

void ZeEffectPipeline::Duplicate(ZeEffectPipeline& source)
{
    try
    {
        ListLock lock(source.m_host, true);
        // The old effects go first, so an exception further down leaves only the copies finished
        // by then.
        DeleteAll();
        for (Effect& from : source.m_effects)
        {
            ZePluginCreationContext context;
            context.host = source.m_host != nullptr ? source.m_host->GetHostInterface() : nullptr;
            context.name = from.name;
            Effect copy;
            copy.plugin = GetEffectRegistry().CreatePlugin(from.name, context);
            // The copy gets one input bus and keeps its own number of output buses.
            copy.plugin->SetBusCounts(1, copy.plugin->GetOutputBusCount());
            if (source.m_host != nullptr)
                ZeAudioPlugin::InitializeSubPlugin(*source.m_host, *copy.plugin, true);
            copy.plugin->GetEditorOptions().showMIDIButton = false;
            copy.plugin->GetEditorOptions().showBatchProcessing = false;
            // The settings travel through a temporary XML element: the source effect saves into it
            // and the copy loads from it.
            ZeXMLElement state(ZeString("root"));
            ZeStoreContext save{ZeStoreContext::kSaving, &state};
            from.plugin->Store(save);
            ZeStoreContext load{0, &state};
            copy.plugin->Store(load);
            copy.plugin->SetSleepAsSubPlugin(true);
            copy.name = from.name;
            copy.marked = from.marked;
            // Refers to the plug-in on the heap, so it stays valid after the record is moved into
            // the list.
            ZeAudioPlugin& made = *copy.plugin;
            m_effects.push_back(std::move(copy));
            if (MinChannels > 0)
                made.SetMinimalChannels(MinChannels);
            if (source.m_host != nullptr)
                source.m_host->CopyProcessingConfiguration(made, true);
        }
        PrepareScratch();
    }
    catch (const ZeException&)
    {
        ZeLogSystemException("Duplicate effect pipeline");
    }
}

// When loading, the effects argument is not read and the stored effects are appended through
// CreateEffect; AddRandomEffects therefore passes an empty list.
void ZeEffectPipeline::StoreList(ZeStoreContext& context, const std::vector<Effect*>& effects)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        for (Effect* effect : effects)
        {
            ZeXMLElement* item = element.AddSubItem(ZeString("effect"));
            item->SetAttribute(Key<"pluginname">(), ZeVariant(effect->plugin->GetName()));
            ZeStoreContext sub{ZeStoreContext::kSaving, item->AddSubItem(ZeString("parameters"))};
            effect->plugin->StoreSettingsFull(sub);
        }
        return;
    }
    ZeArray<ZeXMLElement*> items;
    element.GetSubItems(ZeString("effect"), items);
    for (ZeXMLElement* item : items)
    {
        ZeXMLAttribute* pluginName = item->FindAttribute(Key<"pluginname">());
        if (pluginName == nullptr)
            continue;
        ZeString name = pluginName->GetValue().ToString();
        // The bound i + 1 ignores a last name without a partner. The search stops at the first
        // match, so renames do not chain: with pairs A, B and B, C, a stored A loads as B.
        for (size_t i = 0; i + 1 < s_effectRenames.size(); i += 2)
            if (s_effectRenames[i].CompareNoCase(0, name, 0, 2147483647) == 0)
            {
                name = s_effectRenames[i + 1];
                break;
            }
        ZeAudioPlugin* effect = CreateEffect(name, GetEffectCount());
        if (effect == nullptr)
            continue;
        // An item without parameters gets an empty element, so the load below still has one to
        // read.
        ZeStoreContext sub{0, item->FindOrAddSubItem(ZeString("parameters"))};
        effect->StoreSettingsFull(sub);
        // Saving above does not write this attribute; when it is present and 0, the effect loads
        // bypassed.
        if (ZeXMLAttribute* enabled = item->FindAttribute(Key<"enabled">()))
            if (enabled->GetValue().ToInt() == 0)
                effect->GetBypassParameter().SetOn(true);
    }
}

void ZeEffectPipeline::Store(ZeStoreContext& context, bool clearBeforeLoad)
{
    ListLock lock(m_host, false);
    if (!context.IsSaving() && clearBeforeLoad)
        DeleteAll();
    // Gathered after the clearing, so no pointer refers to a deleted record. Loading may
    // reallocate the list and invalidate these pointers, but StoreList uses them only for saving.
    std::vector<Effect*> all;
    for (Effect& effect : m_effects)
        all.push_back(&effect);
    StoreList(context, all);
    SetupEffects();
    if (!context.IsSaving())
        OnEffectsChanged();
}

// The record is found by the address of its plug-in; when saving an effect that is not in this
// list, nothing is written.
void ZeEffectPipeline::StoreEffect(ZeStoreContext& context, ZeAudioPlugin& effect)
{
    ListLock lock(m_host, false);
    std::vector<Effect*> one;
    for (Effect& record : m_effects)
        if (record.plugin.get() == &effect)
            one.push_back(&record);
    StoreList(context, one);
    SetupEffects();
}

void ZeEffectPipeline::SetupEffects()
{
    ListLock lock(m_host, false);
    for (Effect& effect : m_effects)
        SetUpEffect(*effect.plugin);
    PrepareScratch();
}

void ZeEffectPipeline::PrepareScratch()
{
    // For two active channels and a MinChannels of 0 this gives 2 × 4096 = 8192 samples. Process
    // repeats the same formula and must stay in step with it.
    const int32_t channels =
        std::min(kMaxChannels, std::max(MinChannels, m_host != nullptr ? m_host->GetActiveChannelCount() : 2));
    m_scratchLength = kScratchLength;
    ze::detail::EnsureScratch(m_scratch, channels * kScratchLength);
}

bool ZeEffectPipeline::Process(float** channels, int32_t length, bool reportTail)
{
    // An empty chain leaves the channels untouched and counts as finished.
    if (m_effects.empty())
        return true;
    const int32_t n =
        std::min(kMaxChannels, std::max(MinChannels, m_host != nullptr ? m_host->GetActiveChannelCount() : 2));
    const int32_t m = std::min(kMaxChannels, std::max(MinChannels, m_host != nullptr ? m_host->GetStride() : 2));
    if (length > m_scratchLength || m_scratch.Count() < n * m_scratchLength)
    {
        // Without enough prepared scratch the block passes unprocessed and is reported as
        // unfinished, since the audio thread must not allocate.
        if (m_scratchLength <= 0 || m_scratch.Count() < n * m_scratchLength)
            return false;
        bool finished = true;
        // A block of 10000 samples runs as 4096, 4096 and 1808. Process stands before the && so
        // that every piece runs even after one has reported false.
        ze::detail::ProcessInPieces(channels, n, channels, n, length, m_scratchLength,
                                    [&](float** piece, float**, int32_t pieceLength)
                                    { finished = Process(piece, pieceLength, reportTail) && finished; });
        return finished;
    }
    float* a[2 * kMaxChannels] = {};
    float* b[2 * kMaxChannels] = {};
    for (int32_t k = 0; k < n; ++k)
    {
        // Each channel pointer is entered twice, the second time from the stride m on: two
        // channels at stride 2 give c0 c1 c0 c1. As n and m are at most 32, the highest index is
        // 63.
        a[k] = a[m + k] = channels[k];
        b[k] = b[m + k] = m_scratch.Items() + static_cast<size_t>(k) * m_scratchLength;
    }
    float** in = a;
    float** out = b;
    int32_t finished = 0;
    int32_t processed = 0;
    for (Effect& effect : m_effects)
    {
        ZeAudioPlugin& plugin = *effect.plugin;
        if (plugin.IsBypassed())
        {
            ++finished;
            continue;
        }
        plugin.ProcessBlock(in, out, length, m_host != nullptr ? m_host->GetTimeInfo() : plugin.GetTimeInfo());
        // Must come before the swap, while in and out are still this effect's own input and
        // output. Without reportTail only bypassed effects count as finished.
        if (reportTail && plugin.HasTailEnded(in, out, length))
            ++finished;
        std::swap(in, out);
        ++processed;
    }
    // After the last swap, in points to the newest result. An odd number of processed effects
    // leaves it in the scratch, so it is copied back; an even number has already ended in the
    // channels.
    if (processed % 2 == 1)
        for (int32_t k = 0; k < n; ++k)
            std::memcpy(channels[k], in[k], sizeof(float) * static_cast<size_t>(length));
    return finished >= GetEffectCount();
}

void ZeEffectPipeline::AddRandomEffects()
{
    if (s_effectsFolder.IsEmpty())
        return;
    ZeArray<ZeString> files;
    ze::detail::ZeFileTypeAcceptor acceptor(s_effectsFileTypes);
    ZeFile::GetFileList(false, true, s_effectsFolder, s_effectsFolder, true, files, &acceptor, nullptr);
    if (files.IsEmpty())
        return;
    const uint64_t state = ZeRandom::Step(ZeRandom::GetState());
    ZeRandom::SetState(state);
    // The remainder picks the file: a shifted state of 17 with 5 files gives index 2.
    const int32_t chosen = static_cast<int32_t>((state >> 16) % static_cast<uint64_t>(files.Count()));
    ZeXMLElement element{ZeString("effects")};
    element.LoadFromFile(ZeFile::CombinePath(s_effectsFolder, files[chosen]));
    // Marks where the loaded effects begin: with three effects before and two loaded, only 3 and 4
    // are varied below.
    const int32_t first = GetEffectCount();
    {
        ListLock lock(m_host, false);
        ZeStoreContext load{0, &element};
        std::vector<Effect*> none;
        StoreList(load, none);
        SetupEffects();
        OnEffectsChanged();
    }
    // A small variation around the loaded settings, by each effect's own randomisation.
    for (int32_t i = first; i < GetEffectCount(); ++i)
        GetEffect(i).GenerateRandomSettings(0.1);
}

// Reaches bypassed effects too. It takes no lock, so the list must not change meanwhile.
void ZeEffectPipeline::ResetNotes()
{
    for (Effect& effect : m_effects)
        effect.plugin->ResetNotes();
}
