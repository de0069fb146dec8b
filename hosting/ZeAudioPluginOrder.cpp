// The order and selector plug-ins: the permutation code, serial processing in the chosen order,
// and the processing of the selected module alone.
#include "hosting/ZeAudioPluginOrder.h"

#include "core/ZeException.h"
#include "hosting/ZeHosting_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/// Samples per channel of the order plug-in's scratch; longer blocks are processed in pieces.
constexpr int32_t kScratchLength = 4096;
/// Pointer slots of a block's lists on the stack (two buses of up to 32 channels).
constexpr int32_t kMaxPointers = 64;

// A missing source becomes silence and a missing target is skipped. Identical pointers are left
// alone, since memcpy does not allow overlapping buffers.
void CopyChannelsOf(float* const* from, float* const* to, int32_t channels, int32_t n) noexcept
{
    for (int32_t c = 0; c < channels; ++c)
    {
        if (to[c] == nullptr)
            continue;
        if (from == nullptr || from[c] == nullptr)
            std::memset(to[c], 0, sizeof(float) * static_cast<size_t>(n));
        else if (from[c] != to[c])
            std::memcpy(to[c], from[c], sizeof(float) * static_cast<size_t>(n));
    }
}

// Holds the lock for the length of a scope. A null lock means no locking, which
// ApplyParameterChanges uses when its thread already holds the change lock.
struct PermutationLock
{
    explicit PermutationLock(ZeLock* lock)
        : m_lock(lock)
    {
        // When the constructor throws, the destructor does not run, so a lock that was not
        // obtained is not released.
        if (m_lock != nullptr && !m_lock->Lock(true, 1, false))
            throw ZeException(ZeString("ZePermutationCode"), ZeString("Could not acquire lock."));
    }
    ~PermutationLock()
    {
        if (m_lock != nullptr)
            m_lock->Unlock(1);
    }
    // A copy would release the same lock a second time.
    PermutationLock(const PermutationLock&) = delete;
    PermutationLock& operator=(const PermutationLock&) = delete;
    ZeLock* m_lock;
};

// The permutation code the order parameter holds.
int32_t OrderCode(const ZeDoubleParameter& order) noexcept
{
    // Clamped before rounding, so the result fits the integer.
    return static_cast<int32_t>(std::lrint(std::clamp(order.GetValue(), 0.0, 479001599.0)));
}
} // namespace

// [SECTION] the permutation code --------------------------------------------------------------------------------

void ZePermutationCode::DecodeUnlocked() noexcept
{
    // Without this, a count of 0 would write to positions[-1] at the end.
    if (count <= 0)
        return;
    // The items not yet placed, in ascending order; each digit of the code is an index into this
    // list.
    int32_t left[kCapacity];
    for (int32_t i = 0; i < count; ++i)
        left[i] = i;
    int64_t rest = code < 0 ? 0 : code;
    int32_t remaining = count;
    // The code is a number whose base shrinks with each digit: count, count - 1, and so on. For 3
    // items and code 4, 4 % 3 = 1 picks item 1 and leaves 1; then 1 % 2 = 1 picks item 2 from {0,
    // 2}, and item 0 remains: 1, 2, 0. What is left of a larger code is dropped, so code 10 gives
    // the same order.
    for (int32_t k = 0; k < count - 1; ++k)
    {
        const int32_t digit = static_cast<int32_t>(rest % remaining);
        rest /= remaining;
        positions[k] = left[digit];
        // Closes the gap so that the list stays ascending; EncodeUnlocked does the same, or the
        // digits would not match.
        for (int32_t j = digit; j < remaining - 1; ++j)
            left[j] = left[j + 1];
        --remaining;
    }
    positions[count - 1] = left[0];
}

