/*
 * Keeps the run-time state of a custom plug-in: the definition tree, preset IDs, folder images,
 * two A/B snapshots of multiparameter values, oversampling, lock flags and the display slots fed
 * with processed output. LoadDefinition comes first, because LoadPresetIDs, ApplyLimits and the
 * public multiparameter count all read the tree it fills. ApplyLimits then sizes the snapshots,
 * and storing and recalling a slot cover just that many multiparameters. Settings travel between
 * the multiparameters and a file through an XML tree. The display slots are shared with the audio
 * thread under displayLock, which the audio side only tries and the other users wait for.
 */
#include "customgui/runtime/ZeCustomPlugin.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/runtime/ZeCustomGUIControls.h"
#include "customgui/runtime/ZeCustomPluginEditor.h"
#include "hosting/ZeAudioPluginWithFX.h"
#include "io/ZeFileStream.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{
// The plug-in's oversampling factors.
constexpr int32_t kOversamplingFactors[] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64, 128, 256, 512, 1024};

// An optional '-', then digits up to the first non-digit; no digits give 0.
int32_t LeadingInteger(const ZeString& text)
{
    // Text without a number gives 0 instead of an error: "12abc" gives 12, "-3" gives -3 and "abc"
    // gives 0. Leading spaces are not skipped, so the caller trims first.
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative)
        i = 1;
    // The 64-bit value has room for one more digit before std::min cuts it back to 2147483647, so
    // a digit string of any length saturates instead of overflowing, and negating the result still
    // fits 32 bits.
    int64_t value = 0;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), 2147483647);
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t IntegerAttribute(ZeXMLElement& element, const ZeHashedString& name, int32_t fallback)
{
    // GetAttribute without a name reads the attribute that HasAttribute has just found, so the two
    // calls must stay together and in this order.
    return element.HasAttribute(name) ? element.GetAttribute().ToInt() : fallback;
}
} // namespace

// Gives the plug-in's custom plug-in and makes one on first use, so callers never get null. The
// plug-in takes ownership, and the reference must not be kept beyond it.
ZeCustomPlugin& ZeCustomPlugin::Of(ZeAudioPlugin& plugin)
{
    if (ZeCustomPlugin* existing = plugin.GetCustomPlugin())
        return *existing;
    auto made = std::make_unique<ZeCustomPlugin>();
    // The raw pointer is taken before the unique_ptr is moved away, since made is empty after the
    // adoption and the return still needs the object.
    ZeCustomPlugin* custom = made.get();
    custom->owner = &plugin;
    plugin.AdoptCustomPlugin(custom, std::move(made));
    return *custom;
}

ZeCustomPlugin::ZeCustomPlugin()
{
    // The entry made without an element takes index 0, so that index is valid before a definition
    // is loaded; the "presetid" elements follow from index 1.
    AddPresetID(nullptr);
}

ZeCustomPlugin::~ZeCustomPlugin()
{
    // The custom plug-in window goes before the displays it shows.
    editor.reset();
    ClearDisplays();
}

// A null element gives an entry with its default name and ID. Otherwise "name" is required, and a
// missing "id" falls back to the name. The reference stays good when the array grows, because the
// array holds pointers to the entries.
ZeCustomPluginPresetID& ZeCustomPlugin::AddPresetID(ZeXMLElement* element)
{
    auto presetID = std::make_unique<ZeCustomPluginPresetID>();
    if (element != nullptr)
    {
        presetID->name = element->GetRequiredAttribute(ZeHashedString("name")).ToString();
        presetID->id = element->GetAttributeString(ZeHashedString("id"), presetID->name);
    }
    presetIDs.Add(std::move(presetID));
    return *presetIDs[presetIDs.Count() - 1];
}

int32_t ZeCustomPlugin::FindPresetID(const ZeString& name) const
{
    // Of two entries with the same name the first wins. An unknown name ends in the exception, so
    // the result is always a valid index and callers need no check for -1.
    for (int32_t i = 0; i < presetIDs.Count(); ++i)
    {
        const ZeString& candidate = presetIDs[i]->name;
        if (candidate.Length() == name.Length() && candidate.CompareRange(0, name, 0, name.Length()) == 0)
            return i;
    }
    throw ZeException(ZeString(), ZeString("Unknown preset ID."), 0);
}

