// The instrument: construction, voice pool, voicing, pitch, MIDI input, sources, stored state and
// block rendering (single-threaded and on the worker pool).
#include "hosting/instruments/ZeSynthesizer.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeEvent.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeThreadPool.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulationSources.h"
#include "modulation/midi/ZeArp.h"
#include "platform/ZeClock.h"
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"
#include "plugin/parameters/kinds/ZeADSRParameters.h"
#include "plugin/parameters/modulation/ZeModulationVoiceStates.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/instruments/ZeModulatedVoicesSynth.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace synth_test
{
ZeMIDINoteEvent Note(int32_t note, bool on, double velocity = 1.0, int32_t channel = 0, uint32_t offset = 0)
{
    ZeMIDINoteEvent e;
    e.note = static_cast<uint8_t>(note);
    e.kind = on ? ZeMIDINoteEvent::kNoteOn : ZeMIDINoteEvent::kNoteOff;
    e.value = velocity;
    e.channel = static_cast<uint8_t>(channel);
    e.offset = offset;
    return e;
}

/// A set-up twin on a stereo null host at 48 kHz.
struct Rig
{
    Rig()
        : plugin(new ZeSineSynthTestPlugin())
        , host(plugin, 48000.0, 2)
    {
        synth().maxVoices.SetIndex(12); // unlimited unless a test limits it
        synth().SetRandomState(1);
    }
    ZeSineSynthTestPlugin& synth() { return *plugin; }
    void Midi(int32_t position, uint8_t status, uint8_t d1, uint8_t d2)
    {
        const uint8_t m[4] = {status, d1, d2, 0};
        synth().ScheduleMIDIEvent(position, m);
    }
    std::vector<float> Render(int32_t blocks, int32_t n, int32_t channel = 0)
    {
        std::vector<float> out;
        for (int32_t b = 0; b < blocks; ++b)
        {
            host.Process(n);
            out.insert(out.end(), host.outputs[static_cast<size_t>(channel)].begin(),
                       host.outputs[static_cast<size_t>(channel)].end());
        }
        return out;
    }
    ZeSineSynthTestPlugin* plugin;
    ZeTestHost host;
};

/// What the next blocks of n samples allocate on the audio thread.
int32_t AllocationsOfBlocks(Rig& rig, int32_t blocks, int32_t n)
{
    const ZeAllocationCount count;
    for (int32_t b = 0; b < blocks; ++b)
        rig.host.Process(n);
    return count.Count();
}

int32_t ListCount(ZeSynthesizerVoice* head)
{
    int32_t n = 0;
    for (; head != nullptr; head = head->next)
        ++n;
    return n;
}

// A fresh instrument's shapes are straight lines from 0 to 1 with fixed ends; the glide shape's
// ends also keep their heights (the graph editor moves neither end up or down).
TEST(ZeSynthesizerTest, FreshShapesAreStraightAndTheGlideShapeKeepsItsEndHeights)
{
    ZeSynthesizer s;
    struct Case
    {
        const char* name;
        ZeModulationShape* shape;
        bool heightsKept;
    };
    const Case cases[] = {{"velocity", &s.GetVelocityShape(), false}, {"glide", &s.GetGlideShape(), true}};
    for (const Case& c : cases)
    {
        ZeEnvelope& e = c.shape->GetEnvelope();
        ASSERT_EQ(e.GetPointCount(), 2) << c.name;
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_DOUBLE_EQ(e.GetPoint(i).y, i) << c.name;
            EXPECT_TRUE(e.GetPoint(i).Has(ZeEnvelopePoint::fixed)) << c.name;
            EXPECT_EQ(e.GetPoint(i).Has(ZeEnvelopePoint::permanent), c.heightsKept) << c.name << " point " << i;
            EXPECT_EQ(e.pointCache[i].flags, e.GetPoint(i).flags) << c.name;
        }
    }
}

TEST(ZeSynthesizerTest, ConstructionBuildsPoolSourcesAndTuning)
{
    ZeSynthesizer s;
    EXPECT_EQ(s.GetFreeCount(), 256);
    EXPECT_EQ(ListCount(s.GetFreeHead()), 256);
    EXPECT_EQ(s.GetActiveCount(), 0);
    EXPECT_FALSE(s.GetVoice(0).HasState()); // no modulator state before the product set-up
    EXPECT_EQ(s.GetFreeHead(), &s.GetVoice(0));
    EXPECT_DOUBLE_EQ(s.GetTuning()[69], 440.0);
    EXPECT_NEAR(s.GetTuning()[60], 261.6255653, 5e-8);
    EXPECT_TRUE(s.IsPlainRandomization()) << "an instrument's banks take plain random values";
    // The global envelope first, then the 64 sources in their catalogue order and the process source.
    ZeModulatorSet& set = s.GetModulators();
    ASSERT_EQ(set.GetCount(), 66);
    EXPECT_EQ(set.GetSource(0), &s.GetGlobalEnvelope());
    EXPECT_TRUE(set.GetSource(0)->HasFlag(kModulationSourceAlwaysActive));
    struct Case
    {
        const char* name;
        int32_t index;
        uint8_t flags;
    };
    const Case cases[] = {{"Aftertouch & Pressure", 1, 17},
                          {"Pitch-bend", 3, 21},
                          {"Main 1", 9, 21},
                          {"Main 16", 24, 21},
                          {"Key", 25, 23},
                          {"Velocity off", 29, 25},
                          {"Note random 2", 31, 22},
                          {"Time", 36, 17},
                          {"Sequence 2", 38, 22},
                          {"Noise 2", 41, 16},
                          {"Flip-flop 4", 47, 22},
                          {"Polyphony 8", 53, 22},
                          {"Random on note", 54, 23},
                          {"Time from previous release", 56, 23},
                          {"Custom 1", 57, 17},
                          {"Custom 8", 64, 16},
                          {"Process", 65, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(set.FindByName(ZeString::FromLatin1(c.name)), c.index);
        EXPECT_EQ(set.GetSource(c.index)->GetFlags(), c.flags);
    }
}

TEST(ZeSynthesizerTest, GlobalsComeInTheirOrderWithTheirDefaults)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    EXPECT_EQ(s.maxVoices.GetDefaultIndex(), 10);
    EXPECT_EQ(s.voicingMode.GetDefaultIndex(), 0);
    EXPECT_EQ(s.quality.GetDefaultIndex(), 2);
    EXPECT_EQ(s.restartMode.GetDefaultIndex(), 1);
    EXPECT_EQ(s.globalADSRUse.GetIndex(), 1);
    EXPECT_DOUBLE_EQ(s.tuning.GetValue(), 440.0);
    EXPECT_DOUBLE_EQ(s.pitchBendRange.GetValue(), 48.0);
    EXPECT_DOUBLE_EQ(s.velocityRange.GetValue(), -30.0);
    for (int32_t k = 0; k < 6; ++k)
    {
        EXPECT_FALSE(s.harmony[static_cast<size_t>(k)].enabled.IsOn());
        const int32_t offsets[6] = {5, 7, 12, 19, 24, 29};
        EXPECT_EQ(s.harmony[static_cast<size_t>(k)].offset.GetValue(), offsets[k]);
    }
    for (const ZeDoubleParameter& p : s.smoothing)
        EXPECT_DOUBLE_EQ(const_cast<ZeDoubleParameter&>(p).GetValue(), 0.01);
    // The parameter list holds the globals in their set-up order, one after the other.
    const std::vector<ZeParameter*>& list = s.GetParameterList();
    const ZeParameter* const order[] = {
        &s.tabGlobals,       &s.panelGlobals,       &s.gainOut,      &s.volume,
        &s.panorama,         &s.notePanorama,       &s.voicingMode,  &s.quality,
        &s.qualityRendering, &s.randomNotePanorama, &s.processNotes, &s.panelGlobalPitch};
    const auto first = std::find(list.begin(), list.end(), order[0]);
    ASSERT_NE(first, list.end());
    for (size_t i = 0; i < std::size(order); ++i)
    {
        ASSERT_LT(static_cast<size_t>(first - list.begin()) + i, list.size());
        EXPECT_EQ(*(first + static_cast<std::ptrdiff_t>(i)), order[i]) << i;
    }
    EXPECT_EQ(s.maxVoices.GetShortName(), ZeString("MaxVoices"));
    EXPECT_FALSE(s.lockMicrotuning.HasFlag(ZeParameterFlag::Stored));
    EXPECT_GE(s.GetGlobalEnvelopeIndex(), 0);
    EXPECT_TRUE(s.GetVoice(255).HasState());
}

// The globals read through their parameter classes (panning, signed octaves and semitones, notes,
// square-law fade time) and are stored as their values, so that earlier states load as they were.
TEST(ZeSynthesizerTest, GlobalsReadAsTheirClassesAndStoreTheirValues)
{
    struct Case
    {
        const char* name;
        ZeValueParameter& (*get)(ZeSynthesizer&);
        double value;
        ZeString text;
    } cases[] = {
        {"Panorama", [](ZeSynthesizer& s) -> ZeValueParameter& { return s.panorama; }, -0.5, FormatPanning(-0.5)},
        {"NotePanorama", [](ZeSynthesizer& s) -> ZeValueParameter& { return s.notePanorama; }, 0.25,
         FormatPanning(0.25)},
        {"GlobalOctaves", [](ZeSynthesizer& s) -> ZeValueParameter& { return s.globalOctaves; }, 3.0, ZeString("+3")},
        {"GlobalSemitones", [](ZeSynthesizer& s) -> ZeValueParameter& { return s.globalSemitones; }, 0.5,
         ZeString("+0.50")},
        {"NoteMin", [](ZeSynthesizer& s) -> ZeValueParameter& { return s.noteMin; }, 60.0, ZeString("60 (C4)")},
        {"NoteMax", [](ZeSynthesizer& s) -> ZeValueParameter& { return s.noteMax; }, 72.0, ZeString("72 (C5)")},
        {"VolumeFadeTime", [](ZeSynthesizer& s) -> ZeValueParameter& { return s.volumeFadeTime; }, 0.25,
         FormatMilliseconds(0.25)},
        {"Offset1", [](ZeSynthesizer& s) -> ZeValueParameter& { return s.harmony[0].offset; }, -5.0, ZeString("-5")},
        {"Detune1", [](ZeSynthesizer& s) -> ZeValueParameter& { return s.harmony[0].detune; }, -3.0, ZeString("-3.00")},
    };
    const auto set = [](ZeValueParameter& p, double value)
    {
        if (auto* d = dynamic_cast<ZeDoubleParameter*>(&p))
            d->SetValue(value);
        else
            static_cast<ZeValueParameter_Int&>(p).SetValue(static_cast<int32_t>(value));
    };
    ZeXMLElement tree(ZeString("state"));
    {
        Rig rig;
        for (const Case& c : cases)
            set(c.get(rig.synth()), c.value);
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        rig.synth().Store(save);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            ZeValueParameter& p = c.get(rig.synth());
            EXPECT_EQ(p.GetValueText(), c.text);
            EXPECT_EQ(p.GetShortName(), ZeString::FromUTF8(c.name));
            ZeXMLAttribute* stored = tree.FindAttribute(p.GetReferenceKey(false));
            if (stored == nullptr)
                stored = tree.FindAttribute(p.GetReferenceKey(true));
            ASSERT_NE(stored, nullptr);
            EXPECT_DOUBLE_EQ(stored->GetValue().ToDouble(), c.value) << "stored as the value, not the position";
        }
    }
    Rig other;
    ZeStoreContext load{0, &tree};
    other.synth().Store(load);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(other.synth()).GetValueText(), c.text);
    }
    EXPECT_NEAR(other.synth().volumeFadeTime.GetNormalisedValue(), std::sqrt(0.025), 1e-12) << "square-law travel";
}

/// One line of what set-up made of a parameter: its class and kind, names, help (as a digest),
/// flags, reference text, range, default and value (as numbers and as text).
std::string DescribeParameter(ZeParameter& p)
{
    std::ostringstream line;
    line.precision(17);
    line << typeid(p).name() << " kind " << p.GetKind() << " flags " << std::hex << p.GetFlags() << std::dec << " key "
         << p.GetReferenceText(false).ToUTF8() << " help " << ZeTestDigest(p.GetHelpText().ToUTF8()) << " default "
         << p.GetNormalisedDefault() << " at " << p.GetNormalisedValue();
    if (auto* value = dynamic_cast<ZeValueParameter*>(&p))
        line << " name '" << value->GetNameText().ToUTF8() << "' short '" << value->GetShortName().ToUTF8()
             << "' text '" << value->GetValueText().ToUTF8() << "' options " << int{value->GetOptionFlags()}
             << " controls " << int{value->GetControlFlags()};
    if (auto* d = dynamic_cast<ZeDoubleParameter*>(&p))
        line << " range " << d->GetMinimum() << ' ' << d->GetMaximum() << ' ' << d->GetDefault() << " limit "
             << d->GetUpperLimit();
    else if (auto* i = dynamic_cast<ZeValueParameter_Int*>(&p))
        line << " range " << i->GetMinimum() << ' ' << i->GetMaximum() << ' ' << i->GetDefault() << " style "
             << int{i->GetControlKind()};
    else if (auto* c = dynamic_cast<ZeChoiceParameter*>(&p))
    {
        line << " items " << c->GetCount() << " default " << c->GetDefaultIndex() << " texts";
        for (int32_t k = 0; k < c->GetCount(); ++k)
            line << " '" << c->GetValueTextAt(c->GetCount() > 1 ? k / (c->GetCount() - 1.0) : 0.0).ToUTF8() << "'";
    }
    else if (auto* g = dynamic_cast<ZeGroupParameter*>(&p))
        line << " group " << int{g->GetGroupOptions()} << ' ' << int{g->GetLayoutFlags()} << ' '
             << int{g->GetColumnCount()} << " presets " << (g->GetPresetManager() != nullptr);
    else if (auto* t = dynamic_cast<ZeTabParameter*>(&p))
        line << " tab " << int{t->TabFlags} << " font " << t->TabFont;
    return line.str();
}

// Every parameter of the instrument (the globals with the "Trigger" switch, then the rest) keeps,
// in its list order, what its set-up gave it; with the state that the instrument stores, the lines
// are pinned to a reference, so that a change of the set-up shows as the lines it changes.
TEST(ZeSynthesizerTest, EveryParameterKeepsItsSetUp)
{
    auto* plugin = new ZeSineSynthTestPlugin(true);
    ZeTestHost host(plugin, 48000.0, 2);
    std::string text;
    const std::vector<ZeParameter*>& list = plugin->GetParameterList();
    for (size_t i = 0; i < list.size(); ++i)
        text += std::to_string(i) + ' ' + DescribeParameter(*list[i]) + '\n';
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    plugin->Store(save);
    text += "stored " + ZeTestDigest(tree.SaveToString().ToUTF8()) + '\n';
    ZeTestExpectReferenceText(std::string(ZE_TEST_DATA_DIR) + "/hosting/synth/parameters.txt", text);
}

// The host's list: the automatable settings by their order values (those without one first), then
// the settings that are no automation; the controller and smoothing settings apply by themselves.
TEST(ZeSynthesizerTest, ExpressionSettingsTakeTheirHostPlaces)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    const ZeParameter* const ascending[] = {&s.velocityRange, &s.smoothing[7],        &s.smoothing[10],
                                            &s.smoothing[25], &s.volumeByVelocityOff, &s.volumeByVelocityMaster,
                                            &s.volumeFadeTime};
    for (size_t i = 1; i < std::size(ascending); ++i)
    {
        SCOPED_TRACE(ascending[i]->GetId().ToUTF8());
        EXPECT_LT(ascending[i - 1]->GetHostIndex(), ascending[i]->GetHostIndex());
    }
    struct Case
    {
        const ZeParameter* parameter;
        bool automatable;
    };
    const Case cases[] = {{&s.volumeFadeTime, false},   {&s.timbreBipolar, false},   {&s.timbreDefaultMin, false},
                          {&s.pitchBendBipolar, false}, {&s.linearSmoothing, false}, {&s.timbreInitial64, false},
                          {&s.smoothing[3], false},     {&s.smoothing[2], true},     {&s.modWheelIsTimbre, true},
                          {&s.velocityRange, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameter->GetId().ToUTF8());
        EXPECT_EQ(c.parameter->HasFlag(ZeParameterFlag::Automatable), c.automatable);
        EXPECT_FALSE(c.parameter->HasFlag(ZeParameterFlag::MarksOwner)) << "applies by itself";
    }
    EXPECT_EQ(s.panelHarmony.editorHints.colour, ZeColor::FromRGBA(0x7F, 0x00, 0x32, 0xFF));
}

