// Tests of ADSR voices: start, retrigger, immediate and normal release, and the block rendering
// against the per-sample evaluation, with and without the tremolo.
#include "core/threads/ZeLock.h"
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeVoiceContext.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{

/// The default ADSR at 48 kHz: attack 480 samples, decay to sustain 0.5 at 960, release from 3360
/// to 5760.
void Prepare(ZeADSR& adsr)
{
    adsr.sampleRate = 48000.0;
    adsr.effective = adsr.settings;
    adsr.Update();
}

// The voice keeps its position between calls, so successive calls render one continuous note. A
// step of 0.5 moves the envelope half a sample for each output sample.
std::vector<float> RenderVoice(ZeADSR& adsr, ZeADSRVoice& voice, int32_t n, double step = 1.0)
{
    // The fill value lies outside the envelope's range, so a sample that the block leaves
    // unwritten fails the comparison.
    std::vector<float> out(static_cast<size_t>(n), -7.0f);
    adsr.ProcessBlock(voice, out.data(), n, step);
    return out;
}

} // namespace

TEST(ZeADSRVoiceTest, NeverStartedVoiceRendersZerosAndFinishesOnRelease)
{
    ZeADSR adsr;
    Prepare(adsr);
    ZeADSRVoice voice;
    // This position marks a voice that was never started, which both rendering paths have to
    // answer with zeros.
    ASSERT_EQ(voice.position, -1e50);
    for (float v : RenderVoice(adsr, voice, 64))
        EXPECT_EQ(v, 0.0f);
    std::vector<float> perSample(16, -7.0f);
    adsr.ProcessBlockPerSample(voice, perSample.data(), 16, 1.0);
    for (float v : perSample)
        EXPECT_EQ(v, 0.0f);
    // With no sounding note there is nothing to fade, so the release finishes the voice at once
    // and leaves nothing pending for a later block.
    adsr.ReleaseVoice(voice, 0.0, true, nullptr);
    EXPECT_TRUE(voice.finished);
    EXPECT_FALSE(voice.releasePending);
}

TEST(ZeADSRVoiceTest, StagesAndImmediateReleaseFromTheSustain)
{
    ZeADSR adsr;
    Prepare(adsr);
    ZeADSRVoice voice;
    EXPECT_EQ(adsr.StartVoice(voice, 0.0, nullptr), 1.0) << "no fade-in: full tremolo depth at once";
    EXPECT_EQ(voice.position, 0.0);
    // 1000 samples cover the attack (0 to 480), the decay (480 to 960) and 40 samples of sustain.
    // Sample 240 is halfway up the attack, hence 0.5.
    const std::vector<float> head = RenderVoice(adsr, voice, 1000);
    EXPECT_NEAR(head[0], 0.0f, 1e-6f);
    EXPECT_NEAR(head[240], 0.5f, 1e-3f);
    EXPECT_NEAR(head[480], 1.0f, 1e-3f);
    EXPECT_NEAR(head[999], 0.5f, 1e-6f);
    EXPECT_NEAR(voice.position, voice.decayEnd, 1e-9) << "the sustain holds the position";

    // The call only marks the release as pending; the next rendered sample takes it up. That is
    // why tail[0] is still at the sustain level and the fall begins at tail[1].
    adsr.ReleaseVoice(voice, 0.0, true, nullptr);
    EXPECT_TRUE(voice.releasePending);
    const std::vector<float> tail = RenderVoice(adsr, voice, 8);
    EXPECT_NEAR(tail[0], 0.5f, 1e-6f) << "one more sustain sample";
    EXPECT_TRUE(voice.inRelease);
    // The scale is the level at the release divided by the sustain level, here 0.5 / 0.5.
    EXPECT_NEAR(voice.releaseScale, 1.0, 1e-6);
    EXPECT_LT(tail[7], tail[1]);
    // One sample of release falls by 0.5 / 2400, about 0.0002. The tolerance is ten times that, so
    // this line rules out a jump in level, while the comparison above it shows the fall.
    EXPECT_NEAR(tail[1], 0.5f * (1.0f - 1.0f / 2400.0f), 2e-3f);
    // A release that already runs is not started again.
    adsr.ReleaseVoice(voice, 0.0, true, nullptr);
    EXPECT_TRUE(voice.inRelease);
    EXPECT_FALSE(voice.finished);
}

