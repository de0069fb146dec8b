// ZeMultiParameterList: multiparameter templates ("MPTemplate" files of names, groups, positions
// and looks) and the bank editing of one multiparameter.
#include "core/ZeColor.h"
#include "core/containers/ZeStableMergeSort.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeFormatter.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <cmath>

namespace
{
// Saving and loading both build their attribute keys here, so the spellings in kFlags and in the
// literals below must stay the same on both sides.
ZeHashedString Key(const char* name)
{
    return ZeHashedString(ZeString::FromUTF8(name));
}

// One boolean setting of a template: its attribute and the field it sets.
struct TemplateFlag
{
    const char* attribute;
    bool ZeTemplateInclude::*include; ///< null: never written
    bool ZeMultiParameter::*field;
};

// "Visible" is the visibility switch, handled beside this table.
const TemplateFlag kFlags[] = {
    {"SameRow", nullptr, &ZeMultiParameter::GUISameRow},
    {"SeparateCollapse", &ZeTemplateInclude::separateCollapse, &ZeMultiParameter::GUISeparateCollapse},
    {"Visible", &ZeTemplateInclude::visible, nullptr},
    {"Resizable", &ZeTemplateInclude::resizable, &ZeMultiParameter::GUIResizable},
    {"ResizableY", &ZeTemplateInclude::resizableY, &ZeMultiParameter::GUIResizableY},
    {"ShowName", &ZeTemplateInclude::showName, &ZeMultiParameter::GUIShowName},
    {"AllowSteppedContinuous", &ZeTemplateInclude::allowSteppedContinuous, &ZeMultiParameter::GUIAllowSteppedContinous},
    {"FineControl", &ZeTemplateInclude::fineControl, &ZeMultiParameter::GUIFineControl},
    {"Advanced", &ZeTemplateInclude::advanced, &ZeMultiParameter::GUIAdvanced},
    {"Lockable", &ZeTemplateInclude::lockable, &ZeMultiParameter::GUILockable},
    {"Randomizable", &ZeTemplateInclude::randomizable, &ZeMultiParameter::GUIRandomizable},
};
// Sizes the has and value arrays of Entry, so slot f there always belongs to kFlags[f]; a new
// table row needs no other change in the reading loop.
constexpr int32_t kFlagCount = static_cast<int32_t>(std::size(kFlags));

// One read "p" element.
struct Entry
{
    // Alternative names from the element's text, split at ';'. Any of them may match a
    // multiparameter, and the first is the name it then receives.
    ZeArray<ZeString> names;
    ZeString group;
    // The has... flags tell an absent attribute from one that holds a default value; an absent one
    // leaves the multiparameter's setting as it is.
    bool hasIndex = false;
    int32_t index = -1;
    bool hasOrigin = false;
    double origin = 0.0;
    bool hasColor = false, hasGroupColor = false, hasStyle = false, hasPanel = false;
    uint32_t color = 0, groupColor = 0;
    int32_t style = 0, panel = 0;
    bool has[kFlagCount] = {};
    bool value[kFlagCount] = {};
};

ZeString Number(double value)
{
    return ZeVariant(value).ToString();
}
} // namespace

