// [SECTION] binding helpers, main parameters, the block, registration, harmonics handlers
#include "plugin/parameters/kinds/ZeShapeParameters.h"

#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFloatParameter.h"
#include "plugin/parameters/kinds/ZePointParameters.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
/// The step shapes' names, in step type order (built once).
const char* const* StepShapeNames()
{
    static const std::vector<const char*> names = []
    {
        std::vector<const char*> list;
        for (int32_t i = 0; i < ZeSignalShapeTables::kStepCount; ++i)
            list.push_back(ZeSignalShapeTables::GetStepName(i));
        return list;
    }();
    return names.data();
}

/// The group text and a sub-group's name joined as every host id is.
ZeString JoinGroup(const ZeString& group, const char* second)
{
    return ZeAudioPluginBase::JoinGroupText(group, ZeString::FromLatin1(second));
}

ZeString Numbered(const char* base, int32_t number)
{
    return ZeString::FromUTF8(std::string(base) + std::to_string(number));
}

/// What every bound parameter gets once its set-up made it hidden (no store of its own, its order
/// and automation): the plug-in as owner without joining its stored list, and a change that marks
/// the generator changed and tells the windows that show the parameter's section (a harmonics
/// generator setting also has the generator's spectrum made again from it at the next update).
void AttachBound(ZeParameter& p, ZeAudioPluginBase* plugin, ZeSignalGenerator& generator,
                 ZeSignalGeneratorGroup section)
{
    p.SetOwner(plugin);
    p.OnChange.AddHandlerUnique(&p,
                                [&generator, section](ZeParameterEventArgs&)
                                {
                                    if (section == ZeSignalGeneratorGroup::HarmonicsGenerator)
                                        generator.SetHarmonicsChanged();
                                    else
                                        generator.SetChanged();
                                    generator.NotifyGroupChanged(section);
                                });
    if (auto* bound = dynamic_cast<ZeSignalGeneratorParameter*>(&p))
        bound->generator = &generator;
    else if (auto* choice = dynamic_cast<ZeOscillatorShapeParameter_Choice*>(&p))
        choice->generator = &generator;
    else if (auto* toggle = dynamic_cast<ZeOscillatorShapeParameter_Switch*>(&p))
        toggle->generator = &generator;
    else if (auto* single = dynamic_cast<ZeOscillatorShapeParameter_Float*>(&p))
        single->generator = &generator;
}

/// A bound parameter that no hidden set-up makes (the step shapes, choices): hidden, ordered and
/// counted by hand, then attached.
void FinishBound(ZeParameter& p, ZeAudioPluginBase* plugin, ZeSignalGenerator& generator, int32_t order,
                 bool automatable, ZeSignalGeneratorGroup section)
{
    p.SetFlag(ZeParameterFlag::Stored, false);
    p.SetFlag(ZeParameterFlag::Automatable, automatable);
    p.SetOrderValue(order);
    AttachBound(p, plugin, generator, section);
}

/// The parameter follows a generator setting's own event: an edit made in the generator's windows
/// (which write the generator's value themselves) is announced as the parameter's edit, so that the
/// host and the undo history hear of it. The parameter is the receiver: the subscription ends with it.
void FollowSetting(ZeEvent<ZeSignalGeneratorEventArgs>& event, ZeParameter& p)
{
    ZeGlobalEventLock lock;
    event.AddHandlerUnique(&p, [&p](ZeSignalGeneratorEventArgs&) { p.NotifyChange(true, false, true); });
}

/// Parameter i of a list announces an edit made elsewhere (an index outside the list: nothing).
void NotifyIndexed(const std::vector<ZeParameter*>& list, int32_t i)
{
    if (i >= 0 && i < static_cast<int32_t>(list.size()))
        list[static_cast<size_t>(i)]->NotifyChange(true, false, true);
}

} // namespace

/// The block of advanced shape parameters, made and deleted in one piece. Every parameter is also
/// in `all`, in the order of creation.
struct ZeShapeParameterBlock
{
    std::vector<std::unique_ptr<ZeParameter>> all;
    std::vector<ZeParameter*> stepValues;
    std::vector<ZeParameter*> stepShapes;
    std::vector<ZeParameter*> transformations; ///< Phase, Skew, Full skew, Halve, Invert
    ZeParameter* customSample = nullptr;
    std::unique_ptr<ZeShapeProxyParameterSet> envelopes[3];
    std::vector<ZeParameter*> shapeHarmonics; ///< level 1, phase 1, level 2 ...
    std::vector<ZeParameter*> postProcessing; ///< Scale, Offset
    std::vector<ZeParameter*> generator;      ///< Harmonicity ... Sample ratio
    std::vector<ZeParameter*> postProcessor;  ///< Sharpen ... Harmonize
    std::vector<ZeParameter*> harmonics;      ///< level 1, phase 1, level 2 ...
    std::vector<ZeValueParameter_Float*> harmonicLevels;
    std::vector<ZeValueParameter_Float*> harmonicPhases;