// The inverse of DecodeUnlocked: finds the index of each position's item among those not yet
// placed, then joins these digits into one number. Count items give codes from 0 to count! - 1.
void ZePermutationCode::EncodeUnlocked() noexcept
{
    int32_t left[kCapacity];
    for (int32_t i = 0; i < count; ++i)
        left[i] = i;
    int32_t digits[kCapacity] = {};
    int32_t remaining = count;
    for (int32_t k = 0; k < count; ++k)
    {
        int32_t digit = 0;
        while (digit < remaining && left[digit] != positions[k])
            ++digit;
        // An item that is out of range or repeated counts as digit 0, so the code still stands for
        // a valid order.
        if (digit >= remaining)
            digit = 0;
        digits[k] = digit;
        for (int32_t j = digit; j < remaining - 1; ++j)
            left[j] = left[j + 1];
        --remaining;
    }
    int64_t value = 0;
    // Joined from the back; the last digit is 0 by construction and is left out. The order 1, 2, 0
    // has the digits 1, 1, 0: first 1 + 2 * 0 = 1, then 1 + 3 * 1 = 4. With a count of 0 or 1 the
    // loop does not run and the code is 0.
    for (int32_t k = count - 2; k >= 0; --k)
        value = digits[k] + static_cast<int64_t>(count - k) * value;
    code = static_cast<int32_t>(value);
}

void ZePermutationCode::Decode()
{
    PermutationLock guard(lock);
    DecodeUnlocked();
}

void ZePermutationCode::Encode()
{
    PermutationLock guard(lock);
    EncodeUnlocked();
}

// The new item takes the next free number and the last position, and the existing order stays. The
// code must still be computed anew, because the bases depend on the count: 1, 2, 0 is code 4,
// while 1, 2, 0, 3 is code 5.
void ZePermutationCode::Append()
{
    PermutationLock guard(lock);
    if (count >= kCapacity)
        return;
    positions[count] = count;
    ++count;
    EncodeUnlocked();
}

void ZePermutationCode::Reset(int32_t n)
{
    PermutationLock guard(lock);
    count = std::clamp(n, 0, kCapacity);
    code = 0;
    // Fills the positions beyond the count too, so that no entry is left with an old value.
    for (int32_t i = 0; i < kCapacity; ++i)
        positions[i] = i;
    DecodeUnlocked();
}

// Takes a position in the order and removes the item found there, which is in general a different
// number.
void ZePermutationCode::RemovePosition(int32_t p)
{
    PermutationLock guard(lock);
    if (p < 0 || p >= count)
        return;
    const int32_t item = positions[p];
    for (int32_t k = p; k < count - 1; ++k)
        positions[k] = positions[k + 1];
    --count;
    // The items above the removed one move down by one, so the numbers stay 0 to count - 1 and
    // match the shortened module list. Removing position 1 from 2, 0, 1 leaves 2, 1, which becomes
    // 1, 0.
    for (int32_t k = 0; k < count; ++k)
        if (positions[k] > item)
            --positions[k];
    EncodeUnlocked();
}

// Takes one item out and shifts those between the two places by one. Moving 0 to 2 turns 0, 1, 2,
// 3 into 1, 2, 0, 3. Equal places change nothing, and places out of range are ignored.
void ZePermutationCode::Move(int32_t from, int32_t to)
{
    PermutationLock guard(lock);
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    const int32_t item = positions[from];
    if (from < to)
        for (int32_t k = from; k < to; ++k)
            positions[k] = positions[k + 1];
    else
        for (int32_t k = from; k > to; --k)
            positions[k] = positions[k - 1];
    positions[to] = item;
    EncodeUnlocked();
}

void ZePermutationCode::Store(ZeStoreContext& context, const ZeHashedString& key)
{
    if (context.IsSaving())
    {
        // Code 0 is the plain list order and is not written; on load a missing attribute gives 0
        // again.
        if (code != 0)
            context.element->SetAttribute(key, ZeVariant(code));
        return;
    }
    ZeXMLAttribute* attribute = context.element->FindAttribute(key);
    code = attribute != nullptr ? attribute->GetValue().ToInt() : 0;
    // Decoding needs the count, which is not stored here, so the caller has to set it with Reset
    // before a load.
    Decode();
}