// The globals' host places, what randomising and automation leave alone, which settings apply by
// themselves, the colours and the switches shown as caption buttons.
TEST(ZeSynthesizerTest, GlobalsTakeTheirHostPlacesAndKeepTheirBehaviour)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    const ZeParameter* const ascending[] = {&s.allowMultiMono, &s.driftDepth, &s.stopWhenSilent, &s.processNotes,
                                            &s.volumeByVelocityMaster};
    for (size_t i = 1; i < std::size(ascending); ++i)
    {
        SCOPED_TRACE(ascending[i]->GetId().ToUTF8());
        EXPECT_LT(ascending[i - 1]->GetHostIndex(), ascending[i]->GetHostIndex());
    }
    EXPECT_EQ(s.analogDrift.GetOrderValue(), 140300);
    EXPECT_EQ(s.driftSpeed.GetOrderValue(), 140300);
    struct Case
    {
        const ZeParameter* parameter;
        bool randomizable;
        bool marksOwner;
        bool automatable;
    };
    const Case cases[] = {
        {&s.gainOut, false, false, true},           {&s.tuning, false, true, true},
        {&s.globalOctaves, false, true, true},      {&s.notePanorama, false, false, true},
        {&s.voicingMode, true, true, true},         {&s.maxVoicesPerNote, true, false, false},
        {&s.globalADSRUse, true, false, false},     {&s.sustainMinimum, true, true, false},
        {&s.enableSostenuto, true, true, false},    {&s.equalRandom, true, false, false},
        {&s.lockMicrotuning, true, true, false},    {&s.glideTime, true, false, true},
        {&s.glideFilterFollows, true, false, true}, {&s.quality, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameter->GetId().ToUTF8());
        EXPECT_EQ(c.parameter->HasFlag(ZeParameterFlag::Randomizable), c.randomizable);
        EXPECT_EQ(c.parameter->HasFlag(ZeParameterFlag::MarksOwner), c.marksOwner);
        EXPECT_EQ(c.parameter->HasFlag(ZeParameterFlag::Automatable), c.automatable);
    }
    EXPECT_TRUE(s.gainOut.HasFlag(ZeParameterFlag::OutputGain));
    EXPECT_TRUE(s.HasOutputGain());
    EXPECT_EQ(s.panorama.editorHints.colour, ZeColor::FromRGBA(0x00, 0x7F, 0x7D, 0xFF));
    EXPECT_EQ(s.notePanorama.editorHints.colour, ZeColor::FromRGBA(0x00, 0x7F, 0x7D, 0xFF));
    EXPECT_EQ(s.panelGlobalPitch.editorHints.colour, ZeColor::FromRGBA(0x7F, 0x00, 0x32, 0xFF));
    for (const ZeSwitchParameter* p :
         {&s.randomNotePanorama, &s.processNotes, &s.monoToggle, &s.allowMultiMono, &s.harmonyLearn})
        EXPECT_EQ(p->GetDisplayStyle(), 1) << p->GetId().ToUTF8() << " is a caption button";
    EXPECT_EQ(s.enableSustain.GetDisplayStyle(), 0);
}

// The voicing and restart modes set the instrument up again; switching the analog drift has the
// editor lay its parameters out again.
TEST(ZeSynthesizerTest, VoicingModesSetUpAgainAndTheAnalogSwitchRelaysTheEditor)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    ZeEventReceiver listener;
    int32_t setUps = 0;
    int32_t layouts = 0;
    s.OnSetupFinished.AddHandler(&listener, [&setUps](ZePluginEventArgs&) { ++setUps; });
    s.OnParameterLayoutChanged.AddHandler(&listener, [&layouts](ZePluginEventArgs&) { ++layouts; });
    ZeGlobalEventQueue().Run();
    setUps = 0;
    layouts = 0;
    s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
    s.voicingMode.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(setUps, 1);
    s.restartMode.SetIndex(3);
    s.restartMode.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(setUps, 2);
    layouts = 0;
    s.analogDrift.SetOn(true);
    s.analogDrift.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(setUps, 2) << "the drift is read block by block";
}

// Switching a virtual note or moving it sets the instrument up again, as its switch's or its
// offset's control does.
TEST(ZeSynthesizerTest, AHarmonyNoteSwitchedOrMovedSetsTheInstrumentUpAgain)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    ZeEventReceiver listener;
    int32_t setUps = 0;
    s.OnSetupFinished.AddHandler(&listener, [&setUps](ZePluginEventArgs&) { ++setUps; });
    ZeGlobalEventQueue().Run();
    setUps = 0;
    s.harmony[2].enabled.SetOn(true);
    s.harmony[2].enabled.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(setUps, 1);
    s.harmony[2].offset.SetValue(3);
    s.harmony[2].offset.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(setUps, 2);
    s.harmony[2].detune.SetValue(10.0);
    s.harmony[2].detune.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(setUps, 2) << "the detune is read note by note";
}

TEST(ZeSynthesizerTest, FullPoolStealsTheOldestAndReusesTheLastStopped)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
    ZeSynthesizerVoice* first = nullptr;
    for (int32_t i = 0; i < 256; ++i)
    {
        s.NoteOn(Note(i % 128, true), 0.0);
        if (i == 0)
            first = s.GetActiveHead();
    }
    EXPECT_EQ(s.GetActiveCount(), 256);
    EXPECT_EQ(s.GetFreeCount(), 0);
    s.NoteOn(Note(100, true), 0.0);
    EXPECT_EQ(s.GetActiveCount(), 256); // the note never fails
    EXPECT_EQ(s.GetActiveTail(), first);
    EXPECT_EQ(first->note, 100);
    // The voice stopped last is reused first.
    ZeSynthesizerVoice* head = s.GetActiveHead();
    s.StopVoice(*head, true);
    EXPECT_EQ(s.GetFreeHead(), head);
    s.NoteOn(Note(5, true), 0.0);
    EXPECT_EQ(head->note, 5);
}

TEST(ZeSynthesizerTest, PitchTuningBendAndVelocity)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    auto frequencyOf = [&](int32_t note)
    {
        s.UpdatePitchFactors(true);
        ZeSynthesizerVoice* v = s.AllocateVoice(Note(note, true), 0.0, false);
        s.VoicePitchFactor(*v);
        const double f = v->frequency * v->pitchFactor;
        s.StopVoice(*v, true);
        return f;
    };
    EXPECT_NEAR(frequencyOf(69), 440.0, 1e-9);
    s.globalOctaves.SetValue(1);
    EXPECT_NEAR(frequencyOf(69), 880.0, 1e-9);
    s.globalOctaves.SetValue(0);
    s.tuning.SetValue(480.0); // clamped range 400..480: a sixth of the way to 880 is enough to check the ratio
    EXPECT_NEAR(frequencyOf(60) / 261.6255653005986, 480.0 / 440.0, 1e-9);
    s.tuning.SetValue(440.0);
    s.pitchBendRange.SetValue(2.0);
    s.smoothing[3].SetValue(0.0);
    s.ProcessPitchBendValue(0, 1.0);
    EXPECT_NEAR(frequencyOf(69), 440.0 * std::pow(2.0, 2.0 / 12.0), 1e-9);
    // A negative note plays note 0; 1200 cents double.
    ZeSynthesizerVoice* v = s.AllocateVoice(Note(0, true), 1200.0, false);
    EXPECT_NEAR(v->frequency, 2.0 * s.GetTuning()[0], 1e-9);
    s.velocityRange.SetValue(-60.0);
    EXPECT_EQ(s.velocityRange.GetValueText(), ZeString("Off")) << "the minimum reads Off";
    EXPECT_DOUBLE_EQ(s.VelocityGain(0.5), 0.25);
    s.velocityRange.SetValue(-30.0);
    EXPECT_EQ(s.velocityRange.GetValueText(), ZeString("-30.00 dB"));
    EXPECT_NEAR(s.VelocityGain(0.0), 0.0316227766, 1e-9);
    EXPECT_DOUBLE_EQ(s.VelocityGain(1.0), 1.0);
}

TEST(ZeSynthesizerTest, GlideTimePerOctaveAndItsFloor)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.glide.SetOn(true);
    s.glideTime.SetValue(1.0);
    ZeSynthesizerVoice* v = s.AllocateVoice(Note(81, true), 0.0, false);
    s.StartGlide(*v, std::log(s.GetTuning()[57])); // two octaves below
    EXPECT_NEAR(1.0 / v->glideStep, 2.0 * 48000.0, 1e-6);
    s.glidePerOctave.SetOn(false);
    s.glideTime.SetValue(0.0); // clamped to the parameter's minimum; the glide keeps 1 ms at least
    s.StartGlide(*v, std::log(s.GetTuning()[57]));
    EXPECT_NEAR(1.0 / v->glideStep, 48.0, 1e-6);
}

// A gliding voice follows the glide shape while another thread holds the shape's lock, as another
// voice rendered beside it or an edit of the shape's points does; a refused try would glide straight.
TEST(ZeSynthesizerTest, AGlideFollowsItsShapeWhileTheShapeIsHeldElsewhere)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.glide.SetOn(true);
    s.glidePerOctave.SetOn(false);
    s.glideTime.SetValue(0.001); // 48 samples at 48 kHz
    ZeModulationShape& shape = s.GetGlideShape();
    shape.GetEnvelope().InsertPoint(1, ZeEnvelopePoint(0.5, 0.1, 0.0)).flags = 0;
    shape.GetEnvelope().AdvanceChangeCounter();
    shape.Rebuild();
    ZeSynthesizerVoice* v = s.AllocateVoice(Note(81, true), 0.0, false);
    ASSERT_NE(v, nullptr);
    const auto glide = [&]
    {
        s.StartGlide(*v, std::log(s.GetTuning()[57]));
        s.AdvanceGlide(*v, 32);
        return std::vector<double>(v->glideBuffer, v->glideBuffer + 32);
    };
    const std::vector<double> free = glide();
    // Half-way the shape gives 0.1 of the distance, not the straight line's 0.5.
    const double start = std::log(s.GetTuning()[57]);
    const double distance = v->logFrequency - start;
    EXPECT_NEAR(std::log(free[24]), start + 0.1 * distance, 1e-9);

    ZeLockHeldElsewhere holder(*shape.GetEnvelope().lock);
    const std::vector<double> held = glide();
    EXPECT_FALSE(holder.Finish());
    EXPECT_EQ(held, free);
}

TEST(ZeSynthesizerTest, VoicingModesAndLimits)
{
    {
        SCOPED_TRACE("per note: a repeated key releases the previous voice and swallows one note-off");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.NoteOn(Note(60, true), 0.0);
        ZeSynthesizerVoice* first = s.GetActiveHead();
        s.NoteOn(Note(60, true), 0.0);
        EXPECT_TRUE(first->released);
        EXPECT_EQ(s.GetExpectedNoteOffs(60, 0), 1);
        s.NoteOff(Note(60, false), 0.0);
        EXPECT_EQ(s.GetExpectedNoteOffs(60, 0), 0);
        EXPECT_FALSE(s.GetActiveTail()->released);
    }
    {
        SCOPED_TRACE("limit 4, lowest: C of C E G B D fades");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.maxVoices.SetIndex(3);
        s.voiceToKill.SetIndex(2);
        for (int32_t n : {60, 64, 67, 71})
            s.NoteOn(Note(n, true), 0.0);
        ZeSynthesizerVoice* c = s.GetActiveHead();
        s.NoteOn(Note(62, true), 0.0);
        EXPECT_TRUE(c->beingKilled);
        EXPECT_NEAR(c->fadeStep, 10.0 / 48000.0, 1e-15);
    }
    {
        SCOPED_TRACE("mono toggle: hold C, press E, release E: back to C on the same voice");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.voicingMode.SetIndex(ZeSynthesizer::kMonophonic);
        s.restartMode.SetIndex(ZeSynthesizer::kRestartNone);
        s.NoteOn(Note(60, true), 0.0);
        s.NoteOn(Note(64, true), 0.0);
        EXPECT_EQ(s.GetActiveCount(), 1);
        EXPECT_EQ(s.GetActiveHead()->note, 64);
        s.NoteOff(Note(64, false), 0.0);
        EXPECT_EQ(s.GetActiveCount(), 1);
        EXPECT_EQ(s.GetActiveHead()->note, 60);
        EXPECT_FALSE(s.GetActiveHead()->released);
    }
    {
        // A retune creates no voice: "Last (same key)" must not take the retuned voice, which now
        // carries the new key, for a voice of that key that was played before.
        SCOPED_TRACE("mono retune over a lowered limit keeps the voice it retuned");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.voicingMode.SetIndex(ZeSynthesizer::kMonophonic);
        s.restartMode.SetIndex(ZeSynthesizer::kRestartNone);
        s.allowMultiMono.SetOn(true);
        s.voiceToKill.SetIndex(1);
        for (int32_t n : {60, 62})
        {
            s.NoteOn(Note(n, true), 0.0);
            s.NoteOff(Note(n, false), 0.0);
        }
        s.NoteOn(Note(67, true), 0.0);
        ASSERT_EQ(s.GetActiveCount(), 3);
        ZeSynthesizerVoice* held = s.GetActiveTail();
        s.maxVoices.SetIndex(0);
        s.NoteOn(Note(64, true), 0.0);
        EXPECT_EQ(held->note, 64);
        EXPECT_FALSE(held->beingKilled);
        for (ZeSynthesizerVoice* v = s.GetActiveHead(); v != held; v = v->next)
            EXPECT_TRUE(v->beingKilled) << v->note;
    }
    {
        SCOPED_TRACE("the Trigger switch plays note 48");
        auto* plugin = new ZeSineSynthTestPlugin(true);
        ZeTestHost host(plugin, 48000.0, 2);
        ZeSynthesizer& s = *plugin;
        const std::vector<ZeParameter*>& list = s.GetParameterList();
        const auto at = std::find(list.begin(), list.end(), &s.trigger);
        ASSERT_NE(at, list.end());
        EXPECT_EQ(*(at + 1), &s.tabGlobals);
        s.trigger.SetOn(true);
        s.WakeUp(true);
        host.Process(64);
        ASSERT_EQ(s.GetActiveCount(), 1);
        EXPECT_EQ(s.GetActiveHead()->note, 48);
        s.trigger.SetOn(false);
        host.Process(64);
        EXPECT_TRUE(s.GetActiveHead()->released);
    }
    {
        SCOPED_TRACE("trigger: released at once");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.voicingMode.SetIndex(ZeSynthesizer::kTrigger);
        s.NoteOn(Note(60, true), 0.0);
        EXPECT_TRUE(s.GetActiveHead()->released);
    }
    {
        SCOPED_TRACE("channel pressure reaches every voice of its channel; the held stack stays bounded");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
        s.NoteOn(Note(60, true, 1.0, 2), 0.0);
        s.NoteOn(Note(64, true, 1.0, 2), 0.0);
        s.NoteOn(Note(67, true, 1.0, 3), 0.0);
        ZeMIDINoteEvent p = Note(ZeMIDINoteEvent::kChannelPressure, true, 0.7, 2);
        p.kind = ZeMIDINoteEvent::kAftertouch;
        s.Pressure(p);
        int32_t pressed = 0;
        for (ZeSynthesizerVoice* v = s.GetActiveHead(); v != nullptr; v = v->next)
            pressed += std::fabs(v->pressure - 0.7) < 1e-12 ? 1 : 0;
        EXPECT_EQ(pressed, 2);
        for (int32_t i = 0; i < 300; ++i)
            s.NoteOn(Note(i % 128, true), 0.0);
        EXPECT_LE(s.GetHeldNoteCount(), 256);
    }
}

TEST(ZeSynthesizerTest, MidiInputFiltersHarmonyAndTransforms)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.harmony[0].enabled.SetOn(true);
    s.harmony[0].offset.SetValue(12);
    s.QueueNote(Note(120, true));
    EXPECT_EQ(s.GetQueuedCount(), 1); // 132 is outside the MIDI range
    s.harmony[0].offset.SetValue(-12);
    s.QueueNote(Note(5, true));
    EXPECT_EQ(s.GetQueuedCount(), 2);
    s.QueueNote(Note(60, true));
    EXPECT_EQ(s.GetQueuedCount(), 4);
    s.harmony[0].enabled.SetOn(false);
    s.noteMin.SetValue(40);
    s.QueueNote(Note(30, true));
    s.QueueNote(Note(30, false));
    EXPECT_EQ(s.GetQueuedCount(), 5); // the note-off passes
    // Straight transforms: a bend of -1 is -1 in both polarities.
    for (bool bipolar : {true, false})
    {
        s.pitchBendBipolar.SetOn(bipolar);
        s.ProcessPitchBendValue(1, -1.0);
        EXPECT_NEAR(s.bend[1], -1.0, 1e-12);
        s.ProcessPitchBendValue(1, 0.0);
        EXPECT_NEAR(s.bend[1], 0.0, 1e-12);
    }
    // Initial-64 timbre: note-on at 0.8, then 0.9 gives t(0.6) (bipolar off for the plain value).
    s.timbreBipolar.SetOn(false);
    s.ProcessControllerValue(0, 74, 0.8);
    rig.Midi(0, 0x90, 64, 100);
    rig.host.Process(16);
    s.ProcessControllerValue(0, 74, 0.9);
    EXPECT_NEAR(s.timbre[0], 0.6, 1e-9);
    // Volume and panorama messages move their parameters while switched on; main controllers take
    // their controller's raw value, per channel or for all channels.
    s.volumeMIDI.SetOn(true);
    s.ProcessControllerValue(0, 7, 0.25);
    EXPECT_DOUBLE_EQ(s.volume.GetValue(), 0.5);
    s.panoramaMIDI.SetOn(false);
    s.ProcessControllerValue(0, 10, 1.0);
    EXPECT_DOUBLE_EQ(s.panorama.GetValue(), 0.0);
    s.mainControllerNumbers[2] = 20;
    s.mainControllerPerChannel[2] = 1;
    s.ProcessControllerValue(5, 20, 0.75);
    EXPECT_DOUBLE_EQ(s.mainControllers[2][5], 0.75);
    EXPECT_DOUBLE_EQ(s.mainControllers[2][4], 0.0);
    // RPN 0, MSB 12 LSB 50 on a member channel: 12.5 semitones, unless such messages are ignored
    // (the default).
    const double before = s.pitchBendRange.GetValue();
    EXPECT_FALSE(s.ProcessRegisteredParameter(3, 0, 12 * 128 + 50));
    EXPECT_DOUBLE_EQ(s.pitchBendRange.GetValue(), before);
    s.GetMIDIOptions().ignorePBRMessage = false;
    EXPECT_TRUE(s.ProcessRegisteredParameter(3, 0, 12 * 128 + 50));
    EXPECT_NEAR(s.pitchBendRange.GetValue(), 12.5, 1e-12);
}

