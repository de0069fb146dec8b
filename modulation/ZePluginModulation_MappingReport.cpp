// ZePluginModulation: the mapping report of the "Map" button, every multiparameter, modulator and
// MIDI mapping of the plug-in with its warnings and duplicities (the editor shows it:
// plugin/editors/window/ZeAudioPluginEditor_MappingReport.cpp).
#include "modulation/ZePluginModulation.h"

#include "modulation/ZeLFO.h"
#include "modulation/ZeParameterLink.h"
#include "modulation/midi/ZeMIDIController.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
/// The sources that drive each target, in the order the targets were first met.
class MappingDuplicities
{
public:
    // Targets are matched by their display text, so two sources count as duplicates exactly when
    // their target strings are equal. The linear search keeps the order of first meeting. Adding
    // the same label twice is kept as two entries: one multiparameter with two enabled links to
    // one target is later listed as "MP 1, MP 1".
    void Add(const ZeString& target, const ZeString& label)
    {
        for (auto& entry : m_entries)
            if (entry.first == target)
            {
                entry.second.push_back(label);
                return;
            }
        m_entries.push_back({target, {label}});
    }
    ZeString Text() const
    {
        ZeString lines;
        for (const auto& [target, labels] : m_entries)
        {
            // A target with a single source is no conflict and leaves no line.
            if (labels.size() < 2)
                continue;
            lines.Append(ZeString("    "));
            for (size_t i = 0; i < labels.size(); ++i)
            {
                if (i > 0)
                    lines.Append(ZeString(", "));
                lines.Append(labels[i]);
            }
            lines.Append(ZeString("   >>>   ")).Append(target).Append(ZeString("\n"));
        }
        // The heading is added only when at least one line was written, so an empty result tells
        // the caller that nothing is duplicated.
        if (lines.IsEmpty())
            return ZeString();
        return ZeString("Duplicities have been found!\n").Append(lines).Append(ZeString("\n"));
    }

private:
    std::vector<std::pair<ZeString, std::vector<ZeString>>> m_entries;
};

ZeString MappingLine(const ZeString& label, const ZeString& target)
{
    return ZeString("    ").Append(label).Append(ZeString("   >>>   ")).Append(target).Append(ZeString("\n"));
}

/// A group text without leading and trailing blanks and control characters.
ZeString TrimGroup(const ZeString& text)
{
    int32_t first = 0;
    int32_t last = text.Length();
    // The comparison with a blank also strips tabs and line ends, since their codes are lower. If
    // the text holds nothing else, first meets last and the result is empty.
    while (first < last && text[first] <= u' ')
        ++first;
    while (last > first && text[last - 1] <= u' ')
        --last;
    return text.Mid(first, last - first);
}

/// The heading key of a group: the trimmed text after its first "#".
ZeString GroupKey(const ZeString& trimmed)
{
    const int32_t hash = trimmed.FindChar(u'#');
    // Text before the "#" does not count for grouping: "1#Filter" and "2 # Filter" both give the
    // key "Filter". Without a "#" the whole trimmed text is the key.
    return hash < 0 ? trimmed : TrimGroup(trimmed.Mid(hash + 1, trimmed.Length()));
}

void AppendToList(ZeString& list, const ZeString& label)
{
    // The break goes between entries and not after the last one; the caller adds the closing blank
    // line itself.
    if (!list.IsEmpty())
        list.Append(ZeString("\n"));
    list.Append(label);
}
} // namespace