// [SECTION] the order plug-in -----------------------------------------------------------------------------------

ZeAudioPluginOrder::ZeAudioPluginOrder()
{
    SetBusCounts(2, 1);
    m_order.SetupRange(this, ZeString("Order"), ZeString(), ZeString(), 0.0, 479001599.0, 0.0);
    m_order.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnOrderParameterChanged(); });
}

ZeAudioPluginOrder::~ZeAudioPluginOrder()
{
    // Modules and parameters are released while the members of this class still exist, which is no
    // longer so in the base destructor.
    ClearModules();
    ClearParameters();
}

ZeAudioPluginOrder::Module* ZeAudioPluginOrder::AddModuleLast(const ZeProcessorType& type)
{
    // Tested up front, because Append ignores a full permutation without telling the caller.
    if (GetModuleCount() >= ZePermutationCode::kCapacity)
        throw ZeException(ZeString("ZeAudioPluginOrder::AddModule"),
                          ZeString("Sorry, but you cannot add any more items."));
    {
        // The order grows before the module exists. ProcessBasicPlugin takes the smaller of the
        // two counts and skips an index without a module, so a block between the two steps stays
        // in range. The locks are released before AddModule runs.
        const ChangeLocks locks(*this);
        m_permutation.Append();
        m_order.SetValue(m_permutation.code);
    }
    return AddModule(type, true);
}

// Keeps the permutation and the parameter in step with the module list; the position is a place in
// the order, not a module index.
void ZeAudioPluginOrder::OnPositionRemoved(int32_t position)
{
    m_permutation.RemovePosition(position);
    m_order.SetValue(m_permutation.code);
}

void ZeAudioPluginOrder::MoveRow(int32_t from, int32_t to)
{
    m_permutation.Move(from, to);
    m_order.SetValue(m_permutation.code);
    // Notified last, when parameter and permutation already agree; the handler then decodes the
    // same code to the same order.
    m_order.NotifyChange(true, false, true);
}

void ZeAudioPluginOrder::SetOrderCode(int32_t code)
{
    m_order.SetValue(code);
    {
        // The inner block releases the locks before the notification below, whose handler takes
        // them itself.
        const ChangeLocks locks(*this);
        m_permutation.code = code;
        m_permutation.Decode();
    }
    m_order.NotifyChange(true, false, true);
}

// Brings a change made through the parameter, by a user or a host, into the positions that the
// chain reads.
void ZeAudioPluginOrder::OnOrderParameterChanged()
{
    const int32_t code = OrderCode(m_order);
    {
        const ChangeLocks locks(*this);
        m_permutation.code = code;
        m_permutation.Decode();
    }
}

void ZeAudioPluginOrder::ApplyParameterChanges()
{
    // The audio thread holds both set-up locks here, so the positions change between blocks only.
    const int32_t code = OrderCode(m_order);
    // Decodes just when the parameter has moved since the last block.
    if (code != m_permutation.code)
    {
        m_permutation.code = code;
        // Decode would try to take the change lock that this thread already holds, so the lock is
        // set aside for the call and put back afterwards. With a null lock the guard cannot throw,
        // so the pointer is sure to be restored.
        ZeLock* lock = m_permutation.lock;
        m_permutation.lock = nullptr;
        m_permutation.Decode();
        m_permutation.lock = lock;
    }
}

// The selection is a place in the order, so it goes through the permutation to reach the module.
ZeAudioPluginOrder::Module* ZeAudioPluginOrder::GetSelectedModule()
{
    if (m_selected < 0 || m_selected >= GetModuleCount())
        return nullptr;
    return &GetModule(m_permutation.positions[m_selected]);
}

