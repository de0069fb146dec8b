// ZeParameterModulation: the stored form of a modulation (attributes, one sub-item per used slot
// and the transformation shapes), saved and loaded by one routine.
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <algorithm>

namespace
{
// Writes a parameter modulation into an XML element and reads it back with the same calls, the
// context deciding the direction. Store runs StoreSettings, which walks the slots and hands each
// source to StoreSource, and after a load it tells an open editor. Counts are read first and
// clamped, because they bound the loops over the fixed arrays. A load holds the owner's change
// lock throughout, plus a lock on each source and one on the output shape while those are
// rewritten. Presets and the randomizer reach the same routine through a small adapter.
const ZeString kOperationNames[] = {ZeString("Mul"), ZeString("Add"), ZeString("Sub"), ZeString("Max"),
                                    ZeString("Min")};

// Joins a base name and an index into a key, so "src" and 2 give "src2". Saved files depend on
// these keys: a changed base name no longer finds what was stored before.
template <size_t L> ZeString Numbered(const char (&base)[L], int32_t number)
{
    return ze::detail::JoinTexts(ZeString(base), ZeString::FromInteger(number));
}

// A text attribute written when it differs from the default text, read (default when missing).
ZeString StoreText(ZeStoreContext& context, const ZeString& key, const ZeString& text, const ZeString& defaultText,
                   bool always)
{
    const ZeHashedString name(key);
    if (context.IsSaving())
    {
        // With always set, the attribute is written even when the text equals the default, so the
        // file states it outright.
        if (always || !(text == defaultText))
            context.element->SetAttribute(name, ZeVariant(text));
        // Saving hands back the caller's own text, so a caller can use the result the same way in
        // both directions.
        return text;
    }
    return context.element->GetAttributeString(name, defaultText);
}

// Old points are deleted before Reset sets up the new shape over the range -1 to 1. The callers
// hold the lock of the shape.
void ResetShape(ZeEnvelope& shape)
{
    shape.minY = -1.0;
    shape.maxY = 1.0;
    shape.DeleteAllPoints();
    shape.Reset(0.0, 1.0);
}
} // namespace

// Handles source j of one slot; context is already the slot's own element, so the keys carry just
// the source number. The slot and j must lie inside the arrays, which StoreSettings ensures by
// clamping its counts.
void ZeParameterModulation::StoreSource(ZeStoreContext& context, int32_t slot, int32_t j)
{
    Source& source = m_sources[slot][j];
    const bool saving = context.IsSaving();
    const ZeString transformationName = Numbered("Transformation", j);
    if (saving)
    {
        // A used entry without a source is written as the first source, which is what it loads as.
        ZeModulationSource* modulator = m_set != nullptr ? m_set->GetSource(source.index) : nullptr;
        if (modulator == nullptr && m_set != nullptr)
            modulator = m_set->GetSource(0);
        // The source is stored by name, not by index, so a load finds it again even at another
        // position in the set. Without a set the written name is the same "Env 1" that a load
        // assumes for a missing attribute.
        const ZeString name = modulator != nullptr ? modulator->GetName() : ZeString("Env 1");
        StoreText(context, Numbered("src", j), name, ZeString(), true);
        // Held until the shape is written, so its points cannot be swapped halfway through the
        // save.
        ZeLockGuard guard(*source.lock, true, 0);
        if (source.transformation != nullptr)
        {
            ZeXMLElement* item = context.element->FindOrAddSubItem(transformationName);
            ZeStoreContext sub = context.Sub(item);
            // The flag sits inside the shape's own item, so a switched-off shape still keeps its
            // points in the file.
            ZeValueParameter::StoreAttribute_Bool(sub, ZeString("Enabled"), source.transformationEnabled, false);
            source.transformation->Store(sub, false);
        }
    }
    else
    {
        const ZeString name = StoreText(context, Numbered("src", j), ZeString(), ZeString("Env 1"), true);
        const int32_t index = m_set != nullptr ? m_set->FindByName(name) : -1;
        // FindByName gives a negative index for an unknown name: -1 becomes 0, the first source.
        source.index = std::max(index, 0);
        ZeLockGuard guard(*source.lock, true, 1);
        if (context.element->HasSubItem(transformationName))
        {
            // GetSubItem takes no name and relies on the HasSubItem call just before it, so no
            // other lookup on this element may come between the two.
            ZeStoreContext sub = context.Sub(context.element->GetSubItem());
            // Read into a local first; the source gets the flag after its shape has been loaded
            // and prepared.
            bool on = false;
            ZeValueParameter::StoreAttribute_Bool(sub, ZeString("Enabled"), on, false);
            if (source.transformation == nullptr)
            {
                auto shape = std::make_unique<ZeEnvelope>();
                // The shape borrows the lock that the source owns, so it must not outlive the
                // source.
                shape->lock = source.lock.get();
                ResetShape(*shape);
                source.transformation = std::move(shape);
            }
            source.transformation->Store(sub, false);
            // A shape that loads without points would map every value to 0: it becomes the identity.
            if (source.transformation->GetPointCount() == 0)
                ResetShape(*source.transformation);
            // Runs once the points are final, including the fallback for an empty shape; earlier
            // it would work from points that are then replaced.
            source.PrepareTransformation();
            source.transformationEnabled = on;
        }
        else
        {
            // No stored shape means none in use: the one from the previous state is switched off
            // and released, so it cannot leak into the loaded modulation.
            source.transformationEnabled = false;
            source.function.reset();
            source.transformation.reset();
        }
    }
    if (source.amount != nullptr)
        source.amount->StoreValue(context, Numbered("x", j), source.amount->GetDefault());
    // The array is indexed on a load too, although the text is then ignored, so the clamp matters
    // in both directions. An op of 7 is written as entry 4, "Min"; "Mul" is the default and is
    // left out.
    const ZeString op =
        StoreText(context, Numbered("op", j), kOperationNames[std::clamp(source.op, 0, 4)], ZeString("Mul"), false);
    if (!saving)
        source.op = NameToCombineOperation(op);
    ZeValueParameter::StoreAttribute_Bool(context, Numbered("invert", j), source.invert, false);
}

