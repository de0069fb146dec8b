// ZeShapeParameters: an oscillator or LFO shape (a signal generator) offered as host parameters:
// four main parameters and, on demand, the block of advanced shape parameters.
#pragma once

#include "core/text/ZeString.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFloatParameter.h"

#include <cstdint>
#include <memory>

enum class ZeSignalGeneratorSetting : int32_t;
class ZeAudioPlugin;
class ZeAudioPluginBase;
class ZeDoubleParameter;
class ZeParameter;
class ZeSignalGenerator;
struct ZeShapeParameterBlock;

/// A floating parameter over one setting of a signal generator (borrowed, set by its owner): keeping
/// its reset value also keeps the generator's whole state as the one its reset returns to.
class ZeSignalGeneratorParameter final : public ZeDoubleParameter
{
public:
    explicit ZeSignalGeneratorParameter(ZeDoubleLaw law = ZeDoubleLaw::Percent)
        : ZeDoubleParameter(law)
    {
    }
    /// The current value becomes the reset value, then the generator stores its reset state.
    void StoreResetValue() override;
    /// The processing value jumps to the current one, and the generator's edited settings become
    /// its active ones.
    void Snapshot() override;
    ZeSignalGenerator* generator = nullptr;
};

/// A step's shape among the generator's step shapes, bound to the generator's own step type. It has
/// no processing value of its own: the jump to the current value only makes the generator's edited
/// settings its active ones.
class ZeOscillatorShapeParameter_Choice final : public ZeChoiceParameter
{
public:
    void Snapshot() override;
    ZeSignalGenerator* generator = nullptr;
};

/// The generator's "Invert" switch, bound to the generator's own flag; its jump as the choice's.
class ZeOscillatorShapeParameter_Switch final : public ZeSwitchParameter
{
public:
    void Snapshot() override;
    ZeSignalGenerator* generator = nullptr;
};

/// A level or phase of the generator's harmonics (single precision): the jump of its processing
/// value, then the generator's edited settings become its active ones.
class ZeOscillatorShapeParameter_Float final : public ZeValueParameter_Float
{
public:
    void Snapshot() override;
    ZeSignalGenerator* generator = nullptr;
};

/// The parameters of one signal generator. Every parameter is bound to the generator's own value
/// (the edited settings, which the editor shows) and writes what it applies into the generator's
/// working value (the active settings, which processing reads); a change marks the generator
/// changed. The generator stores the values itself, so the parameters are not stored. The block of
/// advanced parameters exists while the generator's "Assignable" option (or the V10 automation
/// compatibility) is on; after it is made or removed the owner rebuilds the plug-in's host list.
/// The plug-in and the generator are borrowed; the parameters are owned. GUI thread.
class ZeShapeParameters
{
public:
    ZeShapeParameters();
    virtual ~ZeShapeParameters();
    ZeShapeParameters(const ZeShapeParameters&) = delete;
    ZeShapeParameters& operator=(const ZeShapeParameters&) = delete;

    /// Remembers plug-in, generator and group text, copies the plug-in's five shape options, binds
    /// the four main parameters, then UpdateParameters.
    void Attach(ZeAudioPluginBase* plugin, ZeSignalGenerator* generator, const ZeString& groupText);
    /// Makes or deletes the block to match the generator's option: true when a block exists now or
    /// one was deleted, false when there is none and was none.
    bool UpdateParameters();
    /// Adds the parameters to the plug-in's host list under their group texts.
    virtual void RegisterParameters(ZeAudioPluginBase* plugin);
    /// Whether the root plug-in reports any parameter of the block as targeted (the envelope groups
    /// answer for their points); when none is, the generator's "Assignable" option is switched off.
    /// False while the option is off.
    bool IsAnyTargeted(ZeAudioPlugin& root);
    /// The harmonics generator's level (phase) i changed elsewhere: the parameter announces it, or
    /// without one the working value takes the stored one and the generator is marked changed.
    void OnHarmonicLevelChanged(int32_t index);
    void OnHarmonicPhaseChanged(int32_t index);

    /// The parameters the block holds now (0 without a block), the envelope groups' points aside.
    int32_t GetBlockParameterCount() const noexcept;
    bool HasBlock() const noexcept { return m_block != nullptr; }
    ZeDoubleParameter& GetShape() noexcept;
    ZeDoubleParameter& GetCustomMorph() noexcept;
    ZeDoubleParameter& GetStepSequencer() noexcept;
    ZeDoubleParameter& GetSmoothness() noexcept;
    /// A parameter of the block by its name (the first of that name), or null.
    ZeParameter* FindBlockParameter(const ZeString& name) const;
    /// The parameter of one of the four main settings (Shape, Custom, Step, Smooth), whose
    /// editor knob follows it; null for the other settings.
    ZeDoubleParameter* GetSettingParameter(ZeSignalGeneratorSetting setting) noexcept;

    // Set by the owner before Attach.
    int32_t OrderValue = 0;
    bool Automatable = false;
    /// Bit 0 generator, post-processor and harmonics parameters; bit 1 register the shape
    /// envelopes' points; bit 2 points automatable; bit 3 harmonic operations and post-processing
    /// automatable (bits 2 and 3 only with the block automatable).
    uint8_t Features = 0;
    ZeString GroupText;

private:
    struct Main;
    void MakeBlock();
    void OnHarmonicChanged(int32_t index, bool phase);
    /// Subscribes the block's parameters and the group's handlers to the generator's events.
    void FollowGenerator();
    /// The step sequencer's value (type) of step i changed in its window.
    void OnStepChanged(int32_t index, bool type);
    /// The settings window's harmonic operation i (0 .. 6) changed its level (phase).
    void OnHarmonicOperationChanged(int32_t index, bool phase);

    ZeAudioPluginBase* m_plugin = nullptr;
    ZeSignalGenerator* m_generator = nullptr;
    std::unique_ptr<Main> m_main;
    std::unique_ptr<ZeShapeParameterBlock> m_block;
    bool m_stepSequencer = true;
    bool m_customShape = true;
    bool m_transformationShapes = true;
    bool m_shapeHarmonics = true;
    bool m_harmonics = true;
    /// The plug-in's automation compatibility mode for V10, whatever its layout: it keeps the block.
    bool m_compatibilityV10 = false;
    bool m_v10Layout = false;
    bool m_mainAutomatable = false;
    bool m_blockAutomatable = false;
};
