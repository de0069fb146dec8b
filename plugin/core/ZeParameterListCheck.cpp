// ZeParameterListCheck: the host list as text files and its comparison with the stored list.
#include "plugin/core/ZeParameterListCheck.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "io/ZeFileStream.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/settings/ZePluginSettings_Internal.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Once this many errors are reported, later renames still get their "  =>  " line but are no
// longer looked up.
constexpr int32_t kMostListErrors = 16;

// Index 12 with id "Gain" gives "12 - Gain". StoredId counts on the separator being exactly three
// characters, so the two must change together.
ZeString ListLine(int32_t index, const ZeString& id)
{
    return ZeString::FromInteger(index).Append(ZeString(" - ")).Append(id);
}

/// The main line of index: with " @ " and the order value when it is not the plug-in's minimum.
ZeString MainLine(ZeAudioPluginBase& plugin, int32_t index)
{
    ZeString line = ListLine(index, plugin.GetParameterID(index));
    const ZeAudioPluginBase::Parameter* record = plugin.GetRecord(index);
    if (record && record->parameter && record->parameter->GetOrderValue() != plugin.GetMinimumOrderValue())
        line.Append(ZeString(" @ ")).Append(ZeString::FromInteger(record->parameter->GetOrderValue()));
    return line;
}

/// Two host parameters' names, ignoring case: the order of "parameters_sorted.txt".
int32_t CompareParameterNames(const ZeString& a, const ZeString& b) noexcept
{
    // The length is the largest int32_t, so the names are compared to their ends and not just over
    // a prefix.
    return a.CompareNoCase(0, b, 0, 2147483647);
}

void WritePlainLists(ZeAudioPluginBase& plugin)
{
    const ZeString temp = ZeFile::GetSpecialPath(ZeSpecialPath::Temp);
    ZeFile::CreatePath(temp);
    std::vector<ZeString> ids;
    {
        ZeFileStream list(ZeFile::CombinePath(temp, ZeString("parameters.txt")),
                          ZeFileStream::kWrite | ZeFileStream::kCreate);
        // Runs over all records, including those from GetParameterCount() up, which the check
        // lists as nonautomated.
        for (int32_t i = 0; i < plugin.GetRecordCount(); ++i)
        {
            ids.push_back(plugin.GetParameterID(i));
            list.WriteLine(ListLine(i, ids.back()), true);
        }
        list.Close();
    }
    // Being stable, the sort keeps ids that differ only in case in their index order, so the file
    // comes out the same on each run.
    std::stable_sort(ids.begin(), ids.end(),
                     [](const ZeString& a, const ZeString& b) { return CompareParameterNames(a, b) < 0; });
    ZeFileStream sorted(ZeFile::CombinePath(temp, ZeString("parameters_sorted.txt")),
                        ZeFileStream::kWrite | ZeFileStream::kCreate);
    // The number written here is the position in the sorted list, not the parameter's index.
    for (size_t k = 0; k < ids.size(); ++k)
        sorted.WriteLine(ListLine(static_cast<int32_t>(k), ids[k]), true);
    sorted.Close();
}

/// The id of a stored line of index c ("c - id", perhaps " @ order"); false when the line is not c's.
bool StoredId(const ZeString& line, int32_t c, ZeString& id)
{
    // The line must begin with the digits of c. The blank line that follows the main list fails
    // this test, which is how the comparison finds the end of the stored parameters.
    const ZeString number = ZeString::FromInteger(c);
    if (line.Length() < number.Length() || line.CompareNoCase(0, number, 0, number.Length()) != 0)
        return false;
    // For "12 - Gain @ 3" and c = 12, the id starts at 2 + 3 = 5, leaving "Gain @ 3"; the '@' is
    // at 5, so the first 4 characters, "Gain", remain. The max keeps the length from going
    // negative when '@' comes first.
    id = line.Mid(number.Length() + 3, line.Length());
    const int32_t at = id.FindChar(u'@');
    if (at >= 0)
        id = id.Mid(0, std::max(0, at - 1));
    return true;
}
} // namespace