// Every note-off brings the channel's initial timbre back to the middle, also one that a pedal
// holds: the next timbre controller counts from there.
TEST(ZeSynthesizerTest, ANoteOffHeldByThePedalResetsTheInitialTimbre)
{
    for (const bool pedal : {false, true})
    {
        SCOPED_TRACE(pedal ? "held by the sustain pedal" : "plain note-off");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.timbreBipolar.SetOn(false);
        s.timbreInitial64.SetOn(true);
        s.ProcessControllerValue(0, 74, 0.8);
        if (pedal)
            rig.Midi(0, 0xB0, 64, 127);
        rig.Midi(0, 0x90, 64, 100);
        rig.host.Process(16);
        rig.Midi(0, 0x80, 64, 0);
        rig.host.Process(16);
        EXPECT_DOUBLE_EQ(s.timbreInitial[0], 0.5);
        s.ProcessControllerValue(0, 74, 0.9);
        EXPECT_NEAR(s.timbre[0], 0.9, 1e-9);
    }
}

TEST(ZeSynthesizerTest, VolumeAndPanoramaMessagesMoveTheirParametersAndTheirControls)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    ZeEventReceiver listener;
    int32_t volumeChanges = 0;
    int32_t panoramaChanges = 0;
    s.volume.OnChange.AddHandler(&listener, [&volumeChanges](ZeParameterEventArgs&) { ++volumeChanges; });
    s.panorama.OnChange.AddHandler(&listener, [&panoramaChanges](ZeParameterEventArgs&) { ++panoramaChanges; });
    s.volumeMIDI.SetOn(false);
    s.panoramaMIDI.SetOn(false);
    const double volume = s.volume.GetValue();
    rig.Midi(0, 0xB0, 7, 32);
    rig.Midi(0, 0xB0, 10, 0);
    rig.host.Process(64);
    ZeGlobalEventQueue().Run();
    EXPECT_DOUBLE_EQ(s.volume.GetValue(), volume) << "switched off, the messages move nothing";
    EXPECT_DOUBLE_EQ(s.panorama.GetValue(), 0.0);
    EXPECT_EQ(volumeChanges + panoramaChanges, 0);

    s.volumeMIDI.SetOn(true);
    s.panoramaMIDI.SetOn(true);
    rig.Midi(0, 0xB0, 7, 32);
    rig.Midi(0, 0xB0, 10, 0);
    rig.host.Process(64);
    EXPECT_NEAR(s.volume.GetValue(), std::sqrt(32.0 / 127.0), 1e-12);
    EXPECT_DOUBLE_EQ(s.panorama.GetValue(), -1.0) << "controller 0 pans hard left";
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(volumeChanges, 1) << "the knob follows the message";
    EXPECT_EQ(panoramaChanges, 1);
}

// The notes a pedal holds or all-notes-off ends are the played ones and their harmony copies as they
// were played: switching the harmony off meanwhile leaves no copy sounding, and adds none.
TEST(ZeSynthesizerTest, PedalsAndAllNotesOffEndTheHarmonyCopiesThatWerePlayed)
{
    auto sounding = [](const ZeSynthesizer& s)
    {
        std::vector<int32_t> notes;
        for (const ZeSynthesizerVoice* v = s.GetActiveHead(); v != nullptr; v = v->next)
            if (!v->released)
                notes.push_back(v->note);
        std::sort(notes.begin(), notes.end());
        return notes;
    };
    for (const bool pedal : {true, false})
    {
        SCOPED_TRACE(pedal ? "sustain pedal" : "all notes off");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.harmony[0].enabled.SetOn(true);
        s.harmony[0].offset.SetValue(12);
        if (pedal)
            rig.Midi(0, 0xB0, 64, 127);
        rig.Midi(0, 0x90, 60, 100);
        rig.host.Process(64);
        EXPECT_EQ(sounding(s), (std::vector<int32_t>{60, 72}));
        if (pedal)
        {
            rig.Midi(0, 0x80, 60, 0);
            rig.host.Process(64);
            EXPECT_EQ(sounding(s), (std::vector<int32_t>{60, 72})) << "the pedal holds both";
        }
        s.harmony[0].enabled.SetOn(false);
        s.harmony[1].enabled.SetOn(true);
        s.harmony[1].offset.SetValue(7);
        rig.Midi(0, 0xB0, pedal ? 64 : 123, 0);
        rig.host.Process(64);
        EXPECT_TRUE(sounding(s).empty());
        EXPECT_EQ(s.GetActiveCount(), 2) << "two voices in their release, no third";
    }
}

// All notes off leaves no key down: a note after it does not glide, also when a repeated key's
// note-off was swallowed before.
TEST(ZeSynthesizerTest, AllNotesOffEmptiesTheKeysDown)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonicPerNote);
    s.maxVoicesPerNote.SetValue(1);
    s.glide.SetOn(true);
    s.glideTrackFrequency.SetOn(false);
    rig.Midi(0, 0x90, 60, 100);
    rig.Midi(0, 0x90, 60, 100);
    rig.host.Process(64);
    rig.Midi(0, 0xB0, 123, 0);
    rig.host.Process(64);
    rig.Midi(0, 0x90, 64, 100);
    rig.host.Process(64);
    const ZeSynthesizerVoice* last = s.GetActiveHead();
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->note, 64);
    EXPECT_FALSE(last->gliding) << "no key is down to glide from";
}

// A released voice whose pitch no longer follows the bend keeps the whole factor it had, the MPE
// master channel's share included, however many sub-blocks it renders.
TEST(ZeSynthesizerTest, AFrozenPitchKeepsTheMasterChannelsShareOnce)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    auto send = [&](uint8_t status, uint8_t a, uint8_t b)
    {
        const uint8_t m[4] = {status, a, b, 0};
        s.ProcessMIDIEvent(m);
    };
    // RPN 6 on channel 0: a lower zone of five members; then the master channel bent up fully.
    send(0xB0, 101, 0);
    send(0xB0, 100, 6);
    send(0xB0, 6, 5);
    ASSERT_GT(s.GetMIDIOptions().mpeZoneChannels, 0);
    send(0xE0, 0x7F, 0x7F);
    s.UpdatePitchFactors(true);
    s.pitchBendInRelease.SetOn(false);
    ZeSynthesizerVoice* v = s.AllocateVoice(Note(60, true, 1.0, 1), 0.0, false);
    ASSERT_NE(v, nullptr);
    s.VoicePitchFactor(*v);
    const double sounding = v->pitchFactor;
    ASSERT_GT(sounding, 1.01) << "the member voice takes the master's bend";
    s.ReleaseVoice(*v, true);
    for (int32_t block = 0; block < 4; ++block)
    {
        s.VoicePitchFactor(*v);
        EXPECT_DOUBLE_EQ(v->pitchFactor, sounding) << "sub-block " << block;
    }
}

TEST(ZeSynthesizerTest, RegisteredParameterBytesConfigureMPEAndBendRanges)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.GetMIDIOptions().ignorePBRMessage = false;
    s.GetMIDIOptions().ignoreMasterPBRMessage = false;
    auto rpn = [&](uint8_t channel, uint8_t number, uint8_t msb, int32_t lsb)
    {
        // Straight into the synthesizer's MIDI entry: a block would smooth "Pitch-bend range"
        // toward the new value.
        const auto status = static_cast<uint8_t>(0xB0 | channel);
        auto cc = [&](uint8_t controller, uint8_t data)
        {
            const uint8_t m[4] = {status, controller, data, 0};
            s.ProcessMIDIEvent(m);
        };
        cc(101, 0);
        cc(100, number);
        cc(6, msb);
        if (lsb >= 0)
            cc(38, static_cast<uint8_t>(lsb));
    };
    // Pitch-bend sensitivity from the raw bytes, on a channel without zones.
    rpn(2, 0, 12, 50);
    EXPECT_NEAR(s.pitchBendRange.GetValue(), 12.5, 1e-12);
    // RPN 6 on channel 0 (MSB alone completes it): a lower zone of five members.
    rpn(0, 6, 5, -1);
    EXPECT_TRUE(s.GetMIDIOptions().enableMPE);
    EXPECT_EQ(s.GetMIDIOptions().mpeZoneActive, 0);
    EXPECT_EQ(s.GetMIDIOptions().mpeZoneChannels, 5);
    // The master channel's range is the MPE master range; member channels keep "Pitch-bend range".
    rpn(0, 0, 48, 0);
    EXPECT_DOUBLE_EQ(s.GetMIDIOptions().mpeMasterPitchBendRange, 48.0);
    EXPECT_NEAR(s.pitchBendRange.GetValue(), 12.5, 1e-12);
    // With the master message ignored, the master range stays.
    s.GetMIDIOptions().ignoreMasterPBRMessage = true;
    rpn(0, 0, 24, 0);
    EXPECT_DOUBLE_EQ(s.GetMIDIOptions().mpeMasterPitchBendRange, 48.0);
    // The bytes are no controllers: CC 6 reached neither a main controller nor the plain path.
    s.mainControllerNumbers[0] = 6;
    rpn(3, 0, 7, 0);
    EXPECT_DOUBLE_EQ(s.mainControllers[0][3], 0.0);
    // Upper zone on channel 15, then a locked configuration ignores RPN 6.
    rpn(15, 6, 3, -1);
    EXPECT_EQ(s.GetMIDIOptions().mpeZoneActive, 1);
    EXPECT_EQ(s.GetMIDIOptions().mpeZoneChannels, 3);
    s.GetMIDIOptions().ignoreMPEConfigureMessage = true;
    rpn(0, 6, 9, -1);
    EXPECT_EQ(s.GetMIDIOptions().mpeZoneActive, 1);
    EXPECT_EQ(s.GetMIDIOptions().mpeZoneChannels, 3);
    // RPN 6 with no members ends MPE.
    s.GetMIDIOptions().ignoreMPEConfigureMessage = false;
    rpn(15, 6, 0, -1);
    EXPECT_FALSE(s.GetMIDIOptions().enableMPE);
    EXPECT_EQ(s.GetMIDIOptions().mpeZoneChannels, 15);
}

TEST(ZeSynthesizerTest, HarmonyLearningTakesTheChordOnTheNextUpdate)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.harmonyLearn.SetOn(true);
    s.harmony[4].enabled.SetOn(true);
    for (uint8_t note : {60, 64, 67, 72})
        rig.Midi(0, 0x90, note, 100);
    rig.host.Process(64);
    // Nothing reaches the parameters before the periodic update.
    EXPECT_FALSE(s.harmony[0].enabled.IsOn());
    s.ProcessUpdate();
    const int32_t offsets[] = {4, 7, 12};
    for (int32_t k = 0; k < 3; ++k)
    {
        EXPECT_TRUE(s.harmony[static_cast<size_t>(k)].enabled.IsOn()) << k;
        EXPECT_EQ(s.harmony[static_cast<size_t>(k)].offset.GetValue(), offsets[k]) << k;
    }
    for (size_t k = 3; k < 6; ++k)
        EXPECT_FALSE(s.harmony[k].enabled.IsOn()) << k;
    // While learning, a note queues no harmony copies.
    s.QueueNote(Note(50, true));
    EXPECT_EQ(s.GetQueuedCount(), 1);
}

TEST(ZeSynthesizerTest, QualityPublishesOversamplingAndTheAntiAliasFilter)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    struct Case
    {
        int32_t quality;
        int32_t rendering;
        bool offline;
        int32_t factor;
        int32_t log2;
        int32_t step;
        bool filter;
    };
    const Case cases[] = {
        {0, 0, false, 1, 0, 128, false}, {2, 8, false, 1, 0, 32, false}, // "Rendering quality" only offline
        {2, 8, true, 64, 6, 1, true},    {3, 0, false, 2, 1, 16, true},  // "Highest" doubles below 80 kHz
        {4, 0, false, 4, 2, 8, true},    {5, 0, false, 8, 3, 8, true},   {7, 0, false, 32, 5, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quality * 100 + c.rendering * 10 + (c.offline ? 1 : 0));
        s.quality.SetIndex(c.quality);
        s.qualityRendering.SetIndex(c.rendering);
        s.SetOffline(c.offline);
        s.PrepareSettings();
        const ZeSynthesizer::RenderSettings& r = s.GetRenderSettings();
        EXPECT_EQ(r.oversampling, c.factor);
        EXPECT_EQ(r.oversamplingLog2, c.log2);
        EXPECT_DOUBLE_EQ(r.oversamplingReciprocal, 1.0 / c.factor);
        EXPECT_EQ(r.qualityStep, c.step);
        EXPECT_EQ(r.qualityOn, std::max(c.quality, c.offline ? c.rendering : 0) != 0);
        EXPECT_EQ(r.antiAlias.count > 0, c.filter);
    }
    s.SetOffline(false);
}

TEST(ZeSynthesizerTest, OutputStageRampsGainAndVolumeThenPans)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.globalADSRUse.SetIndex(0); // the voice at its volume, without the envelope's shape
    rig.Midi(0, 0x90, 69, 127);
    const std::vector<float> plainL = rig.Render(1, 256, 0);
    Rig other;
    ZeSynthesizer& t = other.synth();
    t.globalADSRUse.SetIndex(0);
    t.volume.SetValue(0.5);
    t.gainOut.SetValue(20.0 * std::log10(0.5));
    t.panorama.SetValue(0.5);
    for (ZeDoubleParameter* p :
         {static_cast<ZeDoubleParameter*>(&t.volume), static_cast<ZeDoubleParameter*>(&t.gainOut),
          static_cast<ZeDoubleParameter*>(&t.panorama)})
        p->Snapshot(); // the processing values, as a host's change gives them
    other.Midi(0, 0x90, 69, 127);
    const std::vector<float> left = other.Render(1, 256, 0);
    const std::vector<float> right(other.host.outputs[1].begin(), other.host.outputs[1].end());
    // 0.5 x 0.5 from the start (no ramp on the first block); the panorama leaves the right side
    // whole and takes half of the left.
    for (size_t i = 0; i < 256; i += 37)
    {
        EXPECT_NEAR(left[i], plainL[i] * 0.25f * 0.5f, 1e-6f) << i;
        EXPECT_NEAR(right[i], plainL[i] * 0.25f, 1e-6f) << i;
    }
}

// The instrument's process source levels and offsets what its Input's modulation by the other
// sources gives each voice, and keeps its settings with the instrument's state.
TEST(ZeSynthesizerTest, TheProcessSourcePostProcessesItsInputForEachVoice)
{
    ZeXMLElement tree(ZeString("state"));
    {
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        ZeModulatorSet& set = s.GetModulators();
        const int32_t process = set.FindByName(ZeString("Process"));
        ASSERT_EQ(set.GetSource(process), &s.srcProcess);
        EXPECT_EQ(s.srcProcess.input.GetNameText(), ZeString("Process - Input"));
        ASSERT_NE(s.srcProcess.input.GetModulation(), nullptr) << "modulatable by the instrument's sources";
        s.srcProcess.transformEnabled = false;
        s.srcProcess.input.GetModulation()->AddSlot(set.FindByName(ZeString("Constant")), 0.5, 1.0);
        s.srcProcess.level.SetValue(1.5);
        s.srcProcess.offset.SetValue(0.125);
        // The values reach the blocks at the next snapshot, as the host's block start takes them.
        s.srcProcess.level.Snapshot();
        s.srcProcess.offset.Snapshot();
        // The source runs once an instrument parameter uses it; Constant runs for its Input.
        s.GetGlobalEnvelope().level.GetModulation()->AddSlot(process, 1.0, 1.0);
        set.UpdateActiveModulators();
        bool constantRuns = false;
        for (int32_t i = 0; i < set.GetActiveCount(); ++i)
            constantRuns = constantRuns || set.GetActive(i) == &s.srcConstant;
        EXPECT_TRUE(constantRuns);
        const std::vector<ZeParameter*>& list = s.GetParameterList();
        EXPECT_EQ(std::find(list.begin(), list.end(), &s.srcProcess.input), list.end())
            << "its parameters stay out of the instrument's list";
        ZeSynthesizerVoice& v = s.GetVoice(3);
        set.ReserveVoiceBuffers(v);
        set.StartVoice(v);
        set.ProcessGlobal(16);
        set.ProcessVoice(v, 16);
        const float* out = set.GetBuffer(&v, nullptr, process, 16);
        ASSERT_NE(out, nullptr);
        for (int32_t i = 0; i < 16; i += 5)
            EXPECT_NEAR(out[i], 0.5 * 1.5 + 0.125, 1e-5) << i;
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        s.Store(save);
    }
    Rig other;
    ZeStoreContext load{0, &tree};
    other.synth().Store(load);
    ZeProcessSource& process = other.synth().srcProcess;
    EXPECT_DOUBLE_EQ(process.level.GetValue(), 1.5);
    EXPECT_DOUBLE_EQ(process.offset.GetValue(), 0.125);
    ASSERT_NE(process.input.GetModulation(), nullptr);
    EXPECT_EQ(process.input.GetModulation()->count, 1);
}