void ZeMultiParameterList::SaveTemplate(const ZeString& path, const std::vector<bool>& selected,
                                        const ZeTemplateInclude& include)
{
    ZeXMLElement root(ZeString("MultiParameterTemplate"));
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        ZeMultiParameter& m = Get(i);
        // A selection list shorter than the multiparameter list counts as "not selected" for the
        // rest. Unnamed multiparameters are left out because loading matches by name, and an
        // element without text yields no names to match.
        if (i >= static_cast<int32_t>(selected.size()) || !selected[static_cast<size_t>(i)] || m.Name.IsEmpty())
            continue;
        ZeXMLElement* p = root.AddSubItem(ZeString("p"));
        p->SetValue(ZeVariant(m.Name));
        p->SetAttribute(Key("Group"), ZeVariant(m.Group));
        if (include.index)
            p->SetAttribute(Key("AIndex"), ZeVariant(i));
        if (include.origin)
            p->SetAttribute(Key("Origin"), ZeVariant(Number(m.Origin)));
        if (include.color)
            p->SetAttribute(Key("Color"), ZeVariant(ZeColor::FromUInt32(m.GUIColor)));
        if (include.groupColor)
            p->SetAttribute(Key("GroupColor"), ZeVariant(ZeColor::FromUInt32(m.GUIGroupColor)));
        // The clamp keeps the table lookup within 0..32: a mode of 40 would be written under the
        // name of entry 32. The panel type below is treated the same way with 0..18.
        if (include.editorMode)
            p->SetAttribute(Key("EditorMode"),
                            ZeVariant(ZeString::FromUTF8(kControlStyleNames[std::clamp(m.GUIEditorMode, 0, 32)])));
        if (include.panelType)
            p->SetAttribute(Key("PanelType"),
                            ZeVariant(ZeString::FromUTF8(kPanelTypeNames[std::clamp(m.GUIPanelType, 0, 18)])));
        for (const TemplateFlag& flag : kFlags)
        {
            // A row without an include member, such as "SameRow", is skipped here, but
            // ProcessTemplate still reads and applies it when a file has it.
            if (flag.include == nullptr || !(include.*flag.include))
                continue;
            // A row without a field stands for the visibility switch, which is reached through
            // IsOn and SetOn and so cannot be a plain bool member pointer.
            const bool on = flag.field != nullptr ? m.*flag.field : m.Visible.IsOn();
            p->SetAttribute(Key(flag.attribute), ZeVariant(ZeString(on ? "1" : "0")));
        }
    }
    // The old file is replaced only once the new one is complete.
    root.SaveXMLToFile(path, false);
}