int32_t ZeCustomPlugin::FindPresetIDOf(const ZeAudioPlugin& plugin, const ZeString& name)
{
    const ZeCustomPlugin* custom = plugin.GetCustomPlugin();
    if (custom == nullptr)
        throw ZeException(ZeString(), ZeString("No custom plugin loaded."), 0);
    return custom->FindPresetID(name);
}

namespace
{
// Compares without regard to case and returns the first match. A plug-in that hosts no
// sub-plug-ins fails the cast and ends in the same exception as an unknown id.
ZeAudioPluginWithFX::SubPlugin& FindModuleByID(ZeAudioPlugin& plugin, const ZeString& id)
{
    // The modules of a plug-in are the sub-plug-ins it hosts, each under its own id.
    if (auto* host = dynamic_cast<ZeAudioPluginWithFX*>(&plugin))
        for (int32_t i = 0; i < host->GetSubPluginCount(); ++i)
            if (host->GetSubPlugin(i).Id.CompareNoCase(0, id, 0, 2147483647) == 0)
                return host->GetSubPlugin(i);
    throw ZeException(ZeString(), ZeFormatter(ZeString("Module with id {0} has not been found.")).AddString(id), 0);
}
} // namespace

void ZeCustomPlugin::LoadPresetIDs(ZeAudioPlugin& plugin)
{
    // The definition counts multiparameters from 1 and the code from 0. With 8 multiparameters,
    // "1, 8, 9, x" keeps the indices 0 and 7: 9 becomes 8, which is out of range, and "x" reads as
    // 0 and becomes -1.
    const int32_t count = plugin.GetMultiParameterCount();
    for (ZeXMLElement* e = root.GetFirstSubItem(); e != nullptr; e = e->GetNext())
    {
        if (!e->GetName().EqualsNoCase(ZeString("presetid")))
            continue;
        ZeCustomPluginPresetID& presetID = AddPresetID(e);
        ZeArray<ZeString> parts;
        e->GetValue().ToString().SplitByChar(u',', parts);
        for (ZeString& part : parts)
        {
            part.Trim();
            if (part.IsEmpty())
                continue;
            // An index that no multiparameter has is never kept.
            const int32_t index = LeadingInteger(part) - 1;
            if (index >= 0 && index < count)
                presetID.parameters.Add(index);
        }
        // The offset is read only when at least one listed multiparameter was kept; otherwise it
        // stays at its default.
        if (!presetID.parameters.IsEmpty())
            presetID.offset = IntegerAttribute(*e, ZeHashedString("Offset"), 0);
        ZeArray<ZeString> modules;
        e->GetAttributeString(ZeHashedString("Modules"), ZeString()).SplitByChar(u',', modules);
        for (ZeString& module : modules)
        {
            module.Trim();
            if (module.IsEmpty())
                continue;
            ZeAudioPluginWithFX::SubPlugin& found = FindModuleByID(plugin, module);
            auto ref = std::make_unique<ZeCustomPluginModuleRef>();
            ref->id = module;
            // The closure holds a reference to the hosted sub-plug-in, not a copy, so the
            // sub-plug-in must stay alive and in place for as long as this module entry can be
            // stored.
            ref->store = [&found](ZeStoreContext& context) { found.Store(context); };
            presetID.modules.Add(std::move(ref));
        }
    }
}

int32_t ZeCustomPlugin::GetPublicMultiParameterCount() const
{
    return const_cast<ZeXMLElement&>(root).HasAttribute(ZeHashedString("publicmulti"))
               ? const_cast<ZeXMLElement&>(root).GetAttribute().ToInt()
               : 0;
}

void ZeCustomPlugin::ApplyLimits(ZeAudioPlugin& plugin)
{
    // Never more snapshot entries than the plug-in has multiparameters.
    const int32_t n = std::clamp(GetPublicMultiParameterCount(), 0, plugin.GetMultiParameterCount());
    // Both slots are set to zeros at the new size, which drops the values they held. A
    // "publicmulti" that is absent or 0 leaves them empty, so A/B then covers no multiparameter,
    // whereas StoreSettings and LoadSettings take the same 0 to mean all of them.
    for (std::vector<double>& snapshot : snapshots)
        snapshot.assign(static_cast<size_t>(n), 0.0);
    // Turns the largest factor into a power of two, rounded down: 8 halves to 4, 2, 1 and gives k
    // = 3, while 6 halves to 3, 1 and gives 2. A value of 1 or less gives 0. The member
    // oversampling is such an exponent too, hence the clamp to 0..k.
    int32_t m = IntegerAttribute(root, ZeHashedString("maxoversampling"), 8);
    int32_t k = 0;
    while (m > 1)
    {
        m /= 2;
        ++k;
    }
    oversamplingMaximum = k;
    oversampling = std::clamp(oversampling, 0, k);
    resizable = IntegerAttribute(root, ZeHashedString("resizable"), 1) != 0;
}