TEST(ZeADSRVoiceTest, ReleaseWithoutImmediateWaitsForTheDecay)
{
    ZeADSR adsr;
    adsr.immediateRelease = false;
    Prepare(adsr);
    ZeADSRVoice voice;
    adsr.StartVoice(voice, 0.0, nullptr);
    RenderVoice(adsr, voice, 100);
    adsr.ReleaseVoice(voice, 0.0, true, nullptr);
    // The countdown holds what is left until the decay ends: 960 - 100 = 860 samples.
    EXPECT_NEAR(voice.countdown, voice.decayEnd - 100.0, 1e-9);
    // Exactly the counted 860 samples, so the last one is evaluated at position 959, one decay
    // step of 0.5 / 480 above the sustain. The release itself needs one sample more.
    const std::vector<float> rest = RenderVoice(adsr, voice, 860);
    EXPECT_FALSE(voice.inRelease);
    EXPECT_NEAR(rest[859], 0.5f + 0.5f / 480.0f, 1e-5f) << "attack, hold and decay ran to the end";
    EXPECT_NEAR(voice.position, voice.decayEnd, 1e-9);
    RenderVoice(adsr, voice, 1);
    EXPECT_TRUE(voice.inRelease);
}

TEST(ZeADSRVoiceTest, Retrigger)
{
    ZeADSR adsr;
    Prepare(adsr);
    ZeADSRVoice voice;
    adsr.StartVoice(voice, 0.0, nullptr);
    RenderVoice(adsr, voice, 100);
    adsr.StartVoice(voice, 0.0, nullptr);
    EXPECT_DOUBLE_EQ(voice.position, 100.0) << "still in its attack: the position is kept";

    // From position 100 this runs past 960 into the sustain. The restart then looks for the place
    // in the attack that has the current level, so that the sound goes on without a jump: 0.5 x
    // 480 = 240.
    RenderVoice(adsr, voice, 2000);
    adsr.StartVoice(voice, 0.0, nullptr);
    // Level 0.5 on a straight attack from 0 to 1 over 480 samples.
    EXPECT_NEAR(voice.position, 240.0, 1e-6);
    EXPECT_NEAR(RenderVoice(adsr, voice, 1)[0], 0.5f, 1e-3f);

    // A shaped attack finds the level by bisection.
    ZeADSR shaped;
    // On a curved attack the level 0.5 need not lie at 240, so the checks below ask only for a
    // position inside the attack and for the level that sounds there.
    shaped.settings.AttackShape = 0.6;
    Prepare(shaped);
    ZeADSRVoice second;
    shaped.StartVoice(second, 0.0, nullptr);
    RenderVoice(shaped, second, 2000);
    shaped.StartVoice(second, 0.0, nullptr);
    EXPECT_GT(second.position, 0.0);
    EXPECT_LT(second.position, 480.0);
    EXPECT_NEAR(RenderVoice(shaped, second, 1)[0], 0.5f, 1e-3f);

    // A waiting time before the start.
    ZeADSRVoice third;
    // Samples 0 to 4 are the wait. Sample 5 is the attack's own start, at level 0, so the first
    // sample that must be above zero is number 6.
    adsr.StartVoice(third, 5.0, nullptr);
    const std::vector<float> waiting = RenderVoice(adsr, third, 7);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(waiting[static_cast<size_t>(i)], 0.0f);
    EXPECT_GT(waiting[6], 0.0f);
}