TEST(ZeSynthesizerTest, SourceValueRules)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    ZeSynthesizerVoice& v = s.GetVoice(7);
    v.SetSeed(12345);
    auto held = [&](ZeNoteRandomSource& source)
    {
        source.VoiceStart(&v, v.GetSourceState(s.GetModulators().FindByName(source.GetName())));
        return source.ComputeValue(&v, v.GetSourceState(s.GetModulators().FindByName(source.GetName())), nullptr, 1);
    };
    std::vector<double> counter, flip1, flip2, every;
    for (int32_t i = 0; i < 5; ++i)
    {
        counter.push_back(held(s.srcCounter4));
        flip1.push_back(held(s.srcFlipFlop1));
        flip2.push_back(held(s.srcFlipFlop2));
        every.push_back(held(s.srcRandomEvery4));
    }
    EXPECT_EQ(counter, (std::vector<double>{0.25, 0.5, 0.75, 0.0, 0.25}));
    EXPECT_EQ(flip1, (std::vector<double>{1, 0, 1, 0, 1}));
    EXPECT_EQ(flip2, (std::vector<double>{0, 1, 1, 0, 0}));
    EXPECT_EQ(every[0], 0.0);
    EXPECT_EQ(every[2], 0.0);
    EXPECT_GT(every[3], 0.0);
    EXPECT_EQ(every[4], every[3]);
    EXPECT_EQ(held(s.srcPolyphony4), 0.0); // nothing held
    EXPECT_EQ(ZeSynthesizerDraw(4294967295u), 0.0);
    // A draw is the upper bits times 2^-32 + 2^-64, which is not always their quotient by 2^32 - 1.
    EXPECT_EQ(ZeSynthesizerDraw(2145485312u), 0.49953472625919026);
    EXPECT_EQ(ZeSynthesizerDraw(2147483648u), 0.5000000001164153);
    // Frequency: 20 Hz gives 0, 20 kHz 1, 10 Hz below 0.
    v.pitchFactor = 1.0;
    v.gliding = false;
    for (auto [f, expected] : {std::pair{20.0, 0.0}, std::pair{20000.0, 1.0}})
    {
        v.frequency = f;
        EXPECT_NEAR(s.srcFrequency.ComputeValue(&v, nullptr, nullptr, 1), expected, 1e-12);
    }
    v.frequency = 10.0;
    EXPECT_LT(s.srcFrequency.ComputeValue(&v, nullptr, nullptr, 1), 0.0);
    // By position: the same position, the same value whatever the voice's own state.
    v.position = 3.5;
    v.SetSeed(1);
    const double a = held(s.srcNoteRandomPos);
    v.SetSeed(99);
    EXPECT_EQ(held(s.srcNoteRandomPos), a);
    // Sequence: every block restarts the same values; two targets in a block get different ones.
    ZeModulationVoiceState* st = v.GetSourceState(s.GetModulators().FindByName(ZeString("Sequence 1")));
    s.srcSequence1.ProcessVoice(&v, st, 16);
    const double x1 = s.srcSequence1.ComputeValue(&v, st, nullptr, 16);
    const double x2 = s.srcSequence1.ComputeValue(&v, st, nullptr, 16);
    s.srcSequence1.ProcessVoice(&v, st, 16);
    EXPECT_EQ(s.srcSequence1.ComputeValue(&v, st, nullptr, 16), x1);
    EXPECT_NE(x1, x2);
    // A voice's start takes the seed too: a value read at the note's start, before its first block,
    // is the same for every note, whenever its record was made.
    for (uint64_t made : {uint64_t{77}, uint64_t{123456789}})
    {
        static_cast<ZeTimedVoiceState*>(st)->startTime = made;
        s.srcSequence1.VoiceStart(&v, st);
        EXPECT_EQ(s.srcSequence1.ComputeValue(&v, st, nullptr, 1), x1) << made;
    }
    // Time from previous press: after a reset (-1) tanh(t + 1), then 0 for a second press at once.
    s.SetNowSeconds(2.0);
    EXPECT_NEAR(held(s.srcTimeFromPress), std::tanh(3.0), 1e-12);
    EXPECT_NEAR(held(s.srcTimeFromPress), 0.0, 1e-12);
    // Time from previous release: the time since the last release, which a reset forgets (-1).
    s.SetNowSeconds(5.0);
    s.srcTimeFromRelease.VoiceRelease(&v, nullptr);
    s.SetNowSeconds(6.0);
    EXPECT_NEAR(held(s.srcTimeFromRelease), std::tanh(1.0), 1e-12);
    s.srcTimeFromRelease.ClearLastValues();
    EXPECT_NEAR(held(s.srcTimeFromRelease), std::tanh(7.0), 1e-12);
}

// The time sources' clock follows the host's position only while its transport plays (a stopped
// host holds its position, and notes played live would see no time pass), counted in host samples.
TEST(ZeSynthesizerTest, TheSourceClockFollowsThePlayingTransport)
{
    struct Case
    {
        const char* name;
        uint8_t flags;
        double position;
        double hostRate;
        double expected;
    };
    const Case cases[] = {
        {"playing", ZeAudioTimeInfo::kPlaying, 96000.0, 48000.0, 2.0},
        {"stopped at a position", 0, 96000.0, 48000.0, 7.5},
        {"playing before a sample rate", ZeAudioTimeInfo::kPlaying, 96000.0, 0.0, 7.5},
        {"playing at the start", ZeAudioTimeInfo::kPlaying, 0.0, 44100.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeAudioTimeInfo host;
        host.flags = c.flags;
        host.samplePosition = static_cast<int64_t>(c.position);
        EXPECT_EQ(ZeSynthesizer::SourceClockSeconds(host, c.hostRate, 7.5), c.expected);
    }
}

TEST(ZeSynthesizerTest, EveryVoiceKeepsTheControllerRandomAndSequenceRecords)
{
    const uint64_t before = ZeClock::MonotonicMilliseconds();
    Rig rig;
    const uint64_t after = ZeClock::MonotonicMilliseconds();
    ZeSynthesizer& s = rig.synth();
    const ZeModulatorSet& set = s.GetModulators();
    for (const int32_t index : {0, ZeSynthesizer::kVoiceCount - 1})
    {
        SCOPED_TRACE(index);
        ZeSynthesizerVoice& v = s.GetVoice(index);
        // The smoothed controllers keep where the block starts and where it took the voice.
        for (const char* name : {"Modulation wheel CC#1", "Breath CC#2", "Pitch-bend"})
        {
            SCOPED_TRACE(name);
            const int32_t source = set.FindByName(ZeString::FromUTF8(name));
            ASSERT_GE(source, 0);
            const auto* plain = dynamic_cast<const ZePlainVoiceState*>(v.GetSourceState(source));
            ASSERT_NE(plain, nullptr);
            EXPECT_EQ(plain->values[0], 0.0);
            EXPECT_EQ(plain->values[1], 0.0);
        }
        const auto* wide =
            dynamic_cast<const ZeWideVoiceState*>(v.GetSourceState(set.FindByName(ZeString("True random"))));
        ASSERT_NE(wide, nullptr);
        for (const double value : wide->values)
            EXPECT_EQ(value, 0.0);
        // The sequence's generator starts from the time the voice's record was made.
        for (const char* name : {"Sequence 1", "Sequence 2"})
        {
            SCOPED_TRACE(name);
            const auto* timed =
                dynamic_cast<const ZeTimedVoiceState*>(v.GetSourceState(set.FindByName(ZeString::FromUTF8(name))));
            ASSERT_NE(timed, nullptr);
            const uint32_t since = static_cast<uint32_t>(timed->startTime) - static_cast<uint32_t>(before);
            EXPECT_LE(since, static_cast<uint32_t>(after - before));
        }
    }
}

TEST(ZeSynthesizerTest, MoreVoicesThanHalfThePoolRenderTogetherWithoutAllocating)
{
    Rig rig;
    // 200 notes at once: 100 on each of two channels.
    for (int32_t i = 0; i < 200; ++i)
        rig.Midi(0, static_cast<uint8_t>(0x90 | (i / 100)), static_cast<uint8_t>(20 + i % 100), 100);
    rig.Render(2, 64);
    EXPECT_EQ(rig.synth().GetActiveCount(), 200);
    EXPECT_EQ(rig.synth().generator.started.load(), 200);
    EXPECT_EQ(AllocationsOfBlocks(rig, 2, 64), 0) << "the list of rendering voices holds the whole pool already";
    EXPECT_EQ(rig.synth().GetActiveCount(), 200) << "every voice still plays";
}

// The drift's depth is a unit amount: it keeps its 0..1 range and 0.1 default from the globals,
// scales by a factor within its range and ramps from the value of the previous block.
TEST(ZeSynthesizerTest, TheDriftDepthScalesAndRampsAsAUnitAmount)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    EXPECT_DOUBLE_EQ(s.driftDepth.GetMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(s.driftDepth.GetMaximum(), 1.0);
    EXPECT_DOUBLE_EQ(s.driftDepth.GetDefault(), 0.1);
    s.driftDepth.SetValue(0.4);
    s.driftDepth.ResetRamp();
    ASSERT_TRUE(s.driftDepth.ScaleGain(0.5));
    EXPECT_DOUBLE_EQ(s.driftDepth.GetValue(), 0.2);
    double start = 0.0;
    double step = 0.0;
    EXPECT_TRUE(s.driftDepth.GetRamp(4, start, step, 1.0));
    EXPECT_DOUBLE_EQ(start, 0.4);
    EXPECT_NEAR(step, -0.05, 1e-12);
    ASSERT_TRUE(s.driftDepth.ScaleGain(10.0));
    EXPECT_DOUBLE_EQ(s.driftDepth.GetValue(), 1.0) << "clamped to the range";
    s.analogDrift.SetOn(true);
    s.PrepareSettings();
    EXPECT_DOUBLE_EQ(s.GetModulators().GetDriftSettings().depth, 1.0);
}

TEST(ZeSynthesizerTest, AnalogDriftFeedsTheParametersDrift)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    ZeChoiceParameter mode;
    ZeValueParameter_Int octaves;
    ZeDoubleParameter semitones{ZeDoubleLaw::Plain};
    ZeDoubleParameter cents{ZeDoubleLaw::Plain};
    s.SetupPitchControls(mode, octaves, semitones, cents, ZeString("Osc "));
    ASSERT_NE(cents.GetModulation(), nullptr);
    EXPECT_DOUBLE_EQ(cents.GetModulation()->GetAnalogDrift()->GetValue(), 0.2);
    EXPECT_FALSE(cents.GetModulation()->IsDriftActive());
    s.analogDrift.SetOn(true);
    s.driftDepth.SetValue(0.5);
    s.PrepareSettings();
    EXPECT_TRUE(cents.GetModulation()->IsDriftActive());
    EXPECT_DOUBLE_EQ(cents.GetModulation()->GetDriftAmount(), 0.5 * 0.2);
    // Oscillator pitch: "Octaves" 1 on A4 gives 880 Hz; "Cents" 100 equals "Semitones" 1.
    ZeSynthesizerVoice& v = s.GetVoice(3);
    v.frequency = 440.0;
    v.pitchFactor = v.basePitchFactor = 1.0;
    v.glideBuffer = nullptr;
    double out[4] = {};
    octaves.SetValue(1);
    s.analogDrift.SetOn(false);
    s.PrepareSettings();
    EXPECT_FALSE(ZeSynthesizer::ComputePitch(v, out, 4, 0, octaves, semitones, cents, true));
    EXPECT_NEAR(out[0], 880.0, 1e-9);
    octaves.SetValue(0);
    cents.SetValue(100.0);
    cents.Snapshot(); // the pitch reads the processing value
    ZeSynthesizer::ComputePitch(v, out, 4, 1, octaves, semitones, cents, true);
    EXPECT_NEAR(out[0], 440.0 * std::pow(2.0, 1.0 / 12.0), 1e-9);
    // The ratio alone ignores the voice's frequency; one block value without modulation or glide.
    v.frequency = 1000.0;
    EXPECT_FALSE(ZeSynthesizer::ComputePitchRatio(v, out, 4, octaves, semitones, cents));
    EXPECT_NEAR(out[0], std::pow(2.0, 1.0 / 12.0), 1e-12);
    const struct
    {
        const char* name;
        int32_t mode;
        bool gliding;
        bool needs;
    } blocks[] = {{"normal, steady", 0, false, false},
                  {"normal, gliding", 0, true, true},
                  {"constant, gliding", 1, true, false},
                  {"ignore glide, gliding", 2, true, false}};
    for (const auto& b : blocks)
    {
        SCOPED_TRACE(b.name);
        v.gliding = b.gliding;
        EXPECT_EQ(ZeSynthesizer::NeedsPitchBlock(v, b.mode, semitones, cents), b.needs);
    }
    v.gliding = false;
}

// The oscillator pitch controls carry the prefix in their shown names only: their stored keys are
// the plain names, whatever the prefix.
TEST(ZeSynthesizerTest, PitchControlsPrefixTheirNamesAndKeepPlainKeys)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    ZeChoiceParameter mode;
    ZeValueParameter_Int octaves;
    ZeDoubleParameter semitones{ZeDoubleLaw::Plain};
    ZeDoubleParameter cents{ZeDoubleLaw::Plain};
    s.SetupPitchControls(mode, octaves, semitones, cents, ZeString("Osc 2"));
    const struct
    {
        const char* name;
        ZeValueParameter* parameter;
        const char* shown;
        const char* key;
    } cases[] = {{"pitch mode", &mode, "Osc 2 - Pitch mode", "PitchMode"},
                 {"octaves", &octaves, "Osc 2 - Octaves", "Octaves"},
                 {"semitones", &semitones, "Osc 2 - Semitones", "Semitones"},
                 {"cents", &cents, "Osc 2 - Cents", "Cents"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.parameter->GetNameText().ToUTF8(), c.shown);
        EXPECT_EQ(c.parameter->GetShortName().ToUTF8(), c.key);
    }
}

/// A modulation source holding one value.
class HeldSource : public ZeModulationSource
{
public:
    explicit HeldSource(float v)
        : value(v)
    {
    }
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* out, int32_t n) noexcept override
    {
        std::fill(out, out + n, value);
    }
    float value;
};

// A modulated oscillator pitch is worked out in double precision from the semitones and cents to
// the ratio: a value that a float cannot hold (33.3 cents moved by a tenth of the range to 53.3)
// gives the exact ratio in every sample of the block, without allocating.
TEST(ZeSynthesizerTest, AModulatedPitchKeepsDoublePrecision)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    ZeChoiceParameter mode;
    ZeValueParameter_Int octaves;
    ZeDoubleParameter semitones{ZeDoubleLaw::Plain};
    ZeDoubleParameter cents{ZeDoubleLaw::Plain};
    s.SetupPitchControls(mode, octaves, semitones, cents, ZeString("Osc "));
    HeldSource tenth(0.1f);
    ZeParameterModulation* modulation = cents.GetModulation();
    ASSERT_NE(modulation, nullptr);
    modulation->directSlots.push_back({&tenth, 1.0f});
    modulation->directCount = 1;
    const double moved = -100.0 + 200.0 * ((33.3 + 100.0) / 200.0 + static_cast<double>(0.1f));
    const struct
    {
        const char* name;
        int32_t octaves;
        double semitones;
        double expected; // semitones above the voice
    } cases[] = {
        {"cents alone", 0, 0.0, 0.01 * moved},
        {"with semitones", 0, 7.0, 7.0 + 0.01 * moved},
        {"an octave down", -1, 2.5, -12.0 + 2.5 + 0.01 * moved},
    };
    ZeSynthesizerVoice& v = s.GetVoice(2);
    v.glideBuffer = nullptr;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        octaves.SetValue(c.octaves);
        semitones.SetValue(c.semitones);
        semitones.Snapshot();
        cents.SetValue(33.3);
        cents.Snapshot();
        double out[64] = {};
        const ZeAllocationCount count;
        ASSERT_TRUE(ZeSynthesizer::ComputePitchRatio(v, out, 64, octaves, semitones, cents)) << "one value a sample";
        EXPECT_EQ(count.Count(), 0);
        const double ratio = std::exp(c.expected * 0.057762265046662105);
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_NEAR(out[i] / ratio, 1.0, 1e-13) << i;
    }
}