// Compares the plug-in's current parameters, index by index, with the list stored in folder under
// name. The first run only creates that reference. Later runs read it and put the current list
// into ".new" and the findings into ".new.compare", so the reference stays as it was and the next
// run compares with it again.
void ZeCheckParameterList(ZeAudioPluginBase& plugin, const ZeString& name, const ZeString& folder)
{
    try
    {
        WritePlainLists(plugin);
    }
    catch (const ZeException&)
    {
        // A developer aid: a temporary folder that cannot be written ends the plain lists only.
    }
    try
    {
        ZeFile::CreatePath(folder);
        const int32_t n = plugin.GetParameterCount();
        const ZeString storedPath = ZeFile::CombinePath(folder, ZeString(name).Append(ZeString(".txt")));
        std::unique_ptr<ZeFileStream> written;
        // Shared by both branches and the tail: it stops at the first index without a stored
        // counterpart, and everything from there to n is listed as new. With 10 stored and 12
        // current parameters it stops at 10, so 10 and 11 are new; on a first run it reaches n and
        // that section stays empty.
        int32_t c = 0;
        if (!ZeFile::FileExists(storedPath, false))
        {
            // The first check makes the reference; there is nothing to compare it with.
            written = std::make_unique<ZeFileStream>(storedPath, ZeFileStream::kWrite | ZeFileStream::kCreate);
            for (; c < n; ++c)
                written->WriteLine(MainLine(plugin, c), true);
        }
        else
        {
            ZeFileStream::CheckUserFile(storedPath, ze::detail::kMaxSettingsFileBytes);
            ZeFileStream stored(storedPath, ZeFileStream::kRead);
            written = std::make_unique<ZeFileStream>(ZeString(storedPath).Append(ZeString(".new")),
                                                     ZeFileStream::kWrite | ZeFileStream::kCreate);
            auto report = std::make_unique<ZeFileStream>(ZeString(storedPath).Append(ZeString(".new.compare")),
                                                         ZeFileStream::kWrite | ZeFileStream::kCreate);
            int32_t errors = 0;
            // This inner try keeps a failure in the loop from skipping the tail: the warning, the
            // new parameters and the nonautomated ones are still handled with the c reached.
            try
            {
                for (; c < n; ++c)
                {
                    ZeString line;
                    if (!stored.ReadLine(line, true))
                        break;
                    ZeString oldId;
                    if (!StoredId(line, c, oldId))
                        break;
                    written->WriteLine(MainLine(plugin, c), true);
                    const ZeString id = plugin.GetParameterID(c);
                    // An id that changed only in case counts as unchanged.
                    if (oldId.EqualsNoCase(id))
                    {
                        report->WriteLine(ListLine(c, oldId), true);
                        continue;
                    }
                    report->WriteLine(ListLine(c, oldId).Append(ZeString("  =>  ")).Append(id), true);
                    // A stored text that equals the parameter's present name still means the same
                    // parameter, so the changed id is listed but is no error.
                    if (errors >= kMostListErrors || oldId.EqualsNoCase(plugin.GetParameterName(c, true)))
                        continue;
                    const int32_t m = plugin.FindParameter(oldId, nullptr);
                    if (m < 0 || m == c)
                        continue;
                    ++errors;
                    report->WriteLine(ZeString("************ERROR************"), true);
                    report->WriteLine(ZeString("\t\tWAS: ").Append(oldId), true);
                    report->WriteLine(ZeString("\t\tNOW: ").Append(id), true);
                    report->WriteLine(ZeString("\t\tMAPPED TO: ")
                                          .Append(ZeString::FromInteger(m))
                                          .Append(ZeString(" = "))
                                          .Append(plugin.GetParameterID(m)),
                                      true);
                }
            }
            catch (const ZeException&)
            {
                // A line that cannot be read or written ends the comparison; what was found stands.
            }
            // One warning covers the whole list, however many errors the report holds.
            if (errors > 0)
                ShowWarningMessage(ZeString("Automation backward compatibility problems in ").Append(name));
            report->Close();
        }
        // This blank line also ends the main list for a later run that reads the file as its
        // reference.
        written->WriteLine(ZeString(), true);
        written->WriteLine(ZeString("NEW PARAMETERS"), true);
        written->WriteLine(ZeString(), true);
        for (int32_t i = c; i < n; ++i)
            written->WriteLine(ListLine(i, plugin.GetParameterID(i)), true);
        written->WriteLine(ZeString(), true);
        written->WriteLine(ZeString("NONAUTOMATED PARAMETERS"), true);
        written->WriteLine(ZeString(), true);
        // Records from n up lie outside the host's parameter count. They are listed for
        // information and take no part in the comparison.
        for (int32_t i = n; i < plugin.GetRecordCount(); ++i)
            written->WriteLine(ListLine(i, plugin.GetParameterID(i)), true);
        written->Close();
    }
    catch (const ZeException&)
    {
        // The check never stands in the way of the plug-in's start.
    }
}