TEST(ZeADSRVoiceTest, BlockRenderingEqualsThePerSampleEvaluation)
{
    struct Case
    {
        const char* name;
        double tremolo;
        bool inDecay;
        bool inRelease;
        double fadeIn;
        double step;
    } cases[] = {
        {"plain", 0.0, false, false, 0.0, 1.0},
        {"plain, slower", 0.0, false, false, 0.0, 0.5},
        {"tremolo in the sustain", 0.3, false, false, 0.0, 1.0},
        {"tremolo from the decay into the release", 0.4, true, true, 0.01, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeADSR adsr;
        adsr.settings.Tremolo = c.tremolo;
        adsr.settings.TremoloFadeIn = c.fadeIn;
        adsr.tremoloInDecayStage = c.inDecay;
        adsr.tremoloInReleaseStage = c.inRelease;
        Prepare(adsr);
        ZeADSRVoice block;
        ZeADSRVoice single;
        // A wait of 3 samples puts the start of the attack inside the first chunk, not on its
        // edge.
        adsr.StartVoice(block, 3.0, nullptr);
        adsr.StartVoice(single, 3.0, nullptr);
        std::vector<float> a;
        std::vector<float> b;
        for (int32_t chunk = 0; chunk < 60; ++chunk)
        {
            // 3000 samples reach the sustain even at step 0.5 (about 1500 envelope samples, past
            // 960). The 3000 after the release outlast its 2400 at step 1, but at step 0.5 they
            // end in the middle of it.
            if (chunk == 30)
            {
                adsr.ReleaseVoice(block, 0.0, true, nullptr);
                adsr.ReleaseVoice(single, 0.0, true, nullptr);
            }
            const std::vector<float> out = RenderVoice(adsr, block, 100, c.step);
            a.insert(a.end(), out.begin(), out.end());
            // Only the single values are floored at 0 here. The block's output is compared as it
            // comes, so it must not go below zero by more than the tolerance.
            for (int32_t i = 0; i < 100; ++i)
                b.push_back(std::max(0.0f, static_cast<float>(adsr.NextValue(single, c.step))));
        }
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 5e-4f) << "sample " << i;
        EXPECT_EQ(block.inRelease, single.inRelease);
    }
}

TEST(ZeADSRVoiceTest, TremoloStopsAtTheReleaseUnlessItGoesOn)
{
    ZeADSR adsr;
    adsr.settings.Tremolo = 0.4;
    Prepare(adsr);
    ZeADSRVoice voice;
    adsr.StartVoice(voice, 0.0, nullptr);
    std::vector<float> out(3000);
    adsr.ProcessBlock(voice, out.data(), 3000, 1.0);
    adsr.ReleaseVoice(voice, 0.0, true, nullptr);
    // This call takes up the pending release: it answers the last sustain sample, tremolo
    // included, and leaves the voice in its release.
    const double last = adsr.NextValue(voice, 1.0);
    ASSERT_TRUE(voice.inRelease);
    // The release starts from the level with the last dip (the sustain 0.5 less it).
    EXPECT_NEAR(voice.releaseScale, last / 0.5, 1e-9);
    const double first = adsr.NextValue(voice, 1.0);
    const double second = adsr.NextValue(voice, 1.0);
    EXPECT_LT(second, first);

    // A random tremolo phase comes from the voice's seed.
    adsr.tremoloRandomPhase = true;
    ZeVoiceContext context;
    context.seed = 12345;
    ZeADSRVoice random;
    // The start draws from the context's seed and writes the advanced seed back, so the next voice
    // started with this context gets another one.
    adsr.StartVoice(random, 0.0, &context);
    EXPECT_NE(context.seed, 12345u);
    EXPECT_GE(random.tremoloPhase, 0.0);
    EXPECT_LT(random.tremoloPhase, 1.0);
    // Own per-voice values build the voice's own envelope.
    ZeADSRSettings values = adsr.effective;
    // 0.02 s at 48 kHz are 960 samples, against 480 for the shared envelope, so attackEnd shows
    // which of the two the voice uses.
    values.Attack = 0.02;
    ZeADSRVoice own;
    // The random phase is still switched on, so a start also has to cope with having no context to
    // take a seed from.
    adsr.StartVoice(own, 0.0, nullptr, &values);
    EXPECT_TRUE(own.ownValues);
    EXPECT_NEAR(own.attackEnd, 960.0, 1e-9);
}