std::vector<ZeString> ZeMultiParameterList::ProcessTemplate(const ZeString& path,
                                                            const std::function<void()>& beforeApplying)
{
    // Opened before anything changes and held to the end, so the guard that Reorder needs for its
    // own undo step nests inside this one, and settings and order are undone together.
    ZeUndoStoreGuard undo(m_plugin);
    ZeXMLElement root(ZeString("MultiParameterTemplate"));
    root.LoadFromFile(path);
    const int32_t n = GetCount();
    std::vector<Entry> entries;
    bool useIndices = false;
    for (ZeXMLElement* p = root.GetFirstSubItem(); p != nullptr; p = p->GetNext())
    {
        if (!(p->GetName() == ZeString("p")))
            continue;
        Entry e;
        const ZeString text = p->GetValue().ToString();
        if (!text.IsEmpty())
            text.SplitByChar(u';', e.names);
        e.group = p->GetAttributeString(Key("Group"), ZeString());
        // GetAttribute() takes no key: it reads the attribute that the HasAttribute call just
        // before it found. Keep each pair together, with no other lookup on p in between.
        if ((e.hasIndex = p->HasAttribute(Key("AIndex"))))
        {
            e.index = p->GetAttribute().ToInt();
            // One entry with an index switches the whole file to placing by index; from then on
            // every matched entry must have one.
            useIndices = true;
        }
        if ((e.hasOrigin = p->HasAttribute(Key("Origin"))))
            e.origin = p->GetAttribute().ToDouble();
        if ((e.hasColor = p->HasAttribute(Key("Color"))))
            e.color = ZeColor::FromHexString(p->GetAttribute().ToString()).ToUInt32();
        if ((e.hasGroupColor = p->HasAttribute(Key("GroupColor"))))
            e.groupColor = ZeColor::FromHexString(p->GetAttribute().ToString()).ToUInt32();
        if ((e.hasStyle = p->HasAttribute(Key("EditorMode"))))
            e.style = ParseControlStyle(p->GetAttribute().ToString());
        if ((e.hasPanel = p->HasAttribute(Key("PanelType"))))
            e.panel = ParsePanelType(p->GetAttribute().ToString());
        for (int32_t f = 0; f < kFlagCount; ++f)
            if ((e.has[f] = p->HasAttribute(Key(kFlags[f].attribute))))
                e.value[f] = p->GetAttribute().ToBool();
        entries.push_back(std::move(e));
    }
    std::vector<ZeString> unidentified;
    if (entries.empty())
        return unidentified;
    // Called before the locks below are taken, so the callback does not run while they are held.
    if (beforeApplying)
        beforeApplying();
    // Starts with every named multiparameter and shrinks as entries match. Names that begin with
    // '*' are left out, so they are not reported as unidentified.
    for (int32_t i = 0; i < n; ++i)
        if (!Get(i).Name.IsEmpty() && Get(i).Name[0] != u'*')
            unidentified.push_back(Get(i).GetDisplayName());
    // Same meaning as the permutation of Reorder: newOrder[position] is the old position whose
    // settings go there, and -1 marks a position no entry has claimed. The unplaced list holds the
    // old positions not yet given a new one, in ascending order.
    std::vector<int32_t> newOrder(static_cast<size_t>(n), -1);
    std::vector<int32_t> unplaced(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        unplaced[static_cast<size_t>(i)] = i;
    {
        ZeAudioPlugin& rootPlugin = m_plugin->GetRoot();
        // Plug-in lock first, then process lock, both on the root plug-in. They cover the whole
        // matching loop and are released on every way out, including the throws below.
        ZeLockGuard plugin(rootPlugin.GetPluginLock(), true, 1);
        ZeLockGuard process(rootPlugin.GetProcessLock(), true, 1);
        for (const Entry& e : entries)
        {
            int32_t k = -1;
            // The first multiparameter in list order with the same group and any of the entry's
            // names wins, ignoring case. With names "Cutoff;Filter cut", one called "filter cut"
            // matches and is renamed "Cutoff". Later entries are compared with names already
            // changed this way.
            for (int32_t i = 0; i < n && k < 0; ++i)
                if (Get(i).Group.EqualsNoCase(e.group))
                    for (int32_t j = 0; j < e.names.Count(); ++j)
                        if (Get(i).Name.EqualsNoCase(e.names[j]))
                        {
                            k = i;
                            break;
                        }
            if (k < 0)
                continue;
            ZeMultiParameter& m = Get(k);
            // Taken before the name and group are overwritten, because the unidentified list holds
            // the display names from before the template was applied.
            const ZeString shown = m.GetDisplayName();
            for (auto it = unidentified.begin(); it != unidentified.end(); ++it)
                if (it->EqualsNoCase(shown))
                {
                    unidentified.erase(it);
                    // Only one occurrence is removed, so when several multiparameters share a
                    // display name, the others stay listed until they are matched too.
                    break;
                }
            m.Name = e.names.Count() > 0 ? e.names[0] : ZeString();
            m.Group = e.group;
            if (useIndices)
            {
                // A position outside the list is refused before it is written.
                if (!e.hasIndex || e.index < 0 || e.index >= n)
                    throw ZeException("", "Value doesn't have correct format.", ZeErrorCode::General);
                newOrder[static_cast<size_t>(e.index)] = k;
                auto it = std::find(unplaced.begin(), unplaced.end(), k);
                // A multiparameter no longer in the unplaced list was already claimed by an
                // earlier entry. The number in the message is its old position k, not the index in
                // the file.
                if (it == unplaced.end())
                    throw ZeException("", ZeString(ZeFormatter("Duplicate index {0}.").AddInteger(k)),
                                      ZeErrorCode::General);
                unplaced.erase(it);
            }
            if (e.hasOrigin)
                m.Origin = std::isnan(e.origin) ? 0.0 : std::clamp(e.origin, 0.0, 1.0);
            if (e.hasColor)
                m.GUIColor = e.color;
            if (e.hasGroupColor)
                m.GUIGroupColor = e.groupColor;
            if (e.hasStyle)
                m.GUIEditorMode = e.style;
            if (e.hasPanel)
                m.GUIPanelType = e.panel;
            for (int32_t f = 0; f < kFlagCount; ++f)
            {
                if (!e.has[f])
                    continue;
                if (kFlags[f].field != nullptr)
                    m.*kFlags[f].field = e.value[f];
                else
                    m.Visible.SetOn(e.value[f]);
            }
        }
        // Positions no entry claimed take the remaining multiparameters in their old order. With
        // four, and one entry sending old position 3 to index 0, {3, -1, -1, -1} becomes {3, 0, 1,
        // 2}.
        if (useIndices)
        {
            size_t next = 0;
            for (int32_t& slot : newOrder)
            {
                if (slot >= 0)
                    continue;
                // Happens when two entries name the same index. With four multiparameters, old 0
                // and old 1 both sent to index 2 leave {-1, -1, 1, -1}: three gaps, but only 2 and
                // 3 are unplaced.
                if (next >= unplaced.size())
                    throw ZeException("", "Something went wrong, there are not enough free indices.",
                                      ZeErrorCode::General);
                slot = unplaced[next++];
            }
        }
    }
    // Reached only when no entry threw, and after the locks of the block above are released.
    // Positions change nowhere else in this method.
    if (useIndices)
        Reorder(newOrder);
    return unidentified;
}

// [SECTION] banks -----------------------------------------------------------------------------------------

namespace
{
struct BankRecord
{
    ZeString name;
    ZeString check;
    std::vector<double> values;
};

// Turns the per-link value arrays into one record per bank, so that sorting or reversing moves a
// bank's names and all its link values together. PutBanks writes them back; the caller holds the
// multiparameter's lock across both, so the bank and link counts still fit.
std::vector<BankRecord> TakeBanks(ZeMultiParameter& multi)
{
    // Must come first: the loop indexes both name lists up to BankCount.
    multi.ResizeBankNames();
    std::vector<BankRecord> records(static_cast<size_t>(multi.BankCount));
    for (int32_t b = 0; b < multi.BankCount; ++b)
    {
        BankRecord& r = records[static_cast<size_t>(b)];
        r.name = multi.BankName[static_cast<size_t>(b)];
        r.check = multi.BankNameCheck[static_cast<size_t>(b)];
        for (int32_t k = 0; k < multi.GetLinkCount(); ++k)
            r.values.push_back(multi.GetBankLink(k)->m_bankValues[b]);
    }
    return records;
}

// Expects the records of TakeBanks in any order, one per bank, with values in link order. Array
// slots from the number of records upwards keep their content.
void PutBanks(ZeMultiParameter& multi, const std::vector<BankRecord>& records)
{
    for (size_t b = 0; b < records.size(); ++b)
    {
        multi.BankName[b] = records[b].name;
        multi.BankNameCheck[b] = records[b].check;
        for (int32_t k = 0; k < multi.GetLinkCount(); ++k)
            multi.GetBankLink(k)->m_bankValues[b] = records[b].values[static_cast<size_t>(k)];
    }
}

// Natural order of bank names: runs of digits (with an optional sign) compare by value, other
// characters without case and with accents folded.
int32_t CompareBankNames(ZeString a, ZeString b)
{
    a.FoldDiacritics();
    a.MakeLower();
    b.FoldDiacritics();
    b.MakeLower();
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto startsNumber = [&](const ZeString& s, int32_t i)
    {
        // A sign without a digit after it is an ordinary character.
        return i < s.Length() &&
               (isDigit(s[i]) || ((s[i] == u'-' || s[i] == u'+') && i + 1 < s.Length() && isDigit(s[i + 1])));
    };
    const auto readNumber = [&](const ZeString& s, int32_t& i)
    {
        double sign = 1.0;
        if (s[i] == u'-' || s[i] == u'+')
            sign = s[i++] == u'-' ? -1.0 : 1.0;
        // Summed in a double, so a long run of digits cannot overflow an integer.
        double v = 0.0;
        while (i < s.Length() && isDigit(s[i]))
            v = v * 10.0 + (s[i++] - u'0');
        return sign * v;
    };
    int32_t i = 0;
    int32_t j = 0;
    while (i < a.Length() && j < b.Length())
    {
        if (startsNumber(a, i) && startsNumber(b, j))
        {
            const double x = readNumber(a, i);
            const double y = readNumber(b, j);
            if (x != y)
                return x < y ? -1 : 1;
            // readNumber has already moved i and j past their numbers, possibly by different
            // lengths, so the single steps below must be skipped.
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One text has ended, and the one with less left comes first: "Lead" before "Lead 2".
    return (a.Length() - i) - (b.Length() - j) < 0 ? -1 : ((a.Length() - i) == (b.Length() - j) ? 0 : 1);
}

// The descending sort order of bank names: the second text against the first in natural order.
int32_t CompareTextsNaturalDescending(const ZeString& a, const ZeString& b)
{
    // Swapping the arguments keeps equal names at 0, so a descending sort leaves them in their
    // existing order as the ascending one does.
    return CompareBankNames(b, a);
}

// Gives a value from 0 up to but not including 1; a draw of 0x80000000 becomes 0.5, and the
// largest draw counts as 0.
double Draw() noexcept
{
    const uint32_t k = ZeRandom::Next();
    return (k == 0xFFFFFFFFu ? 0u : k) * (1.0 / 4294967296.0);
}
} // namespace

void ZeMultiParameterBanks::Sort(ZeMultiParameter& multi, int32_t how, int32_t selectedLink)
{
    // The link is needed only for the two sorts by value; sorting by name ignores selectedLink.
    if (how < 1 || how > 4 || ((how == 1 || how == 2) && multi.GetBankLink(selectedLink) == nullptr))
        return;
    // Held from TakeBanks to PutBanks, so no other holder of the lock sees a half-sorted set of
    // banks.
    ZeLockGuard guard(multi.GetLock(), true, 1);
    std::vector<BankRecord> records = TakeBanks(multi);
    if (how <= 2)
    {
        // By the selected link's value in each bank; values within 1e-10 keep their order.
        std::vector<ZeDoubleKeyed> keyed(records.size());
        for (size_t i = 0; i < records.size(); ++i)
        {
            const double value = records[i].values[static_cast<size_t>(selectedLink)];
            // Descending order comes from negating the key, not from reversing the result, which
            // would also reverse banks with equal values. The key keeps a pointer into records, so
            // that vector must not grow or shrink until the records are moved out below.
            keyed[i] = ZeDoubleKeyed{how == 1 ? value : -value, &records[i]};
        }
        SortByDoubleKey(keyed);
        std::vector<BankRecord> sorted;
        sorted.reserve(records.size());
        for (const ZeDoubleKeyed& k : keyed)
            sorted.push_back(std::move(*static_cast<BankRecord*>(k.record)));
        records.swap(sorted);
    }
    else
    {
        // By name in natural order; equal names keep their order.
        ZeStableMergeSort(records,
                          [how](const BankRecord& left, const BankRecord& right)
                          {
                              // 3 ascending, 4 descending: the right record goes first when it
                              // comes before the left one in that order.
                              const int32_t order = how == 3 ? CompareBankNames(left.name, right.name)
                                                             : CompareTextsNaturalDescending(left.name, right.name);
                              return order > 0;
                          });
    }
    PutBanks(multi, records);
}

void ZeMultiParameterBanks::Reverse(ZeMultiParameter& multi)
{
    ZeLockGuard guard(multi.GetLock(), true, 1);
    std::vector<BankRecord> records = TakeBanks(multi);
    std::reverse(records.begin(), records.end());
    PutBanks(multi, records);
}

void ZeMultiParameterBanks::Interpolate(ZeMultiParameter& multi, int32_t count)
{
    // With fewer than 2 banks the step 1 / (count - 1) below would divide by zero.
    if (count < 2 || count > 128)
        return;
    ZeLockGuard guard(multi.GetLock(), true, 1);
    const int32_t n = multi.BankCount;
    // The length of the old bank range in steps. Going from 3 banks to 5 samples positions 0, 0.5,
    // 1, 1.5 and 2; in cyclic mode the range is one step longer, giving 0, 0.75, 1.5, 2.25 and 3.
    const double s = multi.CyclicMode ? n : n - 1;
    for (int32_t k = 0; k < multi.GetLinkCount(); ++k)
    {
        ZeMultiParameterLink& link = *multi.GetBankLink(k);
        // New values are collected in a copy because GetBankValue works on the link itself:
        // writing in place would make later points read banks already resampled. Slots from count
        // upwards are copied back unchanged.
        double work[ZeMultiParameterLink::kBankValues];
        std::copy(std::begin(link.m_bankValues), std::end(link.m_bankValues), work);
        for (int32_t j = 0; j < count; ++j)
        {
            const double x = s * (j * (1.0 / (count - 1)));
            const int32_t i = static_cast<int32_t>(x);
            // Passes the bank at or below the position, the fraction beyond it and the nearest
            // bank. In the default rounding mode halves go to the even bank: 0.5 to 0, 1.5 to 2.
            work[j] = multi.GetBankValue(link, i, x - i, static_cast<int32_t>(std::nearbyint(x)));
        }
        std::copy(std::begin(work), std::end(work), link.m_bankValues);
    }
    // Changed only after all links are resampled, so that multi still has the old count while
    // their old banks are read.
    multi.BankCount = count;
    multi.ResizeBankNames();
}

// Bank b sets link b to 1 and the others to 0. With 3 links and 4 banks, the last bank is all
// zeros; with 5 links and 3 banks, links 3 and 4 keep their values.
void ZeMultiParameterBanks::SingleParameterPerBank(ZeMultiParameter& multi)
{
    for (int32_t b = 0; b < multi.BankCount; ++b)
        for (int32_t k = 0; k < std::min(multi.GetLinkCount(), multi.BankCount); ++k)
            multi.GetBankLink(k)->m_bankValues[b] = k == b ? 1.0 : 0.0;
}

// Copies the first link's whole array, including slots beyond BankCount. Starting at link 1 means
// that with no links or just one nothing happens.
void ZeMultiParameterBanks::SetAllByFirst(ZeMultiParameter& multi)
{
    for (int32_t k = 1; k < multi.GetLinkCount(); ++k)
        std::copy(std::begin(multi.GetBankLink(0)->m_bankValues), std::end(multi.GetBankLink(0)->m_bankValues),
                  multi.GetBankLink(k)->m_bankValues);
}

void ZeMultiParameterBanks::Distribute(ZeMultiParameter& multi)
{
    // Every link gets the same even ramp over the banks: 5 banks give 0, 0.25, 0.5, 0.75 and 1.
    // The max avoids dividing by zero with a single bank, which gets 0.
    for (int32_t b = 0; b < multi.BankCount; ++b)
        for (int32_t k = 0; k < multi.GetLinkCount(); ++k)
            multi.GetBankLink(k)->m_bankValues[b] = static_cast<double>(b) / std::max(multi.BankCount - 1, 1);
}

void ZeMultiParameterBanks::Invert(ZeMultiParameter& multi)
{
    // A value of 0.2 becomes 0.8. Only the banks in use are mirrored; slots beyond BankCount stay.
    for (int32_t b = 0; b < multi.BankCount; ++b)
        for (int32_t k = 0; k < multi.GetLinkCount(); ++k)
            multi.GetBankLink(k)->m_bankValues[b] = 1.0 - multi.GetBankLink(k)->m_bankValues[b];
}

void ZeMultiParameterBanks::Move(ZeMultiParameter& multi, int32_t from, int32_t to)
{
    if (to < 0 || to >= multi.BankCount)
        return;
    // Both ends are kept inside the value array, because the rotations below reach up to one past
    // the larger of them.
    from = std::clamp(from, 0, ZeMultiParameterLink::kBankValues - 1);
    to = std::min(to, ZeMultiParameterLink::kBankValues - 1);
    const auto move = [from, to](auto* begin)
    {
        // Moving 1 to 3 turns A B C D into A C D B, and moving 3 to 1 gives A D B C. Equal
        // positions leave the array alone.
        if (from < to)
            std::rotate(begin + from, begin + from + 1, begin + to + 1);
        else if (to < from)
            std::rotate(begin + to, begin + from, begin + from + 1);
    };
    for (int32_t k = 0; k < multi.GetLinkCount(); ++k)
        move(multi.GetBankLink(k)->m_bankValues);
    multi.ResizeBankNames();
    const int32_t last = multi.BankCount - 1;
    // The name lists are indexed by bank in use, while the value arrays always have kBankValues
    // slots, so from needs this tighter limit before it is used on names.
    const int32_t nameFrom = std::min(from, last);
    const auto moveNames = [nameFrom, to](std::vector<ZeString>& names)
    {
        if (nameFrom < to)
            std::rotate(names.begin() + nameFrom, names.begin() + nameFrom + 1, names.begin() + to + 1);
        else if (to < nameFrom)
            std::rotate(names.begin() + to, names.begin() + nameFrom, names.begin() + nameFrom + 1);
    };
    moveNames(multi.BankName);
    moveNames(multi.BankNameCheck);
    // The selection follows the moved bank to its new position.
    multi.SelectBank(to);
}

void ZeMultiParameterBanks::SetNamesByValues(ZeMultiParameter& multi, int32_t selectedLink)
{
    ZeMultiParameterLink* link = multi.GetBankLink(selectedLink);
    if (link == nullptr)
        return;
    ZeLockGuard guard(multi.GetLock(), true, 1);
    multi.ResizeBankNames();
    ZeAudioPlugin* plugin = multi.GetPlugin();
    const ZeAudioPluginBase::Parameter* record =
        plugin != nullptr ? plugin->GetRecord(link->GetTargetIndex()) : nullptr;
    // Each value is turned into text by the target parameter itself. Without a target record or
    // parameter all bank names become empty; the check names are not touched.
    for (int32_t b = 0; b < multi.BankCount; ++b)
        multi.BankName[static_cast<size_t>(b)] = record != nullptr && record->parameter != nullptr
                                                     ? record->parameter->GetValueTextAt(link->m_bankValues[b])
                                                     : ZeString();
}

ZeString ZeMultiParameterBanks::CopyNames(const ZeMultiParameter& multi)
{
    ZeString text;
    // The list is const here and cannot be resized first, so the loop also stops at the number of
    // names present. An empty name still gives an empty line, which keeps the line number equal to
    // the bank number.
    for (int32_t b = 0; b < multi.BankCount && b < static_cast<int32_t>(multi.BankName.size()); ++b)
    {
        text.Append(multi.BankName[static_cast<size_t>(b)]);
        text.AppendChar(u'\n');
    }
    return text;
}

void ZeMultiParameterBanks::PasteNames(ZeMultiParameter& multi, const ZeString& text)
{
    ZeArray<ZeString> parts;
    text.SplitByChar(u'\n', parts);
    multi.ResizeBankNames();
    // Parts beyond the last bank are dropped, and banks beyond the last part keep their names.
    for (int32_t i = 0; i < std::min(parts.Count(), multi.BankCount); ++i)
    {
        ZeString name = parts[i];
        name.Trim();
        multi.BankName[static_cast<size_t>(i)] = name;
    }
}

void ZeMultiParameterBanks::Randomize(ZeMultiParameter& multi, int32_t bank, bool small)
{
    // The limit is the size of the value array, not BankCount.
    if (bank < 0 || bank >= ZeMultiParameterLink::kBankValues)
        return;
    for (int32_t k = 0; k < multi.GetLinkCount(); ++k)
    {
        double& v = multi.GetBankLink(k)->m_bankValues[bank];
        // Each link gets its own draw. A small move adds between -0.05 and just under 0.05 and is
        // then clamped: 0.98 with a draw of 0.9 gives 1.02, stored as 1.
        v = small ? std::clamp(v + 0.1 * Draw() - 0.05, 0.0, 1.0) : Draw();
    }
    multi.SelectBank(bank);
}