TEST(ZeSynthesizerTest, TheGlobalEnvelopesShapeParametersKeepTheirValuesAndModulations)
{
    ZeXMLElement tree(ZeString("state"));
    {
        Rig rig;
        ZeEnvelopeSource& envelope = rig.synth().GetGlobalEnvelope();
        ZeDoubleParameter* attack = envelope.shapeParameters.GetMember(ZeADSRParameters::Attack);
        ZeDoubleParameter* sustain = envelope.shapeParameters.GetMember(ZeADSRParameters::Sustain);
        ASSERT_NE(attack, nullptr);
        ASSERT_NE(sustain, nullptr);
        ASSERT_NE(attack->GetModulation(), nullptr) << "modulatable by the instrument's sources";
        // The product's envelope (the test instrument's attack 0.005 and sustain 1) is the default.
        EXPECT_DOUBLE_EQ(attack->GetDefault(), 0.005);
        EXPECT_DOUBLE_EQ(sustain->GetDefault(), 1.0);
        ASSERT_NE(envelope.level.GetModulation(), nullptr);
        // The parameter's control edits the envelope itself.
        attack->SetValue(0.75);
        EXPECT_DOUBLE_EQ(envelope.adsr.settings.Attack, 0.75);
        sustain->SetValue(0.25);
        attack->GetModulation()->AddSlot(1, 0.5, 1.0);
        envelope.level.GetModulation()->AddSlot(2, -0.25, 1.0);
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        rig.synth().Store(save);
    }
    Rig other;
    ZeStoreContext load{0, &tree};
    other.synth().Store(load);
    ZeEnvelopeSource& envelope = other.synth().GetGlobalEnvelope();
    EXPECT_DOUBLE_EQ(envelope.shapeParameters.GetMember(ZeADSRParameters::Attack)->GetValue(), 0.75);
    EXPECT_DOUBLE_EQ(envelope.shapeParameters.GetMember(ZeADSRParameters::Sustain)->GetValue(), 0.25);
    ZeParameterModulation& attack = *envelope.shapeParameters.GetMember(ZeADSRParameters::Attack)->GetModulation();
    ASSERT_EQ(attack.count, 1);
    EXPECT_EQ(attack.GetSource(0, 0).index, 1);
    EXPECT_DOUBLE_EQ(attack.GetSource(0, 0).amount->GetValue(), 0.5);
    ZeParameterModulation& level = *envelope.level.GetModulation();
    ASSERT_EQ(level.count, 1);
    EXPECT_EQ(level.GetSource(0, 0).index, 2);
    EXPECT_DOUBLE_EQ(level.GetSource(0, 0).amount->GetValue(), -0.25);
}

TEST(ZeSynthesizerTest, StoredStateRoundTripsAndRepairs)
{
    auto save = [](ZeSynthesizer& s)
    {
        auto root = std::make_unique<ZeXMLElement>();
        ZeStoreContext c{ZeStoreContext::kSaving, root.get()};
        s.StoreInstrument(c);
        return root;
    };
    auto load = [](ZeSynthesizer& s, ZeXMLElement& root)
    {
        ZeStoreContext c{0, &root};
        s.StoreInstrument(c);
    };
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    auto plain = save(s);
    ZeXMLElement* tuningItem = plain->FindSubItem(ZeString("Tuning"));
    ASSERT_NE(tuningItem, nullptr);
    EXPECT_FALSE(tuningItem->HasAttribute(ZeHashedString(ZeString("Custom"))));
    EXPECT_TRUE(tuningItem->GetValue().IsEmpty());
    double table[128];
    for (int32_t i = 0; i < 128; ++i)
        table[i] = 100.0 + i;
    s.SetCustomTuning(table);
    s.applyADSR = false;
    auto custom = save(s);
    Rig other;
    load(other.synth(), *custom);
    EXPECT_TRUE(other.synth().IsTuningCustom());
    EXPECT_DOUBLE_EQ(other.synth().GetTuning()[127], 227.0);
    EXPECT_FALSE(other.synth().applyADSR);
    load(other.synth(), *plain);
    EXPECT_TRUE(other.synth().applyADSR);
    EXPECT_FALSE(other.synth().IsTuningCustom());
    // With "Lock microtuning" on, a preset keeps the loaded micro-tuning; a whole state replaces it.
    Rig locked;
    double kept[128];
    for (int32_t i = 0; i < 128; ++i)
        kept[i] = 300.0 + i;
    locked.synth().SetCustomTuning(kept);
    locked.synth().lockMicrotuning.SetOn(true);
    custom->SetFlags(static_cast<uint8_t>(custom->GetFlags() | ZeXMLElement::kRootFlag));
    load(locked.synth(), *custom);
    EXPECT_DOUBLE_EQ(locked.synth().GetTuning()[0], 300.0);
    custom->SetFlags(static_cast<uint8_t>(custom->GetFlags() & ~ZeXMLElement::kRootFlag));
    load(locked.synth(), *custom);
    EXPECT_DOUBLE_EQ(locked.synth().GetTuning()[0], 100.0);
    // A damaged buffer: the default tuning, reported, nothing read past the buffer.
    ZeXMLElement* damaged = custom->FindSubItem(ZeString("Tuning"));
    const uint8_t shortBuffer[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    damaged->SetBuffer(shortBuffer, sizeof(shortBuffer), false);
    load(other.synth(), *custom);
    EXPECT_TRUE(other.synth().WasTuningDamaged());
    EXPECT_FALSE(other.synth().IsTuningCustom());
    EXPECT_DOUBLE_EQ(other.synth().GetTuning()[69], 440.0);
    // A state without "Tuning" at all loads the default tuning, unlocked.
    auto withoutTuning = save(s);
    withoutTuning->RemoveSubItem(withoutTuning->FindSubItem(ZeString("Tuning")));
    locked.synth().lockMicrotuning.SetOn(true);
    ASSERT_TRUE(locked.synth().IsTuningCustom());
    load(locked.synth(), *withoutTuning);
    EXPECT_FALSE(locked.synth().IsTuningCustom());
    EXPECT_DOUBLE_EQ(locked.synth().GetTuning()[69], 440.0);
    EXPECT_FALSE(locked.synth().lockMicrotuning.IsOn());
    // A missing transform comes back as the straight line.
    custom->RemoveSubItem(custom->FindSubItem(ZeString("TransformSustain")));
    other.synth().GetTransform(ZeSynthesizer::kTransformSustain).GetEnvelope().Reset(0.5, 0.5);
    load(other.synth(), *custom);
    EXPECT_NEAR(other.synth().GetTransform(ZeSynthesizer::kTransformSustain).Evaluate(0.25), 0.25, 1e-9);
    // A glide group shape of a single point loads as the straight line.
    auto group = std::make_unique<ZeXMLElement>();
    ZeStoreContext saving{ZeStoreContext::kSaving, group.get()};
    s.GetGlideShape().GetEnvelope().RemovePoint(1);
    s.StoreGroup(&s.glide, saving);
    ZeEnvelope& e = other.synth().GetGlideShape().GetEnvelope();
    ZeStoreContext loading{0, group.get()};
    e.Reset(0.3, 0.3);
    other.synth().StoreGroup(&other.synth().glide, loading);
    EXPECT_EQ(e.GetPointCount(), 2);
    EXPECT_NEAR(other.synth().GetGlideShape().Evaluate(0.5), 0.5, 1e-9);
    for (int32_t i = 0; i < e.GetPointCount(); ++i)
        EXPECT_TRUE(e.GetPoint(i).Has(ZeEnvelopePoint::permanent)) << "the repaired ends keep their heights " << i;
}

// A tuning table loaded, reset or read from a state tells the instrument's listeners once per change
// (posted, value 0); while its notifications are suspended it tells nobody.
TEST(ZeSynthesizerTest, TuningChangesPostTheSettingsChangedEvent)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    ZeEventReceiver listener;
    std::vector<int32_t> heard;
    s.OnSettingsChanged.AddHandler(&listener, [&heard](ZePluginEventArgs& args) { heard.push_back(args.value); });
    ZeGlobalEventQueue().Run();
    double table[128];
    for (int32_t i = 0; i < 128; ++i)
        table[i] = 200.0 + i;
    auto custom = std::make_unique<ZeXMLElement>();
    s.SetCustomTuning(table);
    {
        ZeStoreContext save{ZeStoreContext::kSaving, custom.get()};
        s.StoreInstrument(save);
    }
    ZeGlobalEventQueue().Run();
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool suspended;
        size_t posts;
    };
    const Case cases[] = {
        {"a micro-tuning loaded", [&] { s.SetCustomTuning(table); }, false, 1},
        {"the tuning reset", [&] { s.ResetTuning(); }, false, 1},
        {"a state with a custom tuning",
         [&]
         {
             ZeStoreContext load{0, custom.get()};
             s.StoreInstrument(load);
         },
         false, 1},
        {"suspended", [&] { s.SetCustomTuning(table); }, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        heard.clear();
        s.SettingsNotificationsSuspended.store(c.suspended ? 1 : 0);
        c.change();
        EXPECT_TRUE(heard.empty()) << "posted, not run at once";
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(heard.size(), c.posts);
        for (const int32_t value : heard)
            EXPECT_EQ(value, 0);
    }
    s.SettingsNotificationsSuspended.store(0);
    s.OnSettingsChanged.RemoveHandlersOf(&listener);
}

TEST(ZeSynthesizerTest, BlockEventsAreDispatchedInOrderAndCutTheBlock)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
    s.QueueNote(Note(60, true, 1.0, 3, 5));
    s.QueueNote(Note(62, true, 1.0, 1, 5));
    s.QueueNote(Note(64, true, 1.0, 0, 100));
    rig.host.Process(512);
    ASSERT_EQ(s.GetActiveCount(), 3);
    EXPECT_EQ(s.GetActiveHead()->note, 62); // channel 1 first
    EXPECT_EQ(s.GetActiveHead()->next->note, 60);
    EXPECT_EQ(s.GetQueuedCount(), 0); // the loop ended with the queue empty, nothing raised
    // The first voice sounds from sample 5 on, the third from sample 100.
    const std::vector<float>& out = rig.host.outputs[0];
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_NE(out[6], 0.0f);
}

TEST(ZeSynthesizerTest, VoicesEndBySilenceTimeKillRampAndEnvelope)
{
    {
        SCOPED_TRACE("stop when silent 0.5 s: 24000 silent samples in total");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.stopWhenSilent.SetValue(0.5);
        s.NoteOn(Note(60, true, 0.0), 0.0);
        ZeSynthesizerVoice* v = s.GetActiveHead();
        v->frequency = 0.0; // a silent sine
        s.WakeUp(true);     // a voice started outside the MIDI road wakes the plug-in itself
        rig.Render(46, 512);
        EXPECT_EQ(s.GetActiveCount(), 1);
        EXPECT_EQ(v->silentSamples, 46 * 512) << s.stopWhenSilent.GetValue();
        rig.Render(1, 512);
        EXPECT_EQ(s.GetActiveCount(), 0);
    }
    {
        SCOPED_TRACE("a killed voice ends after its 100 ms ramp while sustaining");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.NoteOn(Note(60, true), 0.0);
        s.WakeUp(true);
        rig.Render(4, 512);
        s.KillVoice(*s.GetActiveHead());
        rig.Render(9, 512);
        EXPECT_EQ(s.GetActiveCount(), 1);
        rig.Render(1, 512);
        EXPECT_EQ(s.GetActiveCount(), 0);
    }
    {
        SCOPED_TRACE("envelope end after the note-off");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.globalADSRUse.SetIndex(0);
        rig.Midi(0, 0x90, 60, 100);
        rig.Render(2, 512);
        rig.Midi(0, 0x80, 60, 0);
        rig.Render(1, 512);
        ASSERT_EQ(s.GetActiveCount(), 1);
        EXPECT_TRUE(s.GetActiveHead()->released);
        rig.Render(20, 512);
        EXPECT_EQ(s.GetActiveCount(), 0);
    }
}

std::vector<float> ChordRender(bool threaded, ZeThreadPool* pool, int32_t notes = 24)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
    s.m_multiThreaded = threaded;
    if (pool != nullptr)
        s.SetWorkerPool(pool);
    // Forty notes a channel, on as many channels as the count needs.
    auto channel = [](int32_t i) { return static_cast<uint8_t>(i / 40); };
    auto note = [](int32_t i) { return static_cast<uint8_t>(40 + (i % 40) * 2); };
    for (int32_t i = 0; i < notes; ++i)
        rig.Midi((i * 3) % 256, static_cast<uint8_t>(0x90 | channel(i)), note(i),
                 static_cast<uint8_t>(40 + (i * 3) % 88));
    std::vector<float> out = rig.Render(8, 256);
    rig.Midi(0, 0xE0, 0, 80);
    for (int32_t i = 0; i < notes; i += 2)
        rig.Midi(i, static_cast<uint8_t>(0x80 | channel(i)), note(i), 0);
    const std::vector<float> tail = rig.Render(8, 256);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

/// Holds a pool's lock on one of its workers (a task asked IsReady under the lock waits there) until
/// released.
class ZeLockHoldingTask : public ZeTask
{
public:
    void Execute(ZeThreadPool*, ZeThreadPool::Worker*) override {}
    bool IsReady() override
    {
        holding.store(true);
        while (!release.load())
            std::this_thread::yield();
        return true;
    }
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
};

TEST(ZeSynthesizerTest, PoolRenderingGivesTheSameSamplesAsTheAudioThread)
{
    ZeThreadPool pools[2];
    pools[0].SetWorkerCount(false, 3);
    pools[1].SetWorkerCount(false, 1);
    // The voices go to the renderers in batches of one voice up to 32 voices, of more beyond: one
    // voice a batch, batches of two and three voices (the last one short), on three workers and
    // on one.
    const struct
    {
        int32_t notes;
        int32_t pool;
    } cases[] = {{24, 0}, {21, 0}, {3, 0}, {64, 0}, {95, 0}, {95, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.notes << " notes, pool " << c.pool);
        const std::vector<float> single = ChordRender(false, nullptr, c.notes);
        const std::vector<float> threaded = ChordRender(true, &pools[c.pool], c.notes);
        ASSERT_EQ(single.size(), threaded.size());
        float peak = 0.0f;
        for (size_t i = 0; i < single.size(); ++i)
        {
            ASSERT_EQ(single[i], threaded[i]) << "sample " << i;
            peak = std::max(peak, std::fabs(single[i]));
        }
        EXPECT_GT(peak, 0.1f);
    }
}

TEST(ZeSynthesizerTest, BusyPoolLockRendersTheBlockOnTheAudioThread)
{
    ZeThreadPool pool;
    pool.SetWorkerCount(false, 1);
    Rig rigs[2];
    for (int32_t k = 0; k < 2; ++k)
    {
        ZeSynthesizer& s = rigs[k].synth();
        s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
        s.m_multiThreaded = k == 0;
        s.SetWorkerPool(&pool);
        rigs[k].Midi(0, 0x90, 60, 100);
        rigs[k].Midi(0, 0x90, 64, 100);
    }
    // The only worker now holds the pool's lock until released.
    ZeLockHoldingTask blocker;
    pool.AddTask(&blocker, 0, false);
    while (!blocker.holding.load())
        std::this_thread::yield();
    const std::vector<float> threaded = rigs[0].Render(2, 256);
    const std::vector<float> single = rigs[1].Render(2, 256);
    blocker.release.store(true);
    blocker.Wait(false);
    EXPECT_EQ(rigs[0].synth().GetPoolFallbacks(), 2);
    EXPECT_EQ(threaded, single);
    EXPECT_GT(*std::max_element(single.begin(), single.end()), 0.1f);
}

/// A sine voice scaled by a decibel parameter read per sample for the voice, the way an oscillator
/// reads a modulated control, and then by any further factors read the same way. Each voice's
/// values of the last sub-block (of the last factor, when there are any) are kept by its place in
/// the instrument's voice pool.
class ZeLevelVoiceGenerator : public ZeSineVoiceGenerator
{
public:
    ZeLevelVoiceGenerator()
        : levels(ZeSynthesizer::kVoiceCount, std::vector<float>(ZeSynthesizerVoice::kMaxBlock))
    {
    }
    int32_t RenderVoice(ZeSynthesizerVoice& voice, ZeVoiceState* state, float* const* buffers, int32_t buses,
                        int32_t channels, int32_t n, bool inTask) noexcept override
    {
        ZeSineVoiceGenerator::RenderVoice(voice, state, buffers, buses, channels, n, inTask);
        float* seen = levels[static_cast<size_t>(PoolIndex(voice))].data();
        for (size_t f = 0; f <= factors.size(); ++f)
        {
            ZeDoubleParameter& read = f == 0 ? level : *factors[f - 1];
            read.RenderModulatedBuffer(&voice.context, n, seen);
            for (int32_t k = 0; k < buses * channels; ++k)
                for (int32_t i = 0; i < n; ++i)
                    buffers[k][i] *= seen[i];
        }
        return 0;
    }
    int32_t PoolIndex(const ZeSynthesizerVoice& voice) const noexcept
    {
        int32_t i = 0;
        while (i < ZeSynthesizer::kVoiceCount - 1 && &owner->GetVoice(i) != &voice)
            ++i;
        return i;
    }
    ZeSynthesizer* owner = nullptr;
    ZeDecibelParameter level;
    std::vector<std::unique_ptr<ZeDoubleParameter>> factors;
    std::vector<std::vector<float>> levels;
};

/// What a chord of equal velocities gives while the level moves within one block: the level block
/// of every voice of that block, and the output of the blocks around it.
struct MovingLevelRender
{
    std::vector<std::vector<float>> voiceLevels;
    std::vector<float> out;
    int32_t allocations = 0;
};