    template <class T> T& Add()
    {
        all.push_back(std::make_unique<T>());
        return static_cast<T&>(*all.back());
    }
};

struct ZeShapeParameters::Main
{
    ZeSignalGeneratorParameter shape{ZeDoubleLaw::Plain};
    ZeSignalGeneratorParameter customMorph{ZeDoubleLaw::Plain};
    ZeSignalGeneratorParameter stepSequencer{ZeDoubleLaw::Plain};
    ZeSignalGeneratorParameter smoothness{ZeDoubleLaw::Plain};
};

void ZeSignalGeneratorParameter::StoreResetValue()
{
    ZeDoubleParameter::StoreResetValue();
    if (generator != nullptr)
        generator->StoreResetState();
}

void ZeSignalGeneratorParameter::Snapshot()
{
    ZeDoubleParameter::Snapshot();
    if (generator != nullptr)
        generator->ApplySettings();
}

void ZeOscillatorShapeParameter_Choice::Snapshot()
{
    if (generator != nullptr)
        generator->ApplySettings();
}

void ZeOscillatorShapeParameter_Switch::Snapshot()
{
    if (generator != nullptr)
        generator->ApplySettings();
}

void ZeOscillatorShapeParameter_Float::Snapshot()
{
    ZeValueParameter_Float::Snapshot();
    if (generator != nullptr)
        generator->ApplySettings();
}

ZeShapeParameters::ZeShapeParameters()
    : m_main(std::make_unique<Main>())
{
}

ZeShapeParameters::~ZeShapeParameters() = default;

ZeDoubleParameter& ZeShapeParameters::GetShape() noexcept
{
    return m_main->shape;
}

ZeDoubleParameter& ZeShapeParameters::GetCustomMorph() noexcept
{
    return m_main->customMorph;
}

ZeDoubleParameter& ZeShapeParameters::GetStepSequencer() noexcept
{
    return m_main->stepSequencer;
}

ZeDoubleParameter& ZeShapeParameters::GetSmoothness() noexcept
{
    return m_main->smoothness;
}

// [SECTION] main parameters ---------------------------------------------------------------------------

void ZeShapeParameters::Attach(ZeAudioPluginBase* plugin, ZeSignalGenerator* generator, const ZeString& groupText)
{
    m_plugin = plugin;
    m_generator = generator;
    GroupText = groupText;
    if (plugin != nullptr)
    {
        const ZePluginSharedState& options = plugin->GetSharedState();
        m_stepSequencer = options.stepSequencerParameters;
        m_customShape = options.customShapeParameters;
        m_transformationShapes = options.transformationShapeParameters;
        m_shapeHarmonics = options.shapeHarmonicsParameters;
        m_harmonics = options.harmonicsParameters;
    }
    const auto* audioPlugin = dynamic_cast<const ZeAudioPlugin*>(plugin);
    m_compatibilityV10 = audioPlugin != nullptr && audioPlugin->GetAutomationCompatibilityV10();
    m_v10Layout = m_compatibilityV10 && audioPlugin->GetParameterLayoutVersion() < 120600;
    m_mainAutomatable = Automatable || m_v10Layout;
    m_blockAutomatable = m_v10Layout;

    ZeSignalGenerator& g = *generator;
    // Each over a value of the edited settings (what it shows) and the same value of the active
    // settings (what it applies); the edited value is the default.
    const auto main = [&](ZeDoubleParameter& p, const char* name, double maximum, double& edited, double& active)
    {
        p.SetupHiddenRange(nullptr, ZeString::FromLatin1(name), 0.0, maximum, &edited, &active, {}, nullptr,
                           m_mainAutomatable, OrderValue);
        AttachBound(p, plugin, g, ZeSignalGeneratorGroup::Normal);
    };
    main(m_main->shape, "Shape", 15.0, g.edited.value, g.active.value);
    main(m_main->customMorph, "Custom morph", 1.0, g.edited.EnvelopeDepth, g.active.EnvelopeDepth);
    main(m_main->stepSequencer, "Step sequencer", 1.0, g.edited.StepDepth, g.active.StepDepth);
    main(m_main->smoothness, "Smoothness", 1.0, g.edited.Smoothness, g.active.Smoothness);
    FollowSetting(g.SettingEvent(ZeSignalGeneratorSetting::Shape), m_main->shape);
    FollowSetting(g.SettingEvent(ZeSignalGeneratorSetting::Custom), m_main->customMorph);
    FollowSetting(g.SettingEvent(ZeSignalGeneratorSetting::Step), m_main->stepSequencer);
    FollowSetting(g.SettingEvent(ZeSignalGeneratorSetting::Smooth), m_main->smoothness);
    UpdateParameters();
}