TEST(ZeADSRVoiceTest, AFadeInShorterThanTwoSamplesStartsAtFullDepth)
{
    struct Case
    {
        double fadeInSamples;
        double fade;
    } cases[] = {{0.0, 1.0}, {1.0, 1.0}, {1.9, 1.0}, {2.0, 0.0}, {960.0, 0.0}};
    // The fade value is both returned and kept in the voice: 1 is full depth at once, 0 a fade
    // that begins from nothing. Two samples is the first length that fades.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fadeInSamples);
        ZeADSR adsr;
        adsr.settings.Tremolo = 0.3;
        adsr.settings.TremoloFadeIn = c.fadeInSamples / 48000.0;
        Prepare(adsr);
        ZeADSRVoice voice;
        EXPECT_EQ(adsr.StartVoice(voice, 0.0, nullptr), c.fade);
        EXPECT_EQ(voice.tremoloFade, c.fade);
    }
}

TEST(ZeADSRVoiceTest, VoicesOfTheirOwnValuesSoundAsOnAFreshEnvelopeNoteAfterNote)
{
    // One ADSR builds every note's own envelope through the same kept envelope, whose number of
    // points changes with the stages in use; each note sounds as it does on an ADSR of its own.
    ZeADSRSettings plain;
    ZeADSRSettings delayedAndHeld = plain;
    delayedAndHeld.Delay = 0.002;
    delayedAndHeld.Hold = 0.003;
    delayedAndHeld.HoldLevel = 0.8;
    ZeADSRSettings silentSustain = plain;
    silentSustain.Sustain = 0.0;
    silentSustain.Attack = 0.004;
    ZeADSR shared;
    Prepare(shared);
    // The order matters: the number of points grows, stays the same, then shrinks again, and the
    // last note repeats the first, so points left over from an earlier note would show.
    for (const ZeADSRSettings* values : {&plain, &delayedAndHeld, &delayedAndHeld, &silentSustain, &plain})
    {
        ZeADSR fresh;
        Prepare(fresh);
        ZeADSRVoice a, b;
        shared.StartVoice(a, 0.0, nullptr, values);
        fresh.StartVoice(b, 0.0, nullptr, values);
        // Compared for exact equality. After 600 samples none of the notes has reached its sustain
        // (the earliest would at 192 + 480 = 672), so each release below starts from a moving
        // level.
        EXPECT_EQ(RenderVoice(shared, a, 600), RenderVoice(fresh, b, 600));
        shared.ReleaseVoice(a, 0.0, true, nullptr);
        fresh.ReleaseVoice(b, 0.0, true, nullptr);
        EXPECT_EQ(RenderVoice(shared, a, 3000), RenderVoice(fresh, b, 3000));
    }
}