MovingLevelRender RenderMovingLevel(int32_t notes, bool modulated, ZeThreadPool* pool)
{
    ZeLevelVoiceGenerator generator;
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
    s.m_multiThreaded = pool != nullptr;
    if (pool != nullptr)
        s.SetWorkerPool(pool);
    generator.level.SetupRange(&s, ZeString("Level"), ZeString("Level"), ZeString(), -24.0, 24.0, 6.0);
    if (modulated)
    {
        // Velocity moves every voice alike; the level ramps under it.
        generator.level.SetModulatable(&s.GetModulators(), true);
        generator.level.GetModulation()->AddSlot(s.GetModulators().FindByName(ZeString("Velocity")), 0.25, 1.0);
        generator.level.SetRampWhileModulated(true);
        s.GetModulators().UpdateActiveModulators();
    }
    generator.owner = &s;
    s.SetGenerator(nullptr, &generator);
    for (int32_t i = 0; i < notes; ++i)
        rig.Midi(0, 0x90, static_cast<uint8_t>(48 + i * 3), 100);
    MovingLevelRender result;
    result.out = rig.Render(2, 256);
    generator.level.ScaleGain(2.0); // 6 to 12 dB, reached over the next block
    {
        const ZeAllocationCount count;
        rig.host.Process(256);
        result.allocations = count.Count();
    }
    const std::vector<float> moving = rig.host.outputs[0];
    for (ZeSynthesizerVoice* v = s.GetActiveHead(); v != nullptr; v = v->next)
    {
        const std::vector<float>& seen = generator.levels[static_cast<size_t>(generator.PoolIndex(*v))];
        result.voiceLevels.emplace_back(seen.begin(), seen.begin() + 256);
    }
    const std::vector<float> after = rig.Render(2, 256);
    result.out.insert(result.out.end(), moving.begin(), moving.end());
    result.out.insert(result.out.end(), after.begin(), after.end());
    return result;
}

TEST(ZeSynthesizerTest, EveryVoiceRampsAMovingParameterFromTheBlockStart)
{
    ZeThreadPool pool;
    pool.SetWorkerCount(false, 3);
    for (const bool modulated : {false, true})
    {
        SCOPED_TRACE(modulated ? "modulated" : "plain");
        // One voice alone gives the ramp each voice of a chord must take.
        const MovingLevelRender alone = RenderMovingLevel(1, modulated, nullptr);
        ASSERT_EQ(alone.voiceLevels.size(), 1u);
        const std::vector<float>& ramp = alone.voiceLevels[0];
        EXPECT_LT(ramp.front() + 5.0f, ramp.back()) << "the level ramps within the block";
        for (ZeThreadPool* renderers : {static_cast<ZeThreadPool*>(nullptr), &pool})
        {
            SCOPED_TRACE(renderers != nullptr ? "pool" : "audio thread");
            const MovingLevelRender chord = RenderMovingLevel(12, modulated, renderers);
            ASSERT_EQ(chord.voiceLevels.size(), 12u);
            EXPECT_EQ(chord.allocations, 0);
            for (size_t v = 0; v < chord.voiceLevels.size(); ++v)
                EXPECT_EQ(chord.voiceLevels[v], ramp) << "voice " << v;
        }
        // The sums agree bit for bit while the level moves.
        const MovingLevelRender single = RenderMovingLevel(12, modulated, nullptr);
        const MovingLevelRender threaded = RenderMovingLevel(12, modulated, &pool);
        EXPECT_EQ(single.out, threaded.out);
    }
}

TEST(ZeSynthesizerTest, BlockRoadAllocatesNothing)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "pool" : "audio thread");
        ZeThreadPool pool;
        pool.SetWorkerCount(false, 2);
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
        s.glide.SetOn(true);
        s.m_multiThreaded = threaded;
        s.SetWorkerPool(&pool);
        s.harmony[1].enabled.SetOn(true);
        for (int32_t i = 0; i < 8; ++i)
            rig.Midi(i * 10, 0x90, static_cast<uint8_t>(50 + i), 100);
        rig.Midi(300, 0xE0, 0, 90);
        rig.Midi(400, 0xB0, 74, 90);
        rig.host.Process(1024); // the first block may size the host's own buffers
        for (int32_t i = 0; i < 8; ++i)
            rig.Midi(i * 7, 0x80, static_cast<uint8_t>(50 + i), 30);
        rig.Midi(20, 0x90, 70, 100);
        rig.Midi(30, 0xD0, 70, 0);
        // Registered-parameter bytes, harmony learning and a moving output stage.
        for (const uint8_t cc : {101, 100, 6, 38})
            rig.Midi(40, 0xB2, cc, 0);
        s.harmonyLearn.SetOn(true);
        rig.Midi(50, 0x90, 72, 100);
        // Volume and panorama messages that move their parameters and announce it.
        s.volumeMIDI.SetOn(true);
        s.panoramaMIDI.SetOn(true);
        rig.Midi(60, 0xB0, 7, 100);
        rig.Midi(70, 0xB0, 10, 30);
        s.gainOut.SetValue(-6.0);
        s.volume.SetValue(0.7);
        s.panorama.SetValue(-0.4);
        s.gainOut.Snapshot();
        s.volume.Snapshot();
        s.panorama.Snapshot();
        const ZeAllocationCount count;
        rig.host.Process(1024);
        rig.host.Process(1024);
        EXPECT_EQ(count.Count(), 0);
    }
}

// A harmony note's switch is set on the GUI side (a learned harmony applied, the editor) while the
// audio thread reads it for every note it queues: both sides reach it atomically, without a lock
// between them (the thread checker sees the two threads meet in it).
TEST(ZeSynthesizerTest, AHarmonySwitchSetWhileNotesAreQueuedIsReadWhole)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::atomic<int64_t> notFinite{0};
    std::thread audio(
        [&]
        {
            for (int64_t b = 0; !stop.load() || b < 64; ++b)
            {
                const uint8_t key = static_cast<uint8_t>(48 + b % 24);
                rig.Midi(0, 0x90, key, 100);
                rig.Midi(64, 0x80, key, 0);
                rig.host.Process(128);
                for (const float x : rig.host.outputs[0])
                    if (!std::isfinite(x))
                        ++notFinite;
                blocks.fetch_add(1);
            }
        });
    for (int32_t i = 0; i < 2000 || blocks.load() < 64; ++i)
    {
        s.harmony[static_cast<size_t>(i % 2)].enabled.SetOn(i % 3 != 0);
        std::this_thread::yield();
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(notFinite.load(), 0);
    EXPECT_GE(blocks.load(), 64);
}

// "Track frequency" starts a new note's glide where the latest glide got to: after a block of many
// gliding voices, the last gliding voice of the list, whether the voices render one after another on
// the audio thread or side by side on the pool.
TEST(ZeSynthesizerTest, TrackFrequencyGlidesFromWhereTheLastGlideOfTheBlockGot)
{
    ZeThreadPool pool;
    pool.SetWorkerCount(false, 2);
    std::vector<double> starts;
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "pool" : "audio thread");
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
        s.glide.SetOn(true);
        s.glideTrackFrequency.SetOn(true);
        s.glideAlways.SetOn(false);
        s.glideFromLastPressed.SetOn(false);
        s.glideTime.SetValue(0.1);
        s.m_multiThreaded = threaded;
        s.SetWorkerPool(&pool);
        // The first note has no held note before it and does not glide; the others glide from it.
        for (int32_t i = 0; i < 12; ++i)
            rig.Midi(0, 0x90, static_cast<uint8_t>(40 + 2 * i), 100);
        rig.host.Process(512);
        double latest = -1.0;
        int32_t gliding = 0;
        for (const ZeSynthesizerVoice* v = s.GetActiveHead(); v != nullptr; v = v->next)
            if (v->glided)
            {
                latest = v->glideLogFrequency;
                ++gliding;
            }
        EXPECT_EQ(gliding, 11);
        ASSERT_GT(latest, 0.0);

        rig.Midi(0, 0x90, 90, 100);
        rig.host.Process(512);
        const ZeSynthesizerVoice* played = nullptr;
        for (const ZeSynthesizerVoice* v = s.GetActiveHead(); v != nullptr; v = v->next)
            if (v->note == 90)
                played = v;
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->glideStart, latest);
        starts.push_back(played->glideStart);
    }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], starts[1]);
}

// More parameters drift in every voice than a voice has drift entries from its construction: the
// instrument's set-up gives every voice room for all of them, so that voices drawing their drift
// for the first time allocate nothing, on the audio thread as on the pool, and the last factor
// drifts like the first.
TEST(ZeSynthesizerTest, VoicesDriftingManyParametersAllocateNothing)
{
    constexpr int32_t kFactors = 24;
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "pool" : "audio thread");
        ZeThreadPool pool;
        pool.SetWorkerCount(false, 2);
        ZeLevelVoiceGenerator generator;
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
        s.m_multiThreaded = threaded;
        s.SetWorkerPool(&pool);
        generator.level.SetupRange(&s, ZeString("Level"), ZeString("Level"), ZeString(), -24.0, 24.0, 0.0);
        for (int32_t i = 0; i < kFactors; ++i)
        {
            auto factor = std::make_unique<ZeDoubleParameter>(ZeDoubleLaw::Plain);
            const ZeString name = ZeString::FromUTF8(("Factor " + std::to_string(i + 1)).c_str());
            factor->SetupRange(&s, name, name, ZeString(), 0.0, 1.0, 0.5);
            factor->SetModulatable(&s.GetModulators(), true);
            factor->GetModulation()->SetDriftDepth(1.0);
            generator.factors.push_back(std::move(factor));
        }
        generator.owner = &s;
        s.SetGenerator(nullptr, &generator);
        s.analogDrift.SetOn(true);
        s.driftDepth.SetValue(0.5);
        s.driftSpeed.SetValue(1.0);
        s.PrepareSettings();
        // The parameters were made after the set-up: the set counts them again and the instrument
        // sizes its voices when the set reports it, as a set-up would.
        s.GetModulators().UpdateActiveModulators();
        ZeGlobalEventQueue().Run();
        EXPECT_GE(s.GetModulators().GetDriftReserve(), kFactors);
        for (int32_t v : {0, ZeSynthesizer::kVoiceCount - 1})
            EXPECT_GE(s.GetVoice(v).GetDriftEntryCapacity(), kFactors) << "voice " << v;

        for (int32_t i = 0; i < 4; ++i)
            rig.Midi(i * 10, 0x90, static_cast<uint8_t>(50 + i), 100);
        rig.host.Process(512); // the first block may size the host's own buffers
        // Voices that never drew drift start in the counted blocks.
        for (int32_t i = 0; i < 6; ++i)
            rig.Midi(i * 10, 0x90, static_cast<uint8_t>(60 + i), 100);
        EXPECT_EQ(AllocationsOfBlocks(rig, 2, 512), 0);
        int32_t voices = 0;
        for (ZeSynthesizerVoice* v = s.GetActiveHead(); v != nullptr; v = v->next, ++voices)
        {
            EXPECT_GE(v->GetDriftEntryCount(), kFactors);
            const std::vector<float>& seen = generator.levels[static_cast<size_t>(generator.PoolIndex(*v))];
            EXPECT_NE(*std::min_element(seen.begin(), seen.end()), *std::max_element(seen.begin(), seen.end()))
                << "the last factor drifts";
        }
        EXPECT_EQ(voices, 10);
    }
}

// A source that no modulation used at set-up gets its voice buffers as soon as a modulation takes it
// into use: the voices that start then render it sample by sample, and no block allocates.
TEST(ZeSynthesizerTest, ASourceTakenIntoUseBetweenSetUpsGetsItsVoiceBuffersBeforeTheBlocks)
{
    ZeLevelVoiceGenerator generator;
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
    ZeModulatorSet& set = s.GetModulators();
    const int32_t noise = set.FindByName(ZeString("Noise 1"));
    ASSERT_GE(noise, 0);
    EXPECT_EQ(set.GetBlockCapacity(), ZeSynthesizerVoice::kMaxBlock);
    EXPECT_EQ(s.GetVoice(0).GetHeader(noise)->capacity, 0) << "unused at set-up: no buffer";
    generator.level.SetupRange(&s, ZeString("Level"), ZeString("Level"), ZeString(), -24.0, 24.0, 0.0);
    generator.level.SetModulatable(&set, true);
    generator.level.GetModulation()->AddSlot(noise, 1.0, 1.0);
    generator.owner = &s;
    s.SetGenerator(nullptr, &generator);
    // The first block sizes the host's own buffers, and its note the MIDI processor's tables.
    rig.Midi(0, 0x90, 30, 100);
    rig.Midi(100, 0x80, 30, 0);
    rig.host.Process(512);
    ZeGlobalEventQueue().Run();
    for (int32_t v : {0, ZeSynthesizer::kVoiceCount - 1})
        EXPECT_EQ(s.GetVoice(v).GetHeader(noise)->capacity, set.GetBlockCapacity()) << "voice " << v;

    for (int32_t i = 0; i < 4; ++i)
        rig.Midi(i * 10, 0x90, static_cast<uint8_t>(50 + i), 100);
    EXPECT_EQ(AllocationsOfBlocks(rig, 2, 512), 0);
    ASSERT_NE(s.GetActiveHead(), nullptr);
    const std::vector<float>& seen = generator.levels[static_cast<size_t>(generator.PoolIndex(*s.GetActiveHead()))];
    EXPECT_NE(*std::min_element(seen.begin(), seen.end()), *std::max_element(seen.begin(), seen.end()))
        << "the level follows the noise sample by sample";
}

/// Sets the global envelope's stage parameters for a round of notes: each round has another number
/// of stages than the one before (delay, hold, a sustain at the hold level, a silent sustain, all of
/// them), some with smoothed corners.
void SetStageRound(ZeADSRParameters& stages, int32_t round)
{
    // The control value, then taken over as the processing value that the voices read.
    const auto set = [&](int32_t index, double value)
    {
        ZeDoubleParameter& parameter = *stages.GetParameter(index);
        parameter.SetValue(value);
        parameter.Snapshot();
    };
    set(ZeADSRParameters::Smoothing, round % 4 == 1 ? 0.5 : 0.0);
    set(ZeADSRParameters::Delay, round % 3 == 1 ? 0.002 : 0.0);
    set(ZeADSRParameters::Hold, round % 2 == 1 ? 0.003 : 0.0);
    set(ZeADSRParameters::Sustain, round % 4 == 2 ? 1.0 : (round % 4 == 3 ? 0.0 : 0.5));
    set(ZeADSRParameters::Attack, 0.001 * (1 + round % 3));
}

// The global envelope builds each voice's envelope from the voice's values when the note starts,
// inside the block: the first note of every voice, rounds of notes whose stages differ and the
// custom shape take points the envelope keeps.
TEST(ZeSynthesizerTest, GlobalEnvelopeNoteStartsAllocateNothing)
{
    const struct
    {
        const char* name;
        bool customShape;
    } cases[] = {{"stage envelopes", false}, {"custom shape", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
        ZeADSR& adsr = s.GetGlobalEnvelope().adsr;
        auto* stages = dynamic_cast<ZeADSRParameters*>(adsr.parameters);
        ASSERT_NE(stages, nullptr);
        if (c.customShape)
        {
            // As the editor does: the drawn parts change, then the ADSR is rebuilt.
            adsr.customShape = true;
            adsr.customAttack.AddPoint(ZeEnvelopePoint(0.3, 0.8, 0.2));
            adsr.customAttack.SortPoints();
            adsr.customAttack.Changed();
            adsr.Update();
        }
        // The first block sizes the host's own buffers, and its note the MIDI processor's tables.
        rig.Midi(0, 0x90, 30, 100);
        rig.Midi(100, 0x80, 30, 0);
        rig.host.Process(512);
        int32_t allocations = 0;
        for (int32_t round = 0; round < 8; ++round)
        {
            SetStageRound(*stages, round);
            for (int32_t i = 0; i < 3; ++i)
                rig.Midi(i * 20, 0x90, static_cast<uint8_t>(40 + round * 3 + i), 100);
            for (int32_t i = 0; i < 3; ++i)
                rig.Midi(200 + i, 0x80, static_cast<uint8_t>(40 + round * 3 + i), 0);
            const ZeAllocationCount count;
            rig.host.Process(256);
            rig.host.Process(256);
            allocations += count.Count();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_GT(s.GetActiveCount(), 3);
    }
}

// A block whose notes start while another thread holds the global envelope's lock goes on without
// waiting for it; the voices start with the envelope they had, and sound.
TEST(ZeSynthesizerTest, HeldEnvelopeLockDoesNotHoldUpTheBlock)
{
    ZeCriticalSectionLock envelopeLock;
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
    ZeADSR& adsr = s.GetGlobalEnvelope().adsr;
    adsr.lock = &envelopeLock;
    rig.host.Process(512);
    {
        ZeLockHeldElsewhere holder(envelopeLock);
        rig.Midi(0, 0x90, 60, 100);
        rig.Midi(0, 0x90, 64, 100);
        rig.host.Process(256);
        EXPECT_FALSE(holder.Finish()) << "the block waited for the envelope's lock";
    }
    const std::vector<float>& held = rig.host.outputs[0];
    EXPECT_GT(*std::max_element(held.begin(), held.end()), 0.01f) << "the stages were built all the same";
    EXPECT_EQ(s.GetActiveCount(), 2);
    // With the lock free the next notes build their envelopes and sound.
    rig.Midi(0, 0x90, 67, 100);
    const std::vector<float> out = rig.Render(4, 256);
    EXPECT_EQ(s.GetActiveCount(), 3);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.1f);
    adsr.lock = nullptr;
}

// The instrument's envelope takes the host's tempo: an attack quantised to a quarter note lasts one
// beat, so the voice reaches its full level twice as late at 60 as at 120 beats per minute.
TEST(ZeSynthesizerTest, GlobalEnvelopeFollowsTheHostTempo)
{
    auto fullLevelAt = [](double tempo)
    {
        Rig rig;
        ZeADSR& adsr = rig.synth().GetGlobalEnvelope().adsr;
        adsr.adsrTempoSync = 7; // "1/4"
        rig.host.adapter.GetTimeInfo().tempo = tempo;
        rig.host.Process(256);
        rig.Midi(0, 0x90, 69, 100);
        const std::vector<float> out = rig.Render(300, 256); // 1.6 s
        float full = 0.0f;
        for (size_t i = out.size() - 4800; i < out.size(); ++i)
            full = std::max(full, std::fabs(out[i]));
        EXPECT_GT(full, 0.1f);
        const auto reached =
            std::find_if(out.begin(), out.end(), [full](float v) { return std::fabs(v) >= 0.97f * full; });
        return static_cast<double>(reached - out.begin());
    };
    const double at120 = fullLevelAt(120.0);
    const double at60 = fullLevelAt(60.0);
    EXPECT_NEAR(at120, 0.97 * 24000, 240);
    EXPECT_NEAR(at60, 2 * at120, 240);
}

// A source that writes down what the set tells it of the host's time at each sub-block.
struct TimeProbeSource : ZeModulationSource
{
    struct Seen
    {
        bool playing;
        double beatPosition;
        int32_t samples;
    };
    TimeProbeSource() { SetFlags(static_cast<uint8_t>(GetFlags() | kModulationSourceAlwaysActive)); }
    void ProcessGlobal(int32_t samples) override
    {
        const ZeModulationTimeInfo& time = GetSet()->GetTimeInfo();
        seen.push_back({time.playing, time.beatPosition, samples});
    }
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* buffer,
                int32_t samples) noexcept override
    {
        std::fill(buffer, buffer + samples, 0.0f);
    }
    std::vector<Seen> seen;
};