bool ZeShapeParameters::UpdateParameters()
{
    if (m_generator == nullptr)
        return false;
    // The compatibility mode keeps the block in every layout (automatable only in the old one).
    if (!m_generator->Assignable && !m_compatibilityV10)
    {
        if (!m_block)
            return false;
        m_block.reset();
        return true;
    }
    if (!m_block)
        MakeBlock();
    return true;
}

// [SECTION] the block ---------------------------------------------------------------------------------

void ZeShapeParameters::MakeBlock()
{
    auto block = std::make_unique<ZeShapeParameterBlock>();
    ZeSignalGenerator& g = *m_generator;
    const auto order = [this](int32_t listed) { return std::max(listed, OrderValue); };
    const bool operationsAutomatable = (Features & 0x08) != 0 && m_blockAutomatable;
    // The generator's section (the window that shows them) of the parameters made next.
    ZeSignalGeneratorGroup section = ZeSignalGeneratorGroup::Steps;
    const auto bound = [&](std::vector<ZeParameter*>& list, const ZeString& name, double minimum, double maximum,
                           double& edited, double& active, int32_t listed, bool automatable)
    {
        // Over a value of the edited settings (what it shows) and the same value of the active
        // settings (what it applies); the edited value is the default.
        auto& p = block->Add<ZeSignalGeneratorParameter>();
        p.SetupHiddenRange(nullptr, name, minimum, maximum, &edited, &active, {}, nullptr, automatable, order(listed));
        AttachBound(p, m_plugin, g, section);
        list.push_back(&p);
        return &p;
    };

    if (m_stepSequencer)
    {
        for (int32_t i = 0; i < 32; ++i)
        {
            auto& p = block->Add<ZeSignalGeneratorParameter>();
            // The steps have no short name of their own (they are never stored one by one); each
            // resets to 0 whatever the step holds now.
            p.SetRange(-1.0, 1.0);
            p.SetDefault(0.0);
            p.SetupHidden(nullptr, Numbered("Value ", i + 1), &g.edited.stepValues[i], &g.active.stepValues[i], {},
                          nullptr, m_blockAutomatable, order(78));
            AttachBound(p, m_plugin, g, section);
            block->stepValues.push_back(&p);
        }
        for (int32_t i = 0; i < 32; ++i)
        {
            auto& p = block->Add<ZeOscillatorShapeParameter_Choice>();
            p.SetupChoice(nullptr, Numbered("Shape ", i + 1), ZeString(), ZeString(), StepShapeNames(),
                          ZeSignalShapeTables::kStepCount, std::clamp(g.stepTypes[i], 0, 36));
            p.BindExternal(&g.stepTypes[i]);
            FinishBound(p, m_plugin, g, order(78), m_blockAutomatable, section);
            block->stepShapes.push_back(&p);
        }
    }
    section = ZeSignalGeneratorGroup::Settings;
    bound(block->transformations, ZeString("Phase"), -1.0, 1.0, g.edited.Phase, g.active.Phase, 78, m_blockAutomatable);
    bound(block->transformations, ZeString("Skew"), -1.0, 1.0, g.edited.Skew, g.active.Skew, 78, m_blockAutomatable);
    bound(block->transformations, ZeString("Full skew"), -1.0, 1.0, g.edited.FullSkew, g.active.FullSkew, 78,
          m_blockAutomatable);
    bound(block->transformations, ZeString("Halve"), -1.0, 1.0, g.edited.Halve, g.active.Halve, 78, m_blockAutomatable);
    {
        auto& invert = block->Add<ZeOscillatorShapeParameter_Switch>();
        // The generator keeps the switch as a bool: its one byte is the switch's byte. The set-up
        // writes its state there, so it takes the generator's own; the switch resets to off.
        invert.SetupHiddenSwitch(nullptr, ZeString("Invert"), reinterpret_cast<uint8_t*>(&g.Invert), g.Invert, {},
                                 nullptr, m_blockAutomatable, order(150000));
        invert.SetDefault(false);
        AttachBound(invert, m_plugin, g, section);
        block->transformations.push_back(&invert);
    }
    std::vector<ZeParameter*> single;
    block->customSample =
        bound(single, ZeString("Custom sample"), 0.0, 1.0, g.edited.Depth, g.active.Depth, 130300, false);

    ZeEnvelope* envelopes[3] = {&g.customShape, &g.transform, &g.amplitudeTransform};
    const bool wanted[3] = {m_customShape, m_transformationShapes, m_transformationShapes};
    for (int32_t i = 0; i < 3; ++i)
    {
        if (!wanted[i])
            continue;
        auto group = std::make_unique<ZeShapeProxyParameterSet>();
        group->Generator = &g;
        group->OrderValue = 90000;
        group->Automatable = (Features & 0x04) != 0 && m_blockAutomatable;
        group->AutomatablePoints = 5;
        group->Attach(m_plugin, envelopes[i], ZeString());
        block->envelopes[i] = std::move(group);
    }
    if (m_shapeHarmonics)
        for (int32_t i = 0; i < 7; ++i)
        {
            bound(block->shapeHarmonics, Numbered("Level ", i + 1), -1.0, 1.0, g.edited.harmonicLevels[i],
                  g.active.harmonicLevels[i], 78, operationsAutomatable);
            bound(block->shapeHarmonics, Numbered("Phase ", i + 1), 0.0, 1.0, g.edited.harmonicPhases[i],
                  g.active.harmonicPhases[i], 78, operationsAutomatable);
        }
    bound(block->postProcessing, ZeString("Scale"), 0.0, 10.0, g.edited.PostScale, g.active.PostScale, 110500,
          operationsAutomatable);
    bound(block->postProcessing, ZeString("Offset"), -1.0, 1.0, g.edited.PostAdd, g.active.PostAdd, 110500,
          operationsAutomatable);
    if ((Features & 0x01) != 0)
    {
        const int32_t listed = g.bandLimited ? 78 : 90000;
        ZeHarmonicSpectrum& e = g.editedSpectrum;
        ZeHarmonicSpectrum& a = g.activeSpectrum;
        section = ZeSignalGeneratorGroup::HarmonicsGenerator;
        bound(block->generator, ZeString("Harmonicity"), -1.0, 1.0, e.Harmonicity, a.Harmonicity, listed,
              m_blockAutomatable);
        bound(block->generator, ZeString("Slope"), -1.0, 1.0, e.Slope, a.Slope, listed, m_blockAutomatable);
        bound(block->generator, ZeString("Fullness"), 0.0, 1.0, e.Fullness, a.Fullness, listed, m_blockAutomatable);
        bound(block->generator, ZeString("Fundamental minimum"), 0.0, 1.0, e.FundamentalMinimum, a.FundamentalMinimum,
              listed, m_blockAutomatable);
        bound(block->generator, ZeString("Sample ratio"), 0.0, 1.0, e.SampleRatio, a.SampleRatio, listed,
              m_blockAutomatable);
        bound(block->postProcessor, ZeString("Sharpen"), -1.0, 1.0, e.Sharpen, a.Sharpen, listed, m_blockAutomatable);
        bound(block->postProcessor, ZeString("Noise"), 0.0, 1.0, e.Noise, a.Noise, listed, m_blockAutomatable);
        bound(block->postProcessor, ZeString("Clean"), 0.0, 1.0, e.Clean, a.Clean, listed, m_blockAutomatable);
        bound(block->postProcessor, ZeString("Compress"), 0.0, 1.0, e.Compress, a.Compress, listed, m_blockAutomatable);
        bound(block->postProcessor, ZeString("Harmonize"), 0.0, 1.0, e.Harmonize, a.Harmonize, listed,
              m_blockAutomatable);
        section = ZeSignalGeneratorGroup::Harmonics;
        if (m_harmonics)
            for (int32_t i = 0; i < 64; ++i)
                for (const bool isPhase : {false, true})
                {
                    auto& p = block->Add<ZeOscillatorShapeParameter_Float>();
                    float* edited = isPhase ? &e.phases[i] : &e.magnitudes[i];
                    float* active = isPhase ? &a.phases[i] : &a.magnitudes[i];
                    // The range and the default (the edited value) first: the hidden set-up keeps them.
                    const ZeString name = Numbered(isPhase ? "Phase " : "Level ", i + 1);
                    p.SetupRange_Float(nullptr, name, ZeString(), ZeString(), 0.0f, 1.0f,
                                       std::clamp(*edited, 0.0f, 1.0f));
                    p.SetupHidden_Float(nullptr, name, edited, active, {}, nullptr, m_blockAutomatable, order(listed));
                    AttachBound(p, m_plugin, g, section);
                    block->harmonics.push_back(&p);
                    (isPhase ? block->harmonicPhases : block->harmonicLevels).push_back(&p);
                }
    }
    m_block = std::move(block);
    FollowGenerator();
}