void ZeAudioPluginOrder::Store(ZeStoreContext& context)
{
    ZeAudioPluginListBase::Store(context);
    if (context.IsSaving())
    {
        // A save only reads: the blocks bring the permutation to the order parameter meanwhile
        // (ApplyParameterChanges), and every change keeps the parameter equal to the code, so the
        // parameter's code is the one written.
        ZePermutationCode saved;
        saved.code = OrderCode(m_order);
        saved.Store(context, ze::detail::Key<"Order">());
        return;
    }
    // Comes after the list base's part, because the code is decoded for the module count of that
    // moment.
    m_permutation.Reset(GetModuleCount());
    m_permutation.Store(context, ze::detail::Key<"Order">());
    m_order.SetValue(m_permutation.code);
}

void ZeAudioPluginOrder::Setup_Locked()
{
    // From here on the permutation's own methods take the change lock of this plug-in.
    m_permutation.lock = &GetChangeLock();
    ZeAudioPluginListBase::Setup_Locked();
    // One bus is enough, since side-chain channels point straight at the inputs. A stride of 2
    // gives 8192 floats.
    const int32_t slots = std::max(1, GetStride());
    ze::detail::EnsureScratch(m_scratch, slots * kScratchLength);
}

int32_t ZeAudioPluginOrder::GetProcessingLatency()
{
    int32_t latency = 0;
    for (int32_t i = 0; i < GetModuleCount(); ++i)
        if (GetModule(i).Enabled.IsOn())
            latency += GetModule(i).GetPlugin().GetLatency();
    return latency;
}

// Prepares the two buffer sets of the chain: a lies on the outputs, b in the scratch. Side-chain
// slots start at the stride and are the same in both. With a single module b is not needed and its
// main channels stay null.
void ZeAudioPluginOrder::PrepareChainPointers(float** a, float** b, float** inputs, float** outputs, int32_t c,
                                              int32_t s, int32_t count, float* scratch,
                                              size_t scratchStride) const noexcept
{
    const bool sideChain = inputs != nullptr && GetInputBusCount() > 1;
    for (int32_t i = 0; i < c; ++i)
    {
        a[i] = outputs[i];
        if (sideChain)
            a[s + i] = b[s + i] = inputs[s + i];
        if (count >= 2)
            b[i] = scratch + static_cast<size_t>(i) * scratchStride;
    }
}

bool ZeAudioPluginOrder::IsSubPluginRunning(const ZeAudioPlugin& child) noexcept
{
    // In the voiced mode the modules play through the voices, which this chain does not decide.
    const int32_t index = FindSubPlugin(&child);
    if (index < 0 || IsInactiveInstance())
        return true;
    Module& module = GetModule(index);
    return module.Fade.Runs(module.Enabled.IsOn());
}

