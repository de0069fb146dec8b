// Tests of an ADSR's parameter block: the voices' own values with their modulation, the release
// read again at the note end, and the tremolo values per block.
#include "plugin/parameters/kinds/ZeADSRParameters.h"

#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "synthesis/ZeVoiceContext.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{

/// A source holding one value for every sample; counts its renderings.
class CountingSource : public ZeModulationSource
{
public:
    explicit CountingSource(float v)
        : value(v)
    {
    }
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* out, int32_t n) noexcept override
    {
        ++renders;
        for (int32_t i = 0; i < n; ++i)
            out[i] = value;
    }
    float value;
    int32_t renders = 0;
};

std::unique_ptr<ZeParameterModulation> SourceModulation(ZeModulationSource& source, float amount)
{
    auto m = std::make_unique<ZeParameterModulation>();
    m->enabled = true;
    m->directSlots.push_back({&source, amount});
    m->directCount = 1;
    return m;
}

/// An ADSR at 48 kHz with Attack (0..1 s, 0.02 s), Sustain (0.25), Release (0.1 s) and Tremolo
/// (depth 0) given by parameters; the other values come from the ADSR.
struct AdsrFixture
{
    AdsrFixture()
        : block(adsr)
    {
        adsr.sampleRate = 48000.0;
        adsr.effective = adsr.settings;
        adsr.Update();
        attack.SetupRange(nullptr, ZeString("Attack"), ZeString("A"), ZeString(), 0.0, 1.0, 0.02);
        sustain.SetupRange(nullptr, ZeString("Sustain"), ZeString("S"), ZeString(), 0.0, 1.0, 0.25);
        release.SetupRange(nullptr, ZeString("Release"), ZeString("R"), ZeString(), 0.0, 1.0, 0.1);
        tremolo.SetupRange(nullptr, ZeString("Tremolo"), ZeString("T"), ZeString(), 0.0, 1.0, 0.0);
        block.SetParameter(ZeADSRParameters::Attack, &attack);
        block.SetParameter(ZeADSRParameters::Sustain, &sustain);
        block.SetParameter(ZeADSRParameters::Release, &release);
        block.SetParameter(ZeADSRParameters::Tremolo, &tremolo);
        adsr.parameters = &block;
    }
    ZeADSR adsr;
    ZeADSRParameters block;
    ZeDoubleParameter attack;
    ZeDoubleParameter sustain;
    ZeDoubleParameter release;
    ZeDoubleParameter tremolo;
    ZeVoiceContext context;
};

} // namespace

TEST(ZeADSRParametersTest, AVoiceWithAContextTakesItsOwnModulatedValues)
{
    AdsrFixture f;
    ZeADSRVoice plain;
    f.adsr.StartVoice(plain, 0.0, nullptr);
    EXPECT_FALSE(plain.ownValues) << "no context: the template";
    EXPECT_NEAR(plain.attackEnd - plain.attackStart, 480.0, 1e-6);

    ZeADSRVoice voice;
    f.adsr.StartVoice(voice, 0.0, &f.context);
    EXPECT_TRUE(voice.ownValues);
    EXPECT_DOUBLE_EQ(voice.values.Attack, 0.02);
    EXPECT_DOUBLE_EQ(voice.values.Decay, f.adsr.effective.Decay) << "no parameter: the ADSR's value";
    EXPECT_DOUBLE_EQ(voice.sustain, 0.25);
    EXPECT_NEAR(voice.attackEnd - voice.attackStart, 960.0, 1e-6);

    // The attack's modulation moves this voice's attack.
    CountingSource source(0.1f);
    f.attack.SetModulation(SourceModulation(source, 1.0f));
    ZeADSRVoice modulated;
    f.adsr.StartVoice(modulated, 0.0, &f.context);
    EXPECT_NEAR(modulated.values.Attack, 0.12, 1e-7);
    EXPECT_NEAR(modulated.attackEnd - modulated.attackStart, 0.12 * 48000.0, 0.01);
}