// The change lock lives inside StoreSettings and is released when that call returns, which is why
// the editor is called from here and not from there.
void ZeParameterModulation::Store(ZeStoreContext& context)
{
    StoreSettings(context);
    // Outside the owner's change lock: an open editor rebuilds its slots from what was loaded,
    // whoever loaded it (its own preset bar, an undo step, a whole state from the host).
    if (context.IsSaving() || m_parameter == nullptr)
        return;
    if (ZeAudioPluginEditorInterface* editor = m_parameter->GetPluginEditor())
        editor->OnModulationLoaded(*this);
}

void ZeParameterModulation::StoreSettings(ZeStoreContext& context)
{
    const bool saving = context.IsSaving();
    // A load rewrites what the blocks read (IsActive, the sources): under the owner's change
    // locks, which a load of the whole state holds already and a paste on the GUI side waits for.
    ZeAudioPluginBase* owner = m_parameter != nullptr ? m_parameter->GetOwner() : nullptr;
    // A save, or a modulation without an owner, passes a null lock here.
    const ZeLockGuard change(!saving && owner != nullptr ? &owner->GetChangeLock() : nullptr, true, 1);
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("Enabled"), enabled, true);
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("Circular"), circular, false);
    {
        // Two states are stored as text: the frequency domain by its name, the other as the empty
        // default, which is not written. On a load, a text that does not resolve to scale 1 gives
        // domain 0.
        const ZeString text =
            StoreText(context, ZeString("Domain"),
                      domain == kFrequencyDomain ? ZeString("Linear frequency") : ZeString(), ZeString(), false);
        if (!saving)
            domain = NameToFrequencyScale(text) == 1 ? kFrequencyDomain : 0;
    }
    if (m_depth != nullptr)
        m_depth->StoreValue(context, m_depth->GetShortName(), m_depth->GetDefault());
    if (m_analogDrift != nullptr)
        m_analogDrift->StoreValue(context, m_analogDrift->GetShortName(), m_analogDrift->GetDefault());
    // A save only reads: the blocks read the counts meanwhile (IsActive).
    int32_t slots = count;
    // Works on a local, so that a count read from the file never reaches the member before it is
    // clamped: 9 becomes 4 and -1 becomes 0.
    ZeValueParameter::StoreAttribute_Int(context, ZeString("Count"), slots, 0);
    // A stored count outside the four slots is clamped into them.
    if (!saving)
        count = std::clamp(slots, 0, kSlotCount);
    // On a load, count already holds the clamped new value, so the loop runs over the stored slots
    // and not the previous ones.
    for (int32_t i = 0; i < count; ++i)
    {
        ZeXMLElement* item = saving ? context.element->FindOrAddSubItem(Numbered("R", i))
                                    : context.element->FindSubItem(Numbered("R", i));
        // Stands in for a missing slot item: its attributes read as defaults, so the slot loads
        // with no sources and UpAndDown off.
        ZeXMLElement empty(ZeString("R"));
        ZeStoreContext sub = context.Sub(item != nullptr ? item : &empty);
        int32_t sources = m_sourceCounts[i];
        ZeValueParameter::StoreAttribute_Int(sub, ZeString("Count"), sources, 0);
        if (!saving)
            m_sourceCounts[i] = std::clamp(sources, 0, kSourcesPerSlot);
        ZeValueParameter::StoreAttribute_Bool(sub, ZeString("UpAndDown"), upAndDown[i], false);
        for (int32_t j = 0; j < m_sourceCounts[i]; ++j)
            StoreSource(sub, i, j);
        // Sources past the stored count are cleared, so nothing from the previous state remains
        // behind the new ones.
        if (!saving)
            for (int32_t j = m_sourceCounts[i]; j < kSourcesPerSlot; ++j)
                m_sources[i][j].Clear();
    }
    if (!saving)
        for (int32_t i = count; i < kSlotCount; ++i)
        {
            m_sourceCounts[i] = 0;
            for (Source& source : m_sources[i])
                source.Clear();
        }
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("TransformationEnabled"), transformationEnabled, false);
    if (m_outputTransformation == nullptr)
        return;
    if (saving)
    {
        // Unlike the source shapes, the output shape is written just while it is enabled; a load
        // with the flag off resets it, so its points do not survive being saved switched off.
        if (transformationEnabled)
        {
            ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(ZeString("Transformation")));
            m_outputTransformation->Store(sub, false);
        }
        return;
    }
    ZeLockGuard guard(*m_lock, true, 1);
    if (!transformationEnabled)
    {
        ResetShape(*m_outputTransformation);
    }
    else
    {
        if (context.element->HasSubItem(ZeString("Transformation")))
        {
            ZeStoreContext sub = context.Sub(context.element->GetSubItem());
            m_outputTransformation->Store(sub, false);
        }
        // Checked after the load, as for the sources: a shape without points is replaced by the
        // reset one.
        if (m_outputTransformation->GetPointCount() == 0)
            ResetShape(*m_outputTransformation);
    }
}