// Runs the modules in the order of the permutation. The first one reads the caller's inputs
// directly; after that the outputs and the scratch take turns, so the main inputs need no copy
// beforehand.
void ZeAudioPluginOrder::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    const int32_t c = GetActiveChannelCount();
    const int32_t s = GetStride();
    const int32_t count = std::min(GetModuleCount(), m_permutation.count);
    // An empty chain, or more channels than the lists hold, passes the input through.
    if (count == 0 || 2 * s > kMaxPointers)
    {
        CopyChannelsOf(inputs, outputs, c, n);
        return;
    }
    // A single module writes straight to the outputs and needs no scratch, so it takes a block of
    // any length.
    if (n > kScratchLength && count >= 2)
    {
        // Pieces no longer than the scratch, each through the whole chain.
        ze::detail::ProcessInPieces(inputs, 2 * s, outputs, s, n, kScratchLength,
                                    [this](float** in, float** out, int32_t length)
                                    { ProcessBasicPlugin(in, out, length); });
        return;
    }
    float* a[kMaxPointers] = {};
    float* b[kMaxPointers] = {};
    PrepareChainPointers(a, b, inputs, outputs, c, s, count, m_scratch.Items(), kScratchLength);
    float** in = inputs;
    float** out = a;
    // Stays null when every module was skipped, in which case the input is copied through below.
    float** lastWritten = nullptr;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t index = m_permutation.positions[k];
        if (index < 0 || index >= GetModuleCount())
            continue;
        Module& module = GetModule(index);
        const bool on = module.Enabled.IsOn();
        if (module.Fade.IsOut(on))
            continue;
        ZeAudioPlugin& plugin = module.GetPlugin();
        // Read once before the block, so that the input and output meters are either both fed or
        // both left alone.
        const bool bypassed = plugin.IsBypassed();
        if (!bypassed)
            module.MeterInput(in, n, c);
        plugin.ProcessBlock(in, out, n, GetTimeInfo());
        // A module switched on or off in the running chain fades between its input and output.
        if (module.Fade.IsFading(on))
            module.Fade.Apply(in, out, c, n, on, GetProcessingSampleRate());
        if (!bypassed)
            module.MeterOutput(out, n, c);
        lastWritten = out;
        float** read = in;
        in = out;
        // The caller's inputs must not become a target, so after the first module the scratch
        // takes their place. Three modules run inputs to a, a to b, b to a, and the result already
        // lies in the outputs; two end in b, which is copied below.
        out = read == inputs ? b : read;
    }
    if (lastWritten == nullptr)
        CopyChannelsOf(inputs, outputs, c, n);
    else if (lastWritten != a)
        CopyChannelsOf(lastWritten, outputs, c, n);
}

// [SECTION] the selector plug-in --------------------------------------------------------------------------------

ZeAudioPluginSelector::ZeAudioPluginSelector()
{
    SetBusCounts(2, 1);
    m_selector.SetupRange(this, ZeString("Selector"), ZeString(), ZeString(), 0.0, 63.0, 0.0);
}

ZeAudioPluginSelector::~ZeAudioPluginSelector()
{
    ClearModules();
    ClearParameters();
}

ZeAudioPluginSelector::Module* ZeAudioPluginSelector::AddSelectorModule(const ZeProcessorType& type)
{
    if (GetModuleCount() >= GetModuleLimit())
        throw ZeException(ZeString("ZeAudioPluginSelector::AddModule"),
                          ZeString("Sorry, but you cannot add any more items."));
    return AddModule(type, true);
}

void ZeAudioPluginSelector::SetSelected(int32_t position)
{
    // The outer maximum covers the empty list, where the count minus one is -1.
    int32_t p = std::max(std::min(position, GetModuleCount() - 1), 0);
    p = std::clamp(p, 0, 63);
    // Also compares the raw parameter, because GetSelected limits it. With 3 modules and a
    // parameter of 5 the selection reads 2, yet selecting 2 must still write 2.
    if (p != GetSelected() || static_cast<int32_t>(std::lrint(m_selector.GetValue())) != p)
    {
        m_selector.SetValue(p);
        m_selector.NotifyChange(true, false, true);
    }
}

// The value stays the same, but the module it selects depends on the list's length, so listeners
// are told again.
void ZeAudioPluginSelector::OnListChanged()
{
    m_selector.SetValue(m_selector.GetValue());
    m_selector.NotifyChange(true, false, true);
}

// Limits the result without touching the parameter: with 3 modules a value of 5 selects 2, and it
// selects 5 again once there are 6. An empty list gives 0, which is not a valid module, so callers
// check the count first.
int32_t ZeAudioPluginSelector::GetSelected()
{
    const int32_t value = static_cast<int32_t>(std::lrint(m_selector.GetValue()));
    return std::max(std::min(GetModuleCount() - 1, value), 0);
}

ZeAudioPluginSelector::Module* ZeAudioPluginSelector::GetSelectedModule()
{
    if (GetModuleCount() == 0)
        return nullptr;
    return &GetModule(GetSelected());
}