void ZeCustomPlugin::LoadDefinition(const ZeString& folder)
{
    // Read into a fresh tree first: a damaged file leaves the definition in use as it was.
    ZeXMLElement loaded;
    loaded.LoadFromFile(ZeFile::CombinePath(folder, ZeString("plugin.xml")));
    root.Assign(loaded);
    // Set only after the load has succeeded, so that dataFolder and root always belong to the same
    // definition.
    dataFolder = folder;
}

void ZeCustomPlugin::LoadFolderImages(const ZeString& folder, bool force)
{
    // The images stay as they are while the folder is the one they came from.
    if (!force && !imagesFolder.IsEmpty() && folder.EqualsNoCase(imagesFolder))
        return;
    images.Clear();
    // Remembered before the folder is read, so a later call for the same folder returns early even
    // if no image was found. Picking up changed files takes force.
    imagesFolder = folder;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // With the error code, a folder that is missing or cannot be opened gives an empty loop
    // instead of an exception, and the image set is then simply empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder.ToUTF8(), error))
    {
        if (!entry.is_regular_file(error))
            continue;
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".zimg" || extension == ".png" || extension == ".jpg")
            files.push_back(entry.path());
    }
    // In sorted order, the first of two files of one name (differing in the extension) is kept.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files)
    {
        // The key is the file name without its extension. Of "knob.jpg" and "knob.png" the sorted
        // order puts the .jpg first, and the .png is skipped.
        const ZeString name = ZeString::FromUTF8(file.stem().string());
        if (images.Contains(name))
            continue;
        auto image = std::make_unique<ZeDeferredImage>();
        image->SetFile(ZeString::FromUTF8(file.string()), ZeColorAdjustment(), false);
        images.Insert(name, std::move(image));
    }
}

void ZeCustomPlugin::StoreABSlot(ZeAudioPlugin& plugin)
{
    std::vector<double>& current = snapshots[currentSlot & 1];
    for (size_t i = 0; i < current.size(); ++i)
        if (ZeMultiParameter* mp = ZePluginModulation(plugin).GetMultiParameter(static_cast<int32_t>(i)))
            current[i] = mp->GetCurrentValue();
    // The first store also fills the other slot, so the first switch recalls the values that are
    // already set instead of the zeros from ApplyLimits.
    if (slotsFilled == 0)
    {
        snapshots[(currentSlot + 1) & 1] = current;
        slotsFilled = 1;
    }
}

void ZeCustomPlugin::RecallABSlot(ZeAudioPlugin& plugin, bool notify)
{
    const std::vector<double>& current = snapshots[currentSlot & 1];
    for (size_t i = 0; i < current.size(); ++i)
    {
        ZeMultiParameter* mp = ZePluginModulation(plugin).GetMultiParameter(static_cast<int32_t>(i));
        // A multiparameter that is not Storable keeps its live value through an A/B switch,
        // although StoreABSlot records it.
        if (mp == nullptr || !mp->Storable)
            continue;
        // The transition is reset before the value is set, so the recalled value is written with
        // no earlier transition pending. One with ControlsMPs gets its value but is not applied
        // here.
        mp->ResetTransition();
        mp->Value.SetValue(current[i]);
        if (!mp->ControlsMPs)
            mp->ApplyValue(notify, true);
    }
}

void ZeCustomPlugin::UpdateABIndicators() noexcept
{
    aIndicator = currentSlot == 0 ? 1 : 0;
    bIndicator = currentSlot == 1 ? 1 : 0;
    ++aIndicatorChanges;
}

void ZeCustomPlugin::SwitchAB(ZeAudioPlugin& plugin)
{
    // The live values must be saved before the slot changes, or they would go into the wrong slot
    // and the edits made since the last switch would be lost. The recall comes last because it
    // reads the new currentSlot.
    StoreABSlot(plugin);
    currentSlot = static_cast<uint8_t>(currentSlot ^ 1);
    UpdateABIndicators();
    RecallABSlot(plugin, true);
}