namespace
{
// The modulation as the preset machinery sees it: one Store routine that loads and saves.
class ModulationPresets final : public ZeStoredPresetObject
{
public:
    explicit ModulationPresets(ZeParameterModulation& modulation) noexcept
        : m_modulation(modulation)
    {
    }
    // Goes through Store, not StoreSettings, so loading a preset also refreshes an open editor.
    void Store(ZeStoreContext& context) override { m_modulation.Store(context); }

private:
    // Not owned: the modulation must outlive the adapter, which here is a local of a single call.
    ZeParameterModulation& m_modulation;
};
} // namespace

bool ZeParameterModulation::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                       const ZeString& proposedName)
{
    ModulationPresets presets(*this);
    return presets.SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName);
}

bool ZeParameterModulation::LoadPreset(ZeXMLElement& preset, ZeControl* window)
{
    ModulationPresets presets(*this);
    return presets.LoadPreset(preset, window);
}

void ZeParameterModulation::Randomize(ZeParameterModulation& modulation)
{
    // Declared before the manager, which is given its address, and therefore destroyed after it.
    ModulationPresets presets(modulation);
    ZePresetManager manager;
    manager.Setup(&presets, ZeString("ParameterModulation"), nullptr, ZeString());
    manager.RunRandomizer();
}
