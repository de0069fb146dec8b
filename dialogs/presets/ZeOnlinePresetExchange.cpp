// ZeOnlinePresetExchange: the question, the progress window and the reports around one exchange of a
// preset manager with the server.
#include "dialogs/presets/ZeOnlinePresetExchange.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "dialogs/files/ZeFileDialogs_Internal.h"
#include "gui/ZeControlHelp.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "presets/ZePresetExchange.h"
#include "presets/ZePresetManager.h"

#include <memory>

namespace
{
const char kAlreadySubmitted[] =
    "<l1>You need to select your own new preset to submit via the online preset exchange!</l1><p><p>The selected "
    "preset has already been submitted or hasn't been created by yourself. You cannot submit the same preset more "
    "than once. The success of the online preset exchange program depends on the community being able and willing "
    "to create and share good presets.";
const char kSubmitQuestion[] =
    "<l2>You are going to submit the selected preset {0} via the online preset exchange system. Please make sure "
    "the preset follows the rules:</l2><p><p>- The preset needs to be created by yourself. You must not use a "
    "commercial preset you have obtained from some 3rd party for example.<p><p>- The preset must not be a complete "
    "garbage. Please do not submit some random nonsense just to test the feature for example.<p><p>- Please name "
    "your preset well. There may be a pretty large number of presets for some plugins. It is therefore necessary to "
    "name them well enough. The names don't need to make sense for creative causes for example, but names such as "
    "'my preset' or '123' are generally just wrong.<p><p><l2>Are you sure you want to proceed?";
const char kFinishedWithNew[] =
    "<l1>Preset download has successfully been finished.</l1><p><p>{0} new presets have been added to the folder "
    "ONLINE EXCHANGE. {1} presets have already been downloaded previously.";
const char kFinishedWithoutNew[] =
    "<l1>Preset download has successfully been finished.</l1><p><p>No new presets are currently available in the "
    "online preset exchange database.";
const char kProgressTitle[] = "Performing online preset exchange";

ZeContentPtr Markup(const ZeString& stml)
{
    return ze::detail::STMLContent(stml);
}

// Text that came from the server or from a failure is shown as it is, never read as markup.
ZeContentPtr Plain(const ZeString& text)
{
    return ZeContentPtr(text, 24);
}
} // namespace

int32_t ZeOnlinePresetExchange::ExchangePresets(ZePresetManager& manager, ZeXMLElement* preset, ZeControl* window)
{
    if (preset)
    {
        if (preset->FindAttribute("ExchangeIndex"))
        {
            ShowErrorBox(window, Markup(ZeString::FromUTF8(kAlreadySubmitted)), ZeString());
            return 0;
        }
        const ZeString name = ze::detail::EscapeSTML(preset->GetAttributeString("name", ZeString()));
        const ZeString question = ZeFormatter(ZeString::FromUTF8(kSubmitQuestion)).AddString(name).GetText();
        if (!AskQuestion(window, Markup(question), true, ZeString()))
            return 0;
    }
    std::unique_ptr<ZeProcessingDialog> progress;
    ZeFileStream log;
    try
    {
        const ZeString now = ZePresetExchange::GetTimeText();
        ZeString hex;
        if (preset)
        {
            ZePresetExchange::MarkSubmitted(*preset, now, manager.GetPresetName());
            hex = ZePresetExchange::EncodePreset(*preset);
        }
        const ZeString title = ZeString::FromUTF8(kProgressTitle);
        progress = std::make_unique<ZeProcessingDialog>(window, Plain(title), 0.0, 3.0, 0.0, false, 1, title);
        progress->Show();
        ZeMemoryStream answer;
        progress->AdvanceProgress(1.0, 0, true);
        // The request waits on the network: it runs beside the GUI thread, which keeps painting.
        progress->RunBeside(
            [&] { ZePresetExchange::Post(manager.GetExchangeAddress(), manager.GetPresetName(), hex, now, answer); });

        bool ok = false;
        const ZeString first = ZePresetExchange::ReadFirstLine(answer, ok);
        if (!ok)
        {
            progress.reset();
            ZeString message("Online Preset Exchange server reported an error:\n\n");
            message.Append(first);
            message.Append(ZeString("\n"));
            message.Append(answer.ReadAllText(true));
            ShowErrorBox(window, Plain(message), ZeString());
            return 0;
        }
        progress->AdvanceProgress(1.0, 0, true);

        const bool logging = ZePresetExchange::OpenLog(log);
        const ZePresetExchangeResult result =
            ZePresetExchange::Import(manager.GetTree(), answer, now, logging ? &log : nullptr);
        progress->AdvanceProgress(1.0, 0, true);
        if (result.added > 0)
            manager.Save();
        progress->AdvanceProgress(1.0, 0, true);
        progress.reset();

        if (!result.errors.IsEmpty())
        {
            ZeString message("There have been errors:\n\n");
            message.Append(result.errors);
            ShowInformationBox(window, Plain(message), ZeString());
        }
        if (result.added > 0)
            ShowInformationBox(window,
                               Markup(ZeFormatter(ZeString::FromUTF8(kFinishedWithNew))
                                          .AddInteger(result.added)
                                          .AddInteger(result.already)
                                          .GetText()),
                               ZeString());
        else
            ShowInformationBox(window, Markup(ZeString::FromUTF8(kFinishedWithoutNew)), ZeString());
        if (logging)
            log.Close();
        return result.added;
    }
    catch (const ZeException& e)
    {
        progress.reset();
        ShowErrorBox(window, Plain(e.GetMessage()), ZeString());
        return 0;
    }
}