// The sources that follow the host's transport read the playing flag and the song position of each
// sub-block from the instrument: a note at sample 100 cuts the block, and the second part starts
// 100 samples (1/240 beat at 120 beats per minute and 48 kHz) later in the song.
TEST(ZeSynthesizerTest, SourcesSeeTheTransportAndTheSongPositionOfEachSubBlock)
{
    struct Case
    {
        const char* name;
        uint8_t flags;
        bool playing;
    };
    const Case cases[] = {
        {"playing", ZeAudioTimeInfo::kPlaying, true},
        {"stopped", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TimeProbeSource probe;
        Rig rig;
        ZeSynthesizer& s = rig.synth();
        s.GetModulators().Add(&probe, ZeString("Probe"), ZeString());
        s.GetModulators().RebuildNameIndex();
        s.GetModulators().UpdateActiveModulators();
        ZeAudioTimeInfo& time = rig.host.adapter.GetTimeInfo();
        time.tempo = 120.0;
        time.beatPosition = 8.0;
        time.flags = c.flags;
        s.QueueNote(Note(60, true, 1.0, 0, 100));
        rig.host.Process(512);
        ASSERT_EQ(probe.seen.size(), 2u);
        EXPECT_EQ(probe.seen[0].samples, 100);
        EXPECT_EQ(probe.seen[1].samples, 412);
        for (const TimeProbeSource::Seen& seen : probe.seen)
            EXPECT_EQ(seen.playing, c.playing);
        EXPECT_DOUBLE_EQ(probe.seen[0].beatPosition, 8.0);
        EXPECT_DOUBLE_EQ(probe.seen[1].beatPosition, 8.0 + 100.0 / 24000.0);
        // The next block starts where the host says, not where the sub-blocks got to.
        probe.seen.clear();
        time.beatPosition = 4.0;
        rig.host.Process(256);
        ASSERT_EQ(probe.seen.size(), 1u);
        EXPECT_DOUBLE_EQ(probe.seen[0].beatPosition, 4.0);
    }
}

// A key held while the arpeggiator is off sounds on the instrument directly. Switched on, the
// arpeggiator takes the key's release, so the instrument's notes end with the switch (in a block that
// allocates nothing) and none is left waiting for a release it never hears.
TEST(ZeSynthesizerTest, SwitchingTheArpeggiatorOnEndsTheNotesThatSound)
{
    auto* plugin = new ZeSineSynthTestPlugin();
    plugin->SetHasArpeggiator(true);
    ZeTestHost host(plugin, 48000.0, 2);
    plugin->maxVoices.SetIndex(12);
    plugin->Setup();
    ZeArp* arp = plugin->GetArp();
    ASSERT_NE(arp, nullptr);
    const uint8_t on[4] = {0x90, 60, 100, 0};
    plugin->ScheduleMIDIEvent(0, on);
    host.Process(256);
    ASSERT_EQ(plugin->GetActiveCount(), 1);
    ASSERT_FALSE(plugin->GetActiveHead()->keyReleased);
    arp->Enabled.SetOn(true);
    {
        const ZeAllocationCount count;
        host.Process(256);
        EXPECT_EQ(count.Count(), 0);
    }
    ASSERT_EQ(plugin->GetActiveCount(), 1) << "the voice is in its release";
    EXPECT_TRUE(plugin->GetActiveHead()->keyReleased);
}

// "Polyphonic" is played as one voice per note only while the arpeggiator is switched on: an
// instrument that carries a switched-off one keeps every voice of a repeated key.
TEST(ZeSynthesizerTest, APolyphonicKeyRepeatsUnlessTheArpeggiatorIsOn)
{
    struct Case
    {
        const char* name;
        bool hasArp;
        bool arpOn;
        int32_t mode;
    };
    const Case cases[] = {
        {"no arpeggiator", false, false, ZeSynthesizer::kPolyphonic},
        {"arpeggiator switched off", true, false, ZeSynthesizer::kPolyphonic},
        {"arpeggiator switched on", true, true, ZeSynthesizer::kPolyphonicPerNote},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeSineSynthTestPlugin();
        plugin->SetHasArpeggiator(c.hasArp);
        ZeTestHost host(plugin, 48000.0, 2);
        plugin->maxVoices.SetIndex(12);
        plugin->voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
        plugin->maxVoicesPerNote.SetValue(1);
        plugin->Setup();
        if (c.arpOn)
            plugin->GetArp()->Enabled.SetOn(true);
        plugin->PrepareSettings();
        EXPECT_EQ(plugin->GetRenderSettings().voicingMode, c.mode);
        if (c.arpOn)
            continue;
        const uint8_t on[4] = {0x90, 60, 100, 0};
        plugin->ScheduleMIDIEvent(0, on);
        host.Process(256);
        plugin->ScheduleMIDIEvent(0, on);
        host.Process(256);
        ASSERT_EQ(plugin->GetActiveCount(), 2);
        for (const ZeSynthesizerVoice* v = plugin->GetActiveHead(); v != nullptr; v = v->next)
            EXPECT_FALSE(v->released) << "the first voice of the key keeps sounding";
    }
}

// The glide, controller smoothing and harmony panels keep presets of their own types; the velocity
// shape and controllers tabs explain themselves.
TEST(ZeSynthesizerTest, PanelPresetsAndTabHelps)
{
    Rig rig;
    ZeSynthesizer& s = rig.synth();
    struct Case
    {
        const char* name;
        ZeGroupParameter* group;
        const char* type;
    };
    const Case cases[] = {{"glide", &s.glide, "ZeSynthesizerGlide"},
                          {"smoothing", &s.panelSmoothing, "ZeQuillonControllerSmoothing"},
                          {"harmony", &s.panelHarmony, "ZeSynthesizerHarmony"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.group->GetPresetManager(), nullptr);
        EXPECT_EQ(c.group->GetPresetManager()->GetPresetName().ToUTF8(), c.type);
    }
    EXPECT_EQ(s.tabVelocity.GetHelpText().ToUTF8().rfind("<name>Velocity shape tab</name> contains", 0), 0u);
    EXPECT_EQ(s.tabControllers.GetHelpText().ToUTF8().rfind("<name>Controllers tab</name> contains", 0), 0u);
    EXPECT_NE(s.timbreInitial64.GetHelpText().ToUTF8().find("for the timbre controller.Enabling"), std::string::npos);
}
} // namespace synth_test

// The glide panel's presets go through the group's preset object, which stores the group through
// the plug-in: the instrument's own group store adds the glide shape, so a saved glide preset holds
// "GlideShape" and loading it brings the shape back. Other groups' presets hold no shape.
TEST(ZeSynthesizerTest, GlidePresetsCarryTheGlideShape)
{
    synth_test::Rig rig;
    ZeSineSynthTestPlugin& s = rig.synth();
    ASSERT_NE(s.glide.GetPresetManager(), nullptr);
    ZeEnvelope& shape = s.GetGlideShape().GetEnvelope();
    shape.ResetWithMiddle(0.0, 0.8, 1.0);
    std::vector<double> heights;
    for (int32_t i = 0; i < shape.GetPointCount(); ++i)
        heights.push_back(shape.GetPoint(i).y);
    ASSERT_GT(heights.size(), 2u);
    ZeXMLElement preset(ZeString("Preset"));
    ASSERT_TRUE(s.glide.GetPresetManager()->GetPresetObject().SavePreset(preset, 0, nullptr, true, ZeString()));
    EXPECT_NE(preset.FindSubItem(ZeString("GlideShape")), nullptr);

    shape.Reset(0.0, 1.0);
    ASSERT_TRUE(s.glide.GetPresetManager()->GetPresetObject().LoadPreset(preset, nullptr));
    ASSERT_EQ(shape.GetPointCount(), static_cast<int32_t>(heights.size())) << "the preset brings the shape back";
    for (int32_t i = 0; i < shape.GetPointCount(); ++i)
        EXPECT_NEAR(shape.GetPoint(i).y, heights[static_cast<size_t>(i)], 1e-9) << i;

    for (ZeGroupParameter* other : {&s.panelSmoothing, &s.panelHarmony})
    {
        ASSERT_NE(other->GetPresetManager(), nullptr);
        ZeXMLElement elsewhere(ZeString("Preset"));
        ASSERT_TRUE(other->GetPresetManager()->GetPresetObject().SavePreset(elsewhere, 0, nullptr, true, ZeString()));
        EXPECT_EQ(elsewhere.FindSubItem(ZeString("GlideShape")), nullptr) << other->GetNameText().ToUTF8();
    }
}

// The velocity shape, the glide shape and the eight controller transforms offer their points (32
// points, four parameters each) to the host once they are made assignable, under their own group
// names and in the set-up's order (sustain before note-off); the host moves a shape through them,
// and the stored state brings the offer back.
TEST(ZeSynthesizerTest, AssignableShapesOfferTheirPointsToTheHost)
{
    synth_test::Rig rig;
    ZeSineSynthTestPlugin& s = rig.synth();
    const char* const names[ZeSynthesizer::kPointShapeCount] = {"Velocity shape",
                                                                "Glide shape",
                                                                "Controller transform - Pressure",
                                                                "Controller transform - Pitch-bend",
                                                                "Controller transform - Modulation wheel",
                                                                "Controller transform - Timbre CC#74",
                                                                "Controller transform - Breath CC#02",
                                                                "Controller transform - Expression CC#11",
                                                                "Controller transform - Sustain",
                                                                "Controller transform - Note-off"};
    ZeModulationShape* const shapes[ZeSynthesizer::kPointShapeCount] = {
        &s.GetVelocityShape(),
        &s.GetGlideShape(),
        &s.GetTransform(ZeSynthesizer::kTransformPressure),
        &s.GetTransform(ZeSynthesizer::kTransformPitchBend),
        &s.GetTransform(ZeSynthesizer::kTransformModWheel),
        &s.GetTransform(ZeSynthesizer::kTransformTimbre),
        &s.GetTransform(ZeSynthesizer::kTransformBreath),
        &s.GetTransform(ZeSynthesizer::kTransformExpression),
        &s.GetTransform(ZeSynthesizer::kTransformSustain),
        &s.GetTransform(ZeSynthesizer::kTransformNoteOff)};
    const auto pointId = [](const char* name, const char* point)
    { return ZeString::FromUTF8((std::string(name) + " - " + point).c_str()); };
    const int32_t plain = s.GetRecordCount();
    for (const char* name : names)
        EXPECT_EQ(s.FindParameterIndex(pointId(name, "Point 1 Y")), -1) << name << ": not assignable at first";

    int32_t previous = -1;
    for (int32_t i = 0; i < ZeSynthesizer::kPointShapeCount; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(ZeSynthesizer::GetPointShapeName(i).ToUTF8(), names[i]);
        EXPECT_EQ(&s.GetPointShape(i), shapes[i]);
        shapes[i]->GetEnvelope().assignable = true;
        s.RebuildParameterSet();
        EXPECT_EQ(s.GetRecordCount(), plain + 128 * (i + 1));
        const int32_t first = s.FindParameterIndex(pointId(names[i], "Point 1 X"));
        EXPECT_GT(first, previous) << "after the sets before it";
        EXPECT_GE(s.FindParameterIndex(pointId(names[i], "Point 32 smoothness")), first);
        previous = first;
    }

    // The host moves the velocity shape's first point: the shape follows at once.
    const int32_t y1 = s.FindParameterIndex(pointId(names[0], "Point 1 Y"));
    ASSERT_GE(y1, 0);
    s.SetParameterValue(y1, 0.25);
    EXPECT_NEAR(s.GetVelocityShape().Evaluate(0.0), 0.25, 1e-9);

    // Stored and loaded into a fresh instrument: the offers and the moved point come back; a shape
    // made unassignable again takes its points away.
    s.GetGlideShape().GetEnvelope().assignable = false;
    s.RebuildParameterSet();
    EXPECT_EQ(s.GetRecordCount(), plain + 128 * (ZeSynthesizer::kPointShapeCount - 1));
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    s.StoreSettings(save, true, true);
    synth_test::Rig other;
    ZeStoreContext load{0, &tree};
    other.synth().StoreSettings(load, true, true);
    EXPECT_EQ(other.synth().GetRecordCount(), s.GetRecordCount());
    EXPECT_EQ(other.synth().FindParameterIndex(pointId(names[1], "Point 1 X")), -1);
    EXPECT_GE(other.synth().FindParameterIndex(pointId(names[9], "Point 1 X")), 0);
    EXPECT_NEAR(other.synth().GetVelocityShape().Evaluate(0.0), 0.25, 1e-9);
}

// The globals read as their kinds say: plain numbers with two decimals, the tuning in hertz, the
// drift depth on its quadratic law as a percentage, the smoothing times as times.
TEST(ZeSynthesizerTest, GlobalsReadInTheirKindsTexts)
{
    synth_test::Rig rig;
    ZeSineSynthTestPlugin& s = rig.synth();
    s.driftSpeed.SetValue(-0.25);
    s.harmony[0].delay.SetValue(0.5);
    const struct
    {
        const char* name;
        ZeDoubleParameter& parameter;
        const char* text;
    } cases[] = {{"Volume", s.volume, "1.00"},
                 {"Tuning", s.tuning, "440.00 Hz"},
                 {"Pitch-bend range", s.pitchBendRange, "48.00"},
                 {"Depth", s.driftDepth, "10.0%"},
                 {"Speed", s.driftSpeed, "-0.25"},
                 {"Sustain minimum", s.sustainMinimum, "0.50"},
                 {"Delay of note 1", s.harmony[0].delay, "0.50"},
                 {"Pressure smoothing", s.smoothing[0], "10 ms"},
                 {"Main 16 smoothing", s.smoothing[25], "10 ms"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.parameter.GetValueText().ToUTF8(), c.text);
    }
    EXPECT_NEAR(s.driftDepth.GetNormalisedValue(), std::sqrt(0.1), 1e-12) << "the quadratic law";
}

namespace
{
/// An effect whose tail is still sounding while `awake` is set.
class ZeTailTestEffect : public ZeCopyTestPlugin
{
public:
    bool MaySleep() override { return !awake; }
    bool awake = true;
};
} // namespace

TEST(ZeSynthesizerTest, TheInstrumentMaySleepOnlyWithoutVoicesAndWithItsEffectsQuiet)
{
    synth_test::Rig rig;
    auto effect = std::make_unique<ZeTailTestEffect>();
    ZeTailTestEffect& tail = *effect;
    auto* record = new ZeAudioPluginWithFX::SubPlugin(rig.synth(), ZeString("Reverb"), ZeString("Reverb"),
                                                      ZeString("Reverb"), std::move(effect), true);
    ASSERT_EQ(rig.synth().GetSubPluginCount(), 1);
    EXPECT_FALSE(rig.synth().MaySleep()) << "the effect's tail keeps the instrument awake";
    tail.awake = false;
    EXPECT_TRUE(rig.synth().MaySleep());
    record->Enabled.SetOn(false);
    tail.awake = true;
    EXPECT_TRUE(rig.synth().MaySleep()) << "a switched-off effect plays no tail";
    record->Enabled.SetOn(true);
    tail.awake = false;
    rig.Midi(0, 0x90, 60, 100);
    rig.Render(1, 64);
    EXPECT_FALSE(rig.synth().MaySleep()) << "a sounding voice keeps it awake";
}

TEST(ZeSynthesizerTest, PitchBendBytesDecodeAsTheMIDIProcessorDecodesThem)
{
    synth_test::Rig rig;
    ZeSynthesizer& s = rig.synth();
    s.pitchBendBipolar.SetOn(true);
    struct Case
    {
        uint8_t lsb;
        uint8_t msb;
        double bend;
    };
    // Both halves scale by 8192: the top of the wheel is one step short of a full bend up.
    const Case cases[] = {
        {0x00, 0x00, -1.0}, {0x00, 0x40, 0.0}, {0x7F, 0x7F, 8191.0 / 8192.0}, {0x01, 0x40, 1.0 / 8192.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.msb) << " " << int(c.lsb));
        const uint8_t m[4] = {0xE3, c.lsb, c.msb, 0};
        s.ProcessMIDIEvent(m);
        EXPECT_DOUBLE_EQ(s.bend[3], c.bend);
        EXPECT_DOUBLE_EQ(PitchBendFromData(c.lsb, c.msb), c.bend);
    }
}