void ZeShapeParameters::FollowGenerator()
{
    ZeSignalGenerator& g = *m_generator;
    ZeShapeParameterBlock& b = *m_block;
    // Each bound setting follows its own event.
    using S = ZeSignalGeneratorSetting;
    const S transformations[5] = {S::Phase, S::Skew, S::FullSkew, S::Halve, S::Invert};
    for (size_t i = 0; i < 5 && i < b.transformations.size(); ++i)
        FollowSetting(g.SettingEvent(transformations[i]), *b.transformations[i]);
    FollowSetting(g.SettingEvent(S::Depth), *b.customSample);
    FollowSetting(g.SettingEvent(S::Scale), *b.postProcessing[0]);
    FollowSetting(g.SettingEvent(S::Offset), *b.postProcessing[1]);
    using H = ZeHarmonicsGeneratorSetting;
    const H generator[5] = {H::Harmonicity, H::Slope, H::Fullness, H::FundamentalMinimum, H::SampleRatio};
    const H postProcessor[5] = {H::Sharpen, H::Noise, H::Clean, H::Compress, H::Harmonize};
    for (size_t i = 0; i < 5 && i < b.generator.size(); ++i)
        FollowSetting(g.HarmonicsGeneratorEvent(generator[i]), *b.generator[i]);
    for (size_t i = 0; i < 5 && i < b.postProcessor.size(); ++i)
        FollowSetting(g.HarmonicsGeneratorEvent(postProcessor[i]), *b.postProcessor[i]);

    // The indexed sets (steps, harmonic operations, harmonics) follow the generator's refresh events
    // through the group's handlers, subscribed once for the sets that exist. The receiver is the
    // group's shape parameter, which lives as long as the group; the handlers look the block up at
    // each call, as it may be gone by then.
    ZeParameter* receiver = &m_main->shape;
    ZeGlobalEventLock lock;
    if (!b.stepValues.empty())
    {
        g.OnStepValue.AddHandlerUnique(receiver,
                                       [this](ZeSignalGeneratorEventArgs& a) { OnStepChanged(a.step, false); });
        g.OnStepType.AddHandlerUnique(receiver, [this](ZeSignalGeneratorEventArgs& a) { OnStepChanged(a.step, true); });
    }
    if (!b.shapeHarmonics.empty())
    {
        g.OnHarmonicLevel.AddHandlerUnique(receiver, [this](ZeSignalGeneratorEventArgs& a)
                                           { OnHarmonicOperationChanged(a.step, false); });
        g.OnHarmonicPhase.AddHandlerUnique(receiver, [this](ZeSignalGeneratorEventArgs& a)
                                           { OnHarmonicOperationChanged(a.step, true); });
    }
    if (!b.harmonicLevels.empty())
    {
        g.OnMagnitudesChanged.AddHandlerUnique(receiver, [this](ZeSignalGeneratorEventArgs& a)
                                               { OnHarmonicLevelChanged(a.step); });
        g.OnPhasesChanged.AddHandlerUnique(receiver,
                                           [this](ZeSignalGeneratorEventArgs& a) { OnHarmonicPhaseChanged(a.step); });
    }
}