void ZeCustomPlugin::CopyAToB(ZeAudioPlugin& plugin)
{
    // The copy goes from the current slot to the other one, whichever is current: with slot 1 in
    // use it runs from B to A. Storing first makes it carry the live values, and the current slot
    // stays selected.
    StoreABSlot(plugin);
    const int32_t from = currentSlot & 1;
    const int32_t to = from ^ 1;
    for (auto& presetID : presetIDs)
    {
        presetID->folders[to] = presetID->folders[from];
        presetID->presetNames[to] = presetID->presetNames[from];
    }
    snapshots[to] = snapshots[from];
}

int32_t ZeCustomPlugin::OversamplingIndexFor(int32_t value) noexcept
{
    // The exponent is taken modulo 32 to keep the shift in range, and 64 bits hold even 1 << 31.
    // Exponent 3 is factor 8 at index 7, and 4 is factor 16 at index 8. From 11 on, the factor
    // 2048 is beyond the table and the result is index 0, factor 1.
    const int64_t factor = int64_t{1} << (static_cast<uint32_t>(value) % 32);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kOversamplingFactors)); ++i)
        if (kOversamplingFactors[i] >= factor)
            return i;
    return 0;
}

void ZeCustomPlugin::ApplyOversampling(ZeAudioPlugin& plugin, bool updateLatency)
{
    ZeChoiceParameter& setting = plugin.GetOversamplingNormalParameter();
    const int32_t index = OversamplingIndexFor(oversampling);
    // At least 1, to keep the division below defined. The half step aims at the middle of a
    // choice's range, away from its borders: index 7 of 15 choices gives 7.5 / 15 = 0.5. An index
    // past the last choice takes the last one.
    const int32_t count = std::max(1, setting.GetCount());
    // Applied also when the index stays: the setting's listeners run either way.
    setting.ApplyNormalizedValue((std::min(index, count - 1) + 0.5) / count);
    if (updateLatency)
        plugin.UpdateLatency();
}

void ZeCustomPlugin::StoreSettings(ZeAudioPlugin& plugin, ZeXMLElement& settings)
{
    // With 16 multiparameters, a "publicmulti" of 4 stores the first 4 and one of 40 stores all
    // 16; an absent, zero or negative one also stores all. LoadSettings uses the same rule, so
    // both cover the same range.
    const int32_t n = std::clamp(GetPublicMultiParameterCount(), 0, plugin.GetMultiParameterCount());
    const int32_t count = n > 0 ? n : plugin.GetMultiParameterCount();
    for (int32_t i = 0; i < count; ++i)
        if (ZeMultiParameter* mp = ZePluginModulation(plugin).GetMultiParameter(i))
            mp->SaveValueToElement(settings, true, 0);
}

void ZeCustomPlugin::LoadSettings(ZeAudioPlugin& plugin, ZeXMLElement& settings)
{
    // The values change under the plug-in lock, as every settings load of the plug-in does.
    ZeLockGuard guard(plugin.GetPluginLock(), true, 1);
    const int32_t n = std::clamp(GetPublicMultiParameterCount(), 0, plugin.GetMultiParameterCount());
    const int32_t count = n > 0 ? n : plugin.GetMultiParameterCount();
    for (int32_t i = 0; i < count; ++i)
        if (ZeMultiParameter* mp = ZePluginModulation(plugin).GetMultiParameter(i))
            mp->LoadValueFromElement(settings, nullptr, true, 0);
}

void ZeCustomPlugin::SaveSettingsFile(ZeAudioPlugin& plugin, const ZeString& path)
{
    ZeXMLElement settings(ZeString("settings"));
    StoreSettings(plugin, settings);
    // The whole text is built before the file is opened, so an exception while storing leaves an
    // existing file untouched.
    const std::string line = settings.SaveToString().ToUTF8() + "\r\n";
    // Mode 6 writes a temporary file in the same folder and renames it over the old one on Close.
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    file.Write(line.data(), static_cast<int64_t>(line.size()));
    file.Close();
}