TEST(ZeADSRParametersTest, AModulatedReleaseIsReadAgainAtTheNoteEnd)
{
    AdsrFixture f;
    ZeADSRVoice voice;
    f.adsr.StartVoice(voice, 0.0, &f.context);
    const double before = voice.end - voice.releaseStart;
    EXPECT_NEAR(before, 0.1 * 48000.0, 0.01);

    // Without modulation a note end keeps the release the voice started with.
    f.release.SetValue(0.5);
    f.release.Snapshot();
    f.adsr.ReleaseVoice(voice, 0.0, true, &f.context);
    EXPECT_NEAR(voice.end - voice.releaseStart, before, 1e-9);

    CountingSource source(0.2f);
    f.release.SetModulation(SourceModulation(source, 1.0f));
    ZeADSRVoice second;
    f.adsr.StartVoice(second, 0.0, &f.context);
    f.release.SetValue(0.1);
    f.release.Snapshot();
    f.adsr.ReleaseVoice(second, 0.0, true, &f.context);
    EXPECT_TRUE(second.releasePending);
    EXPECT_NEAR(second.values.Release, 0.3, 1e-7) << "the value now, with the modulation";
    EXPECT_NEAR(second.end - second.releaseStart, 0.3 * 48000.0, 0.01);

    // A voice on the template keeps the template's release.
    ZeADSRVoice plain;
    f.adsr.StartVoice(plain, 0.0, nullptr);
    const double templateRelease = plain.end - plain.releaseStart;
    f.adsr.ReleaseVoice(plain, 0.0, true, &f.context);
    EXPECT_NEAR(plain.end - plain.releaseStart, templateRelease, 1e-9);
}

TEST(ZeADSRParametersTest, TremoloValuesPerBlock)
{
    AdsrFixture f;
    ZeADSRVoice voice;
    f.adsr.StartVoice(voice, 0.0, &f.context);
    f.adsr.UpdateVoiceTremolo(voice, 120.0, &f.context, 0);
    EXPECT_FALSE(voice.tremoloActive);
    EXPECT_DOUBLE_EQ(voice.rate, f.adsr.effective.TremoloRate) << "no parameter: the ADSR's rate";

    // A changed depth: the block starts from the previous value (the ramp start).
    f.tremolo.SetValue(0.5);
    f.tremolo.Snapshot();
    f.adsr.UpdateVoiceTremolo(voice, 120.0, &f.context, 0);
    EXPECT_DOUBLE_EQ(voice.depth, 0.5) << "a new note reads the value itself";
    EXPECT_TRUE(voice.tremoloActive);

    CountingSource source(0.25f);
    f.tremolo.SetModulation(SourceModulation(source, 1.0f));
    f.tremolo.SetRampWhileModulated(true);
    const double rampStart = f.tremolo.GetRampStart();
    f.adsr.UpdateVoiceTremolo(voice, 120.0, &f.context, 64);
    EXPECT_NEAR(voice.depth, rampStart + 0.25, 1e-7);
    EXPECT_EQ(source.renders, 1) << "the block's modulation, rendered once";

    // Read once: the flag asks for the single modulated value.
    f.tremolo.SetFlag(ZeParameterFlag::SingleValueModulation, true);
    f.adsr.UpdateVoiceTremolo(voice, 120.0, &f.context, 64);
    EXPECT_NEAR(voice.depth, rampStart + 0.25, 1e-7);
    EXPECT_EQ(source.renders, 2);

    // A voice on the template keeps the template's tremolo.
    ZeADSRVoice plain;
    f.adsr.StartVoice(plain, 0.0, nullptr);
    f.adsr.UpdateVoiceTremolo(plain, 120.0, &f.context, 64);
    EXPECT_FALSE(plain.tremoloActive);
    EXPECT_EQ(source.renders, 2);

    // A modulation taking the depth to 0 switches the tremolo off.
    source.value = -1.0f;
    f.adsr.UpdateVoiceTremolo(voice, 120.0, &f.context, 64);
    EXPECT_DOUBLE_EQ(voice.depth, 0.0);
    EXPECT_FALSE(voice.tremoloActive);
}