void ZeShapeParameters::OnStepChanged(int32_t index, bool type)
{
    if (m_block)
        NotifyIndexed(type ? m_block->stepShapes : m_block->stepValues, index);
}

void ZeShapeParameters::OnHarmonicOperationChanged(int32_t index, bool phase)
{
    // The operations' list holds level 1, phase 1, level 2 ...
    if (m_block && index >= 0)
        NotifyIndexed(m_block->shapeHarmonics, 2 * index + (phase ? 1 : 0));
}

int32_t ZeShapeParameters::GetBlockParameterCount() const noexcept
{
    return m_block ? static_cast<int32_t>(m_block->all.size()) : 0;
}

ZeParameter* ZeShapeParameters::FindBlockParameter(const ZeString& name) const
{
    if (!m_block)
        return nullptr;
    for (const auto& p : m_block->all)
        if (p->GetName(false) == name)
            return p.get();
    return nullptr;
}

bool ZeShapeParameters::IsAnyTargeted(ZeAudioPlugin& root)
{
    if (m_generator == nullptr || !m_generator->Assignable)
        return false;
    if (m_block)
    {
        // In the order of creation; the envelope groups after the custom sample, as created.
        for (const auto& p : m_block->all)
        {
            if (root.IsParameterTargeted(p.get()))
                return true;
            if (p.get() == m_block->customSample)
                for (const auto& group : m_block->envelopes)
                    if (group && group->IsAnyTargeted(root))
                        return true;
        }
    }
    m_generator->Assignable = false;
    return false;
}