// One module plays at a time, so its latency stands alone and is not summed as in the order
// plug-in.
int32_t ZeAudioPluginSelector::GetProcessingLatency()
{
    Module* module = GetSelectedModule();
    return module != nullptr ? module->GetPlugin().GetLatency() : 0;
}

void ZeAudioPluginSelector::Setup_Locked()
{
    ZeAudioPluginListBase::Setup_Locked();
    // Holds the output of the module being faded out, while the new one writes to the outputs.
    ze::detail::EnsureScratch(m_fadeScratch, std::max(1, GetStride()) * kScratchLength);
}

bool ZeAudioPluginSelector::IsSubPluginRunning(const ZeAudioPlugin& child) noexcept
{
    // In the voiced mode a voice plays through the module latched at its start, selected or not.
    const int32_t index = FindSubPlugin(&child);
    if (index < 0 || IsInactiveInstance())
        return true;
    // The block after a change of selection still runs the module that played, to fade from it.
    const bool playing = index == GetSelected() || index == m_playing || index == m_fadeFrom;
    return playing && GetModule(index).Enabled.IsOn();
}

// Plays the selected module and, after a change of selection, keeps the earlier one running until
// the crossfade ends. m_playing remembers the module of the last block and m_fadeFrom the one
// being left, with a negative value for none.
void ZeAudioPluginSelector::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    Module* module = GetSelectedModule();
    const int32_t c = GetActiveChannelCount();
    const int32_t selected = module != nullptr ? GetSelected() : -1;
    // The change is found here by comparison, so it does not matter how the selection moved. A
    // further change during a fade replaces the module being faded from and starts the fade again.
    if (m_playing >= 0 && selected != m_playing)
    {
        m_fadeFrom = m_playing;
        m_selectionFade.Reset(false);
    }
    m_playing = selected;
    if (module == nullptr || !module->Enabled.IsOn())
        CopyChannelsOf(inputs, outputs, c, n);
    else
    {
        ZeAudioPlugin& plugin = module->GetPlugin();
        const bool bypassed = plugin.IsBypassed();
        if (!bypassed)
            module->MeterInput(inputs, n, c);
        plugin.ProcessBlock(inputs, outputs, n, GetTimeInfo());
        if (!bypassed)
            module->MeterOutput(outputs, n, c);
    }
    // Has to come after the new module has filled the outputs, because the fade mixes the earlier
    // module into them.
    if (m_fadeFrom >= 0)
        FadeFromPrevious(inputs, outputs, n);
}

// Runs the earlier module on the same input a second time, into the scratch, and crossfades from
// that to the outputs.
void ZeAudioPluginSelector::FadeFromPrevious(float** inputs, float** outputs, int32_t n)
{
    const int32_t c = GetActiveChannelCount();
    const int32_t s = std::max(1, GetStride());
    // A module removed meanwhile, or a block longer than the scratch, switches at once.
    if (m_fadeFrom >= GetModuleCount() || n > kScratchLength || s > kMaxPointers ||
        m_fadeScratch.Count() < s * kScratchLength)
    {
        m_fadeFrom = -1;
        return;
    }
    float* previous[kMaxPointers] = {};
    for (int32_t i = 0; i < s; ++i)
        previous[i] = m_fadeScratch.Items() + static_cast<size_t>(i) * kScratchLength;
    Module& module = GetModule(m_fadeFrom);
    // A switched-off module passes its input through, just as it did while it was selected, so the
    // fade starts from what was heard before.
    if (module.Enabled.IsOn())
        module.GetPlugin().ProcessBlock(inputs, previous, n, GetTimeInfo());
    else
        CopyChannelsOf(inputs, previous, c, n);
    m_selectionFade.Apply(previous, outputs, c, n, true, GetProcessingSampleRate());
    // Once the fade is complete the earlier module is let go, and IsSubPluginRunning stops
    // reporting it.
    if (!m_selectionFade.IsFading(true))
        m_fadeFrom = -1;
}