TEST(ZeADSRVoiceTest, AStepPerSampleMovesTheVoiceAsSingleSamplesWithThoseStepsDo)
{
    ZeADSR adsr;
    Prepare(adsr);
    ZeADSRVoice never;
    std::vector<float> steps(64, 1.0f);
    std::vector<float> silent(64, -7.0f);
    adsr.ProcessBlockWithSteps(never, silent.data(), 64, steps.data());
    for (float v : silent)
        EXPECT_EQ(v, 0.0f) << "a voice not started gives zeros";

    // Through the attack, the decay and into the sustain with a speed that swings between 0.5 and 1.5.
    constexpr int32_t n = 1200;
    steps.resize(n);
    // The steps add up to about 1208 envelope samples, enough to pass the decay's end at 960.
    for (int32_t i = 0; i < n; ++i)
        steps[static_cast<size_t>(i)] = static_cast<float>(1.0 + 0.5 * std::sin(0.01 * i));
    ZeADSRVoice voice;
    ZeADSRVoice reference;
    adsr.StartVoice(voice, 0.0, nullptr);
    adsr.StartVoice(reference, 0.0, nullptr);
    std::vector<float> out(n, -7.0f);
    adsr.ProcessBlockWithSteps(voice, out.data(), n, steps.data());
    // The reference renders blocks of one sample, each with its own step, so both voices take the
    // same path through the envelope.
    for (int32_t i = 0; i < n; ++i)
    {
        float expected = -7.0f;
        adsr.ProcessBlockPerSample(reference, &expected, 1, steps[static_cast<size_t>(i)]);
        ASSERT_NEAR(out[static_cast<size_t>(i)], expected, 1e-6) << i;
    }
    EXPECT_NEAR(voice.position, reference.position, 1e-9);
    // The voice stands near 123 and 271 at these samples, both before the attack's end at 480.
    EXPECT_GT(out[200], out[100]) << "rising in the attack";
    EXPECT_NEAR(out[n - 1], 0.5f, 1e-3) << "the sustain level";
}

// A voice start on the audio thread only tries the owner's lock, and returns at once while another
// thread holds it: the stages are built from the voice's values all the same, a custom shape (whose
// parts the holder may be changing) keeps the envelope the voice had. With the lock free again the
// custom shape is built too.
TEST(ZeADSRVoiceTest, AudioThreadStartWhileAnotherThreadHoldsTheLockDoesNotWait)
{
    const struct
    {
        const char* name;
        bool customShape;
        // The second note's delay of 0.001 s and attack of 0.004 s make 48 + 192 samples. The
        // custom shape stays at the first note's attack, 0.002 s or 96 samples.
        double refusedAttackEnd; ///< after the start refused the lock
    } cases[] = {{"stages", false, 48 + 192}, {"custom shape", true, 96}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the ADSR that points to it, so it is destroyed after it.
        ZeCriticalSectionLock ownerLock;
        ZeADSR adsr;
        adsr.lock = &ownerLock;
        adsr.customShape = c.customShape;
        Prepare(adsr);
        ZeADSRSettings first;
        first.Attack = 0.002;
        ZeADSRSettings second;
        second.Attack = 0.004;
        second.Delay = 0.001;
        ZeADSRVoice voice;
        {
            const ZeAudioThreadScope audioThread;
            adsr.StartVoice(voice, 0.0, nullptr, &first);
        }
        ASSERT_NEAR(voice.attackEnd, 96, 1e-9);
        // Kept as the reference for the end of the test, when the same values are built again
        // after the refused start.
        const std::vector<float> firstNote = RenderVoice(adsr, voice, 400);

        {
            ZeLockHeldElsewhere holder(ownerLock);
            const ZeAudioThreadScope audioThread;
            adsr.StartVoice(voice, 0.0, nullptr, &second);
            EXPECT_FALSE(holder.Finish()) << "the start waited for the lock";
        }
        EXPECT_NEAR(voice.attackEnd, c.refusedAttackEnd, 1e-9);

        ZeADSRVoice fresh;
        {
            const ZeAudioThreadScope audioThread;
            adsr.StartVoice(voice, 0.0, nullptr, &second);
            // A new voice, because restarting the sounding one would begin at its current level
            // and could not match the first note from its first sample.
            adsr.StartVoice(fresh, 0.0, nullptr, &first);
        }
        // A custom shape's attack ends at 192: the delay of 48 samples counts only when the
        // envelope is built from the stages.
        EXPECT_NEAR(voice.attackEnd, c.customShape ? 192 : 48 + 192, 1e-9);
        EXPECT_EQ(RenderVoice(adsr, fresh, 400), firstNote);
    }
}