// [SECTION] registration ------------------------------------------------------------------------------

ZeDoubleParameter* ZeShapeParameters::GetSettingParameter(ZeSignalGeneratorSetting setting) noexcept
{
    switch (setting)
    {
    case ZeSignalGeneratorSetting::Shape: return &GetShape();
    case ZeSignalGeneratorSetting::Custom: return &GetCustomMorph();
    case ZeSignalGeneratorSetting::Step: return &GetStepSequencer();
    case ZeSignalGeneratorSetting::Smooth: return &GetSmoothness();
    default: return nullptr;
    }
}

void ZeShapeParameters::RegisterParameters(ZeAudioPluginBase* plugin)
{
    // An editor of the generator connects its knobs to this object's parameters (the plug-in
    // editor's ZeParameterControls::ConnectEditorControl).
    if (m_generator != nullptr)
        m_generator->ownerParameter = this;
    if (plugin == nullptr)
        return;
    for (ZeDoubleParameter* p : {&m_main->shape, &m_main->customMorph, &m_main->stepSequencer, &m_main->smoothness})
        plugin->AddParameter(p, GroupText);
    if (!m_block)
        return;
    ZeShapeParameterBlock& b = *m_block;
    const auto add = [plugin](const std::vector<ZeParameter*>& list, const ZeString& group)
    {
        for (ZeParameter* p : list)
            plugin->AddParameter(p, group);
    };
    plugin->AddParameter(b.customSample, GroupText);
    const ZeString steps = JoinGroup(GroupText, "Step sequencer");
    add(b.stepValues, steps);
    add(b.stepShapes, steps);
    add(b.transformations, JoinGroup(GroupText, "Transformations"));
    if ((Features & 0x02) != 0)
    {
        const char* const names[3] = {"Custom shape", "Shape transformation", "Shape amplitude transformation"};
        for (int32_t i = 0; i < 3; ++i)
            if (b.envelopes[i])
            {
                b.envelopes[i]->GroupText = JoinGroup(GroupText, names[i]);
                b.envelopes[i]->RegisterParameters(plugin);
            }
    }
    add(b.shapeHarmonics, JoinGroup(GroupText, "Shape harmonics"));
    add(b.postProcessing, JoinGroup(GroupText, "Shape post-processing"));
    add(b.generator, JoinGroup(GroupText, "Generator"));
    add(b.postProcessor, JoinGroup(GroupText, "Post-processor"));
    add(b.harmonics, JoinGroup(GroupText, "Harmonics"));
}

// [SECTION] harmonics handlers ------------------------------------------------------------------------

void ZeShapeParameters::OnHarmonicLevelChanged(int32_t index)
{
    OnHarmonicChanged(index, false);
}

void ZeShapeParameters::OnHarmonicPhaseChanged(int32_t index)
{
    OnHarmonicChanged(index, true);
}

void ZeShapeParameters::OnHarmonicChanged(int32_t index, bool phase)
{
    if (m_block)
    {
        const auto& list = phase ? m_block->harmonicPhases : m_block->harmonicLevels;
        if (index >= 0 && index < static_cast<int32_t>(list.size()))
        {
            list[static_cast<size_t>(index)]->NotifyChange(true, false, true);
            return;
        }
    }
    if (m_generator == nullptr || index < 0 || index >= ZeHarmonicSpectrum::kCount)
        return;
    ZeHarmonicSpectrum& active = m_generator->activeSpectrum;
    const ZeHarmonicSpectrum& edited = m_generator->editedSpectrum;
    (phase ? active.phases : active.magnitudes)[index] = (phase ? edited.phases : edited.magnitudes)[index];
    m_generator->SetChanged();
}