void ZeCustomPlugin::LoadSettingsFile(ZeAudioPlugin& plugin, const ZeString& path)
{
    // The size limit passed here is 64 MiB, the same bound that caps the text buffer below.
    ZeFileStream::CheckUserFile(path, int64_t{64} << 20);
    ZeXMLElement settings;
    ZeFileStream file(path, ZeFileStream::kRead);
    // A "$" Base64 line is read as such; every other stored tree form loads as it stands.
    char first = 0;
    // Only a look at the first byte; the seek puts it back for either reader. An empty file leaves
    // first at 0 and goes to LoadFromStream.
    file.Read(&first, 1);
    file.Seek(0, ZeSeekOrigin::Begin);
    if (first == '$')
    {
        std::string text(static_cast<size_t>(std::min<int64_t>(file.GetSize(), int64_t{64} << 20)), '\0');
        file.Read(text.data(), static_cast<int64_t>(text.size()));
        // SaveSettingsFile ends its line with CR LF, so line ends and spaces are cut off before
        // the text is decoded.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        settings.LoadFromString(ZeString::FromUTF8(text));
    }
    else
    {
        settings.LoadFromStream(file);
    }
    // Reached only once the file has been read into a tree of its own, so a file that fails to
    // load changes no multiparameter.
    LoadSettings(plugin, settings);
}

void ZeCustomPlugin::ClearDisplays()
{
    // Waits until the audio thread has left the slots, so nothing is released in the middle of a
    // block. A display control that shares an analysis keeps it alive after its slot is reset.
    ZeLockGuard guard(displayLock, true, 1);
    displaysPresent = 0;
    for (int32_t i = 0; i < kDisplaySlots; ++i)
    {
        analyzerSlots[i].reset();
        tunerSlots[i].reset();
    }
}

void ZeCustomPlugin::Prepare()
{
    // A host that changes the rate sets the plug-in up again: the analyzers' frequency scale and
    // the tuners' pitch are measured at the new rate from the next block on.
    if (owner != nullptr && displaysPresent != 0)
        UpdateDisplayRates(owner->GetSampleRate());
}

void ZeCustomPlugin::UpdateDisplayRates(double sampleRate)
{
    // Holding the lock for the whole loop means no block is analysed with some slots at the old
    // rate and others at the new one; blocks that arrive meanwhile are skipped.
    ZeLockGuard guard(displayLock, true, 1);
    for (int32_t i = 0; i < kDisplaySlots; ++i)
    {
        if (analyzerSlots[i] != nullptr)
            analyzerSlots[i]->engine.Setup(sampleRate);
        if (tunerSlots[i] != nullptr)
            tunerSlots[i]->SetSampleRate(sampleRate);
    }
}

void ZeCustomPlugin::ProcessOutputBlock(float* const* outputs, int32_t channels, int32_t n) noexcept
{
    if (outputs == nullptr || n <= 0 || channels <= 0)
        return;
    // The audio thread never waits: a block that meets a rebuild of the displays is passed over.
    // The flag is read under the lock that its writers hold.
    if (!displayLock.TryLockInline())
        return;
    if (displaysPresent == 0)
    {
        displayLock.UnlockInline();
        return;
    }
    // The lock is released by hand, so any new early exit from here on must unlock first, or the
    // displays would stop and the next ClearDisplays would wait forever. An analyzer gets every
    // channel, a tuner only the first.
    for (int32_t i = 0; i < kDisplaySlots; ++i)
    {
        if (ZeCustomGUIAnalyzer* analyzer = analyzerSlots[i].get())
            analyzer->engine.AnalyzeBlock(nullptr, nullptr, outputs, n, channels);
        if (ZeCustomGUITuner* tuner = tunerSlots[i].get(); tuner != nullptr && outputs[0] != nullptr)
            tuner->Feed(outputs[0], n);
    }
    displayLock.UnlockInline();
}

bool* ZeCustomPlugin::GetLockFlag(int32_t index, int32_t count)
{
    // Makes room for count flags, at least one, and new flags start as false. An index outside the
    // array gives nullptr: with 8 flags, index 8 has none.
    if (lockFlags == nullptr || lockFlagCount < count)
    {
        // Grown only: multiparameters keep pointers into the flags they were given.
        auto grown = std::make_unique<bool[]>(static_cast<size_t>(std::max(count, 1)));
        for (int32_t i = 0; i < lockFlagCount; ++i)
            grown[static_cast<size_t>(i)] = lockFlags[static_cast<size_t>(i)];
        // The outgrown array is kept instead of freed, so pointers handed out earlier still point
        // to live memory.
        retiredLockFlags.push_back(std::move(lockFlags));
        lockFlags = std::move(grown);
        lockFlagCount = std::max(count, 1);
    }
    return index >= 0 && index < lockFlagCount ? &lockFlags[static_cast<size_t>(index)] : nullptr;
}