// Fills the three texts from scratch, walking multiparameters, modulators and MIDI in that order.
// It does not merely read: a switch or trigger multiparameter with links and a default of 0.5 may
// get a new default on the way.
void ZePluginModulation::BuildMappingReport(ZeString& report, ZeString& duplicities, ZeString& warnings)
{
    ZeAudioPlugin& plugin = m_plugin;
    report = ZeString();
    duplicities = ZeString();
    warnings = ZeString();
    // One collection serves all three sections, so a target driven by a multiparameter and also by
    // a modulator is found as well.
    MappingDuplicities map;
    ZeString selfMapped;
    ZeString unnamed;
    ZeString halfDefaults;

    const int32_t multiCount = plugin.GetMultiParameterCount();
    if (multiCount > 0)
    {
        ZeString lastKey;
        for (int32_t i = 0; i < multiCount; ++i)
        {
            ZeMultiParameter& m = *GetMultiParameter(i);
            // A multiparameter without links is left out of the warnings too. The label keeps its
            // position in the whole list, so the numbers in the report may have gaps.
            if (m.GetLinkCount() == 0)
                continue;
            ZeString label = ZeString("MP ").Append(ZeString::FromInteger(i + 1));
            if (!m.Name.IsEmpty())
                label.Append(ZeString(" ( ")).Append(m.Name).Append(ZeString(" )"));
            else
                AppendToList(unnamed, label);
            if ((m.Mode == ZeMultiParameter::kSwitch || m.Mode == ZeMultiParameter::kTrigger) &&
                std::fabs(m.Value.GetDefault() - 0.5) < 1e-10)
            {
                // A switch takes its default from where it stands, a trigger always rests at 0.
                const double x = m.Mode == ZeMultiParameter::kTrigger ? 0.0 : m.Value.GetNormalisedValue();
                ZeString entry = label;
                // Only a value at one end can become the default. A switch standing at 1 gets
                // default 1; one at 0.3 is 0.3 away from the nearer end, 0, so it is only reported
                // as not fixed. A trigger enters with 0 and so is set to 0 here.
                if (std::fabs(x - (x > 0.5 ? 1.0 : 0.0)) < 1e-10)
                {
                    // This changes the multiparameter itself. With the default no longer at 0.5,
                    // the next report does not list it again.
                    m.Value.SetDefault(x > 0.5 ? 1.0 : 0.0);
                    entry.Append(ZeString(" (set to ")).Append(ZeString(x > 0.5 ? "1" : "0"));
                    entry.Append(ZeString(" based on current value)"));
                }
                else
                {
                    entry.Append(ZeString(" (NOT AUTOMATICALLY FIXED)"));
                }
                AppendToList(halfDefaults, entry);
            }
            const ZeString group = TrimGroup(m.Group);
            const ZeString key = GroupKey(group);
            // Only the previous mapped multiparameter is compared, ignoring case. A group that is
            // interrupted by another one gets a second heading, and leading multiparameters with
            // an empty group get none because lastKey starts empty.
            if (!key.EqualsNoCase(lastKey))
            {
                lastKey = key;
                if (!report.IsEmpty())
                    report.Append(ZeString("\n"));
                // The heading shows the full group text of the first member, including what stands
                // before the "#".
                report.Append(group).Append(ZeString(":\n"));
            }
            // A negative index means that the value is not among the plug-in's parameters; no link
            // is then taken as pointing to itself.
            const int32_t own = plugin.FindParameterObject(&m.Value);
            for (int32_t k = 0; k < m.GetLinkCount(); ++k)
            {
                ZeParameterLink& link = *m.GetLink(k);
                // The test comes before the check for enabled links, so a disabled link to itself
                // is still reported. The label is added once for each such link.
                if (own >= 0 && link.GetTargetIndex() == own)
                    AppendToList(selfMapped, label);
                if (!link.m_enabled)
                    continue;
                const ZeString target = link.GetTargetDisplayName();
                report.Append(MappingLine(label, target));
                // A trigger with Randomizer set still has its mapping lines in the report, but
                // does not count as a source for duplicities.
                if (!(m.Mode == ZeMultiParameter::kTrigger && m.Randomizer))
                    map.Add(target, label);
            }
        }
        // The title is put in front after the loop because the loop uses an empty report to
        // recognise the first group. If no multiparameter has links, the title stands alone.
        report = ZeString("MULTIPARAMETERS\n\n").Append(report);
    }

    if (plugin.GetModulatorCount() > 0)
    {
        if (!report.IsEmpty())
            report.Append(ZeString("\n"));
        report.Append(ZeString("MODULATORS\n\n"));
        for (int32_t i = 0; i < plugin.GetModulatorCount(); ++i)
        {
            ZeLFO& lfo = *GetModulator(i);
            // The mode indexes the name table, so a value outside 0 to 4 falls back to the first
            // name.
            const int32_t mode = lfo.Mode >= 0 && lfo.Mode < 5 ? lfo.Mode : 0;
            const ZeString label = ZeString("Mod ")
                                       .Append(ZeString::FromInteger(i + 1))
                                       .Append(ZeString(" ("))
                                       .Append(ZeString::FromUTF8(kModulatorModeNames[mode]))
                                       .Append(ZeString(")"));
            for (int32_t k = 0; k < lfo.GetLinkCount(); ++k)
                if (ZeParameterLink& link = *lfo.GetLink(k); link.m_enabled)
                {
                    const ZeString target = link.GetTargetDisplayName();
                    report.Append(MappingLine(label, target));
                    map.Add(target, label);
                }
        }
    }

    ZeMIDIControllerSet* midi = plugin.GetMIDIControllerSet();
    if (midi && (midi->GetControllerCount() > 0 || midi->GetNoteControllerCount() > 0))
    {
        if (!report.IsEmpty())
            report.Append(ZeString("\n"));
        report.Append(ZeString("MIDI\n\n"));
        // Gives the parameter's ID with its name in brackets, or the ID alone when both agree
        // apart from case. Links use GetTargetDisplayName instead, so a MIDI mapping and a link
        // meet in the duplicities only where the two texts are equal.
        const auto targetText = [&plugin](int32_t index)
        {
            ZeString text = plugin.GetParameterID(index);
            const ZeString name = plugin.GetParameterName(index, true);
            if (!name.EqualsNoCase(text))
                text.Append(ZeString(" (")).Append(name).Append(ZeString(")"));
            return text;
        };
        for (int32_t i = 0; i < midi->GetControllerCount(); ++i)
        {
            ZeMIDIController& c = midi->GetController(i);
            if (!c.Enabled.IsOn())
                continue;
            ZeString label = ZeString("MIDI ").Append(ZeString::FromInteger(i + 1)).Append(ZeString(" = "));
            label.Append(c.Controller.GetValueText());
            // Channel 0 is left out of the label; other values are shown as they are.
            if (c.Channel != 0)
                label.Append(ZeString(" (channel ")).Append(ZeString::FromInteger(c.Channel)).Append(ZeString(")"));
            const ZeString target = targetText(c.targetIndex);
            report.Append(MappingLine(label, target));
            map.Add(target, label);
        }
        for (int32_t i = 0; i < midi->GetNoteControllerCount(); ++i)
        {
            ZeMIDINoteController& c = midi->GetNoteController(i);
            if (!c.Enabled.IsOn())
                continue;
            // As with the modulators, an out-of-range mode is shown under name 0 so that the table
            // is not read past its ends.
            const int32_t mode = c.Mode >= 0 && c.Mode < ZeMIDINoteController::kModeCount ? c.Mode : 0;
            ZeString label = ZeString("MIDI note ").Append(ZeString::FromInteger(i + 1)).Append(ZeString(" ("));
            label.Append(ZeString::FromUTF8(ZeMIDINoteController::kModeNames[mode]));
            if (c.Channel != 0)
                label.Append(ZeString(", channel ")).Append(ZeString::FromInteger(c.Channel));
            label.Append(ZeString(")"));
            const ZeString target = targetText(c.targetIndex);
            report.Append(MappingLine(label, target));
            map.Add(target, label);
        }
    }

    // Each warning block goes in front of the ones before it.
    const auto prepend = [&warnings](const char* heading, const ZeString& list)
    {
        if (list.IsEmpty())
            return;
        warnings = ZeString::FromUTF8(heading).Append(list).Append(ZeString("\n\n")).Append(warnings);
    };
    // Because of the prepending, these calls run in reverse reading order: the default warnings
    // end up first, then the unnamed ones, then those mapped to themselves.
    prepend("MultiParameters mapped to themselves have been found!\n", selfMapped);
    prepend("Unnamed MultiParameters with mappings have been found!\n", unnamed);
    prepend("Switch MultiParameters with a default value 50% have been found!\n", halfDefaults);
    // Has to follow the three sections, since each of them adds its sources to the map.
    duplicities = map.Text();
}