namespace synth_gather_test
{
/// Both channels of a scripted performance of the instrument of three parameters modulated
/// through four slots each: notes starting inside blocks (so that sub-blocks of other lengths
/// come), controllers moving, half the notes released, on the audio thread or a pool.
struct GatherRender
{
    std::vector<float> samples;
    int64_t gathered = 0;
};

GatherRender RenderModulatedVoices(bool gathered, ZeThreadPool* pool, int32_t notes,
                                   const std::function<void(ZeModulatedVoicesSynth&)>& configure)
{
    auto* plugin = new ZeModulatedVoicesSynth();
    ZeTestHost host(plugin, 48000.0, 2);
    ZeModulatedVoicesSynth& s = *plugin;
    s.SetVoiceModulationGathered(gathered);
    s.m_multiThreaded = pool != nullptr;
    if (pool != nullptr)
        s.SetWorkerPool(pool);
    if (configure)
        configure(s);
    s.Setup();
    auto midi = [&s](int32_t position, uint8_t status, uint8_t d1, uint8_t d2)
    {
        const uint8_t m[4] = {status, d1, d2, 0};
        s.ScheduleMIDIEvent(position, m);
    };
    auto channel = [](int32_t i) { return static_cast<uint8_t>(i / 40); };
    auto note = [](int32_t i) { return static_cast<uint8_t>(30 + (i % 40) * 2); };
    GatherRender render;
    auto blocks = [&](int32_t count)
    {
        for (int32_t b = 0; b < count; ++b)
        {
            host.Process(256);
            for (int32_t c = 0; c < 2; ++c)
                render.samples.insert(render.samples.end(), host.outputs[static_cast<size_t>(c)].begin(),
                                      host.outputs[static_cast<size_t>(c)].end());
        }
    };
    for (int32_t i = 0; i < notes; ++i)
        midi((i * 37) % 256, static_cast<uint8_t>(0x90 | channel(i)), note(i), static_cast<uint8_t>(30 + (i * 7) % 97));
    midi(100, 0xB0, 1, 90);
    midi(180, 0xB0, 74, 20);
    blocks(6);
    midi(5, 0xB0, 1, 10);
    midi(77, 0xB1, 74, 120);
    midi(130, 0xE0, 0, 70);
    for (int32_t i = 0; i < notes; i += 2)
        midi((i * 11) % 256, static_cast<uint8_t>(0x80 | channel(i)), note(i), 0);
    blocks(10);
    render.gathered = s.GetGatheredModulationCount();
    return render;
}
} // namespace synth_gather_test

// The instrument works out the modulation of the parameters its generator names for whole batches of
// voices at once before they render; each voice then takes its own block. The samples must be those
// of every voice asking for its own as it renders, to the bit, whatever the threads and the shape of
// the sub-blocks; where a voice's ask cannot be made ahead (analog drift hands out its entries in
// the order of the asks, a custom source reads what the voice renders), nothing is gathered.
TEST(ZeSynthesizerTest, ModulationGatheredForAllVoicesAtOnceSoundsAsEachVoicesOwnAsk)
{
    using synth_gather_test::RenderModulatedVoices;
    ZeThreadPool pool;
    pool.SetWorkerCount(false, 3);
    const struct Case
    {
        const char* name;
        int32_t notes;
        bool pooled;
        std::function<void(ZeModulatedVoicesSynth&)> configure;
        bool gathers;
    } cases[] = {
        {"96 voices, audio thread", 96, false, nullptr, true},
        {"96 voices, pool", 96, true, nullptr, true},
        {"7 voices, batches of one", 7, false, nullptr, true},
        {"256 voices, pool", 256, true, nullptr, true},
        {"a ramping value", 40, false,
         [](ZeModulatedVoicesSynth& s)
         {
             s.level.SetRampWhileModulated(true);
             s.level.SetValue(0.9);
         },
         true},
        {"another amount and a depth below one", 40, false,
         [](ZeModulatedVoicesSynth& s)
         {
             s.bright.GetModulation()->GetSource(1, 0).amount->SetValue(0.9);
             s.spread.GetModulation()->GetDepth()->SetValue(0.4);
         },
         true},
        {"analog drift on", 40, false,
         [](ZeModulatedVoicesSynth& s)
         {
             s.analogDrift.SetOn(true);
             s.level.GetModulation()->SetDriftDepth(0.3);
         },
         false},
        {"a custom source in use", 40, true,
         [](ZeModulatedVoicesSynth& s)
         { s.extra.GetModulation()->AddSlot(s.GetModulators().FindByName(ZeString("Custom 1")), 0.5, 1.0); },
         false},
        {"the generator names none", 40, false, [](ZeModulatedVoicesSynth& s) { s.generator.namesParameters = false; },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto own = RenderModulatedVoices(false, c.pooled ? &pool : nullptr, c.notes, c.configure);
        const auto gathered = RenderModulatedVoices(true, c.pooled ? &pool : nullptr, c.notes, c.configure);
        EXPECT_EQ(own.gathered, 0);
        if (c.gathers)
        {
            EXPECT_GT(gathered.gathered, 0);
        }
        else
        {
            EXPECT_EQ(gathered.gathered, 0);
        }
        ASSERT_EQ(own.samples.size(), gathered.samples.size());
        float peak = 0.0f;
        for (size_t i = 0; i < own.samples.size(); ++i)
        {
            ASSERT_EQ(own.samples[i], gathered.samples[i]) << "sample " << i;
            peak = std::max(peak, std::fabs(own.samples[i]));
        }
        EXPECT_GT(peak, 0.05f);
        if (c.pooled)
        {
            // The voices the workers render glide after the controllers as those on the audio
            // thread do.
            const auto alone = RenderModulatedVoices(false, nullptr, c.notes, c.configure);
            ASSERT_EQ(alone.samples.size(), own.samples.size());
            for (size_t i = 0; i < own.samples.size(); ++i)
                ASSERT_EQ(alone.samples[i], own.samples[i]) << "sample " << i << " of the pool's render";
        }
    }
}

// Gathering the voices' modulation is part of the block road: it allocates nothing and never waits
// for a lock, on the audio thread and on the pool's workers.
TEST(ZeSynthesizerTest, GatheringTheVoicesModulationAllocatesNothingAndWaitsForNoLock)
{
    for (bool pooled : {false, true})
    {
        SCOPED_TRACE(pooled ? "pool" : "audio thread");
        ZeThreadPool pool;
        pool.SetWorkerCount(false, 2);
        auto* plugin = new ZeModulatedVoicesSynth();
        ZeTestHost host(plugin, 48000.0, 2);
        ZeModulatedVoicesSynth& s = *plugin;
        s.m_multiThreaded = pooled;
        s.SetWorkerPool(&pool);
        s.Setup();
        for (int32_t i = 0; i < 64; ++i)
        {
            const uint8_t m[4] = {0x90, static_cast<uint8_t>(30 + i), static_cast<uint8_t>(40 + i), 0};
            s.ScheduleMIDIEvent(i * 3, m);
        }
        host.Process(512); // the first block may size the host's own buffers
        const int64_t before = s.GetGatheredModulationCount();
        const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
        const ZeAllocationCount count;
        for (int32_t b = 0; b < 4; ++b)
        {
            const uint8_t m[4] = {0xB0, 1, static_cast<uint8_t>(20 * b), 0};
            s.ScheduleMIDIEvent(b * 50, m);
            host.Process(512);
        }
        EXPECT_EQ(count.Count(), 0);
        EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries) << "a block waited for the global event lock";
        EXPECT_GT(s.GetGatheredModulationCount(), before);
    }
}

namespace
{
/// The instrument with a free-running oscillator on its level whose rate follows the key: every
/// voice of a block reaches a phase of its own, and one of them gives the phase the voices share in
/// the next block.
class FreeRunningOscillatorSynth : public ZeModulatedVoicesSynth
{
public:
    FreeRunningOscillatorSynth()
    {
        oscillator.Setup(this, ZeString("LFO"));
        GetModulators().Add(&oscillator, ZeString("LFO 1"), oscillator.GetDescription());
        GetModulators().RebuildNameIndex();
        oscillator.freeRunning.SetNormalizedValue(1.0);
        oscillator.rate.SetValue(40.0);
        oscillator.rate.GetModulation()->AddSlot(GetModulators().FindByName(ZeString("Key")), 0.4, 1.0);
        // The level's last slot follows the oscillator instead of the global envelope.
        level.GetModulation()->GetSource(3, 0).index = GetModulators().FindByName(ZeString("LFO 1"));
    }
    ZeOscillatorSource oscillator;
};

/// Twelve blocks of 64 notes; the allocations of the blocks after the first (which may size the
/// host's buffers) on the audio thread go to allocations.
std::vector<float> RenderFreeRunningOscillator(ZeThreadPool* pool, int32_t& allocations)
{
    auto* plugin = new FreeRunningOscillatorSynth();
    ZeTestHost host(plugin, 48000.0, 2);
    plugin->m_multiThreaded = pool != nullptr;
    if (pool != nullptr)
        plugin->SetWorkerPool(pool);
    plugin->Setup();
    for (int32_t i = 0; i < 64; ++i)
    {
        const uint8_t m[4] = {0x90, static_cast<uint8_t>(30 + i), static_cast<uint8_t>(40 + i), 0};
        plugin->ScheduleMIDIEvent((i * 37) % 256, m);
    }
    std::vector<float> out;
    allocations = 0;
    for (int32_t b = 0; b < 12; ++b)
    {
        {
            const ZeAllocationCount count;
            host.Process(256);
            allocations += b > 0 ? count.Count() : 0;
        }
        out.insert(out.end(), host.outputs[0].begin(), host.outputs[0].end());
    }
    return out;
}
} // namespace

// The voices of a free-running oscillator share one phase, which the last voice of the render list
// hands to the next block: rendered on the pool, where the voices end in any order, the samples are
// those of the audio thread alone, bit for bit, every time; no block allocates.
TEST(ZeSynthesizerTest, AFreeRunningOscillatorSoundsTheSameOnThePoolAsOnTheAudioThread)
{
    ZeThreadPool pool;
    pool.SetWorkerCount(false, 3);
    int32_t allocations = -1;
    const std::vector<float> single = RenderFreeRunningOscillator(nullptr, allocations);
    EXPECT_EQ(allocations, 0);
    float peak = 0.0f;
    for (float v : single)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f);
    for (int32_t run = 0; run < 4; ++run)
    {
        SCOPED_TRACE(run);
        const std::vector<float> threaded = RenderFreeRunningOscillator(&pool, allocations);
        EXPECT_EQ(allocations, 0);
        ASSERT_EQ(threaded.size(), single.size());
        for (size_t i = 0; i < single.size(); ++i)
            ASSERT_EQ(threaded[i], single[i]) << "sample " << i;
    }
}

namespace
{
/// Both channels of one note of the instrument whose global envelope takes its attack from
/// "Sequence 1", which the brightness reads too (after the level has rendered the envelope), and
/// its decay from the key. The key goes up, then the envelope's Retrigger gate rises inside a block
/// while the voice still sounds. With shown off the voice is not the one whose values the displays
/// show. Also gives the displays of the attack and the decay, and the allocations of the gate's
/// block.
struct RetriggerRender
{
    std::vector<float> samples;
    double shownAttack = 0.0;
    double shownDecay = 0.0;
    double releasedDecay = 0.0;
    int32_t allocations = -1;
};

RetriggerRender RenderSequenceRetrigger(bool shown)
{
    auto* plugin = new ZeModulatedVoicesSynth();
    ZeTestHost host(plugin, 48000.0, 2);
    ZeModulatedVoicesSynth& s = *plugin;
    ZeModulatorSet& set = s.GetModulators();
    const int32_t sequence = set.FindByName(ZeString("Sequence 1"));
    ZeEnvelopeSource& envelope = s.GetGlobalEnvelope();
    ZeParameterModulation& attack = *envelope.shapeParameters.GetMember(ZeADSRParameters::Attack)->GetModulation();
    attack.AddSlot(sequence, 0.5, 1.0);
    // The decay follows the key, which stays as it is when read.
    ZeParameterModulation& decay = *envelope.shapeParameters.GetMember(ZeADSRParameters::Decay)->GetModulation();
    decay.AddSlot(set.FindByName(ZeString("Key")), 0.5, 1.0);
    // The brightness's last slot follows the sequence instead of the velocity.
    s.bright.GetModulation()->GetSource(3, 0).index = sequence;
    s.Setup();
    RetriggerRender render;
    auto blocks = [&](int32_t count, bool counted = false)
    {
        for (int32_t b = 0; b < count; ++b)
        {
            {
                const ZeAllocationCount allocations;
                host.Process(256);
                if (counted)
                    render.allocations = allocations.Count();
            }
            for (int32_t c = 0; c < 2; ++c)
                render.samples.insert(render.samples.end(), host.outputs[static_cast<size_t>(c)].begin(),
                                      host.outputs[static_cast<size_t>(c)].end());
        }
    };
    const uint8_t on[4] = {0x90, 60, 100, 0};
    s.ScheduleMIDIEvent(0, on);
    blocks(2);
    for (ZeSynthesizerVoice* voice = s.GetActiveHead(); voice != nullptr; voice = voice->next)
        voice->context.voice = shown ? 0 : 1;
    // The key goes up (the release clears the displays) while the voice still sounds.
    const uint8_t off[4] = {0x80, 60, 0, 0};
    s.ScheduleMIDIEvent(0, off);
    blocks(1);
    render.releasedDecay = decay.GetPrimaryVoiceValue();
    envelope.retrigger.SetValue(1.0);
    envelope.retrigger.Snapshot();
    blocks(1, true);
    render.shownAttack = attack.GetPrimaryVoiceValue();
    render.shownDecay = decay.GetPrimaryVoiceValue();
    blocks(3);
    envelope.retrigger.SetValue(0.0);
    envelope.retrigger.Snapshot();
    blocks(2);
    return render;
}
} // namespace

// A retrigger works out the envelope's shape values once more, for their displays only. A source
// that moves when it is read (the sequence draws its next value) is left alone there: the voice
// whose values show renders the same samples, to the bit, as a voice whose values do not.
TEST(ZeSynthesizerTest, ARetriggerShowsNoValueOfASourceThatMovesWhenRead)
{
    const RetriggerRender shown = RenderSequenceRetrigger(true);
    const RetriggerRender hidden = RenderSequenceRetrigger(false);
    EXPECT_EQ(shown.allocations, 0);
    EXPECT_EQ(shown.shownAttack, ZeParameterModulation::kNoValue) << "the attack follows the sequence";
    EXPECT_EQ(shown.releasedDecay, ZeParameterModulation::kNoValue) << "the release cleared it";
    EXPECT_NE(shown.shownDecay, ZeParameterModulation::kNoValue) << "the decay follows the key";
    ASSERT_EQ(shown.samples.size(), hidden.samples.size());
    float peak = 0.0f;
    for (size_t i = 0; i < shown.samples.size(); ++i)
    {
        ASSERT_EQ(std::bit_cast<uint32_t>(shown.samples[i]), std::bit_cast<uint32_t>(hidden.samples[i]))
            << "sample " << i;
        peak = std::max(peak, std::fabs(shown.samples[i]));
    }
    EXPECT_GT(peak, 0.05f);
}

// Which of the instrument's sources move when read. One that says it does not gives the same value
// when read again and leaves its voice record as it was (the voice's random stream put back, as the
// retrigger's display puts it back), so that a display may read it without changing the sound.
TEST(ZeSynthesizerTest, ASourceWhoseReadsLeaveItAloneReadsTheSameValueTwice)
{
    auto* plugin = new ZeModulatedVoicesSynth();
    ZeTestHost host(plugin, 48000.0, 2);
    ZeModulatedVoicesSynth& s = *plugin;
    s.Setup();
    const uint8_t on[4] = {0x90, 64, 90, 0};
    s.ScheduleMIDIEvent(10, on);
    host.Process(256);
    host.Process(256);
    ZeSynthesizerVoice* voice = s.GetActiveHead();
    ASSERT_NE(voice, nullptr);
    ZeModulatorSet& set = s.GetModulators();
    std::vector<std::string> moving;
    for (int32_t i = 0; i < set.GetCount(); ++i)
    {
        ZeModulationSource* source = set.GetSource(i);
        const std::string name = source->GetName().ToUTF8();
        SCOPED_TRACE(name);
        if (source->ReadMovesState())
        {
            moving.push_back(name);
            continue;
        }
        const auto* state = reinterpret_cast<const unsigned char*>(voice->GetSourceState(i));
        const size_t size = state != nullptr ? static_cast<size_t>(source->InitVoiceState(nullptr)) : 0;
        const std::vector<unsigned char> before(state, state + size);
        const uint64_t seed = voice->seed;
        const double first = set.GetValue(voice, &s.bright, i, 1);
        voice->seed = seed;
        EXPECT_EQ(std::vector<unsigned char>(state, state + size), before);
        EXPECT_EQ(set.GetValue(voice, &s.bright, i, 1), first);
    }
    // The envelope, the accumulator, the timer and the generators move on at each read; the process
    // source reads its own parameters, whose sources may move.
    EXPECT_EQ(moving,
              (std::vector<std::string>{"Global Env", "True random", "Time", "Sequence 1", "Sequence 2", "Process"}));
}
