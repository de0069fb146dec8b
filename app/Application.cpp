// Application: the program's start, the style editor's modal run and the program's end.
#include "app/Application.h"

#include "controls/ZeStandardControls.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "editor/StyleEditorWindow.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/special/ZeSpecialControls.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/ZeFileStream.h"
#include "io/translations/ZeTranslationTable.h"
#include "platform/ZeMessageQueue.h"
#include "presets/ZePresetManager.h"
#include "tools/ZeDocumentationGenerator.h"

#include <cstdio>
#include <exception>
#include <string>

namespace
{
void ReportFailure(const std::string& message)
{
    if (message.empty())
        std::fprintf(stderr, "SYSTEM EXCEPTION! Application::Main\n");
    else
        std::fprintf(stderr, "SYSTEM EXCEPTION! Application::Main: %s\n", message.c_str());
    std::fflush(stderr);
}
} // namespace

const char Application::kHelpText[] =
    "Documentation of the style editor is on the Korvanta Production web site: https://www.korvanta.example/";

Application::Application() = default;
Application::~Application() = default;

void Application::RegisterProgramServices()
{
    ZeTranslationTable::InstallGlobalHooks();
    ZePresetManager::InstallPackageMergeHook();
    ZeRegisterStandardControls();
    ZeRegisterStandardDialogs();
    // The editor window, its pages and the colour settings window show the preset bar.
    ZeRegisterPresetButtonsFactory();
    ZeRegisterSpecialControls();
    ZeRegisterEnvelopeGraph();
    ZeDocumentationGenerator::Register();
}

ZeString Application::DescribeUnwritableSettings()
{
    const ZeString name("ZeVellumarEditor");
    ZeString folder;
    try
    {
        folder = ZeModule::GetDataPath_User(name, false);
        // The folder may exist on a file system that takes nothing new: a probe file is written
        // and removed. Nothing of it is kept, so it does not wait for the disk (a start on a busy
        // disk waited for that at every start).
        const ZeString probe = ZeFile::CombinePath(folder, ZeString(".write-probe"));
        {
            ZeFileStream file(probe, ZeFileStream::kWrite | ZeFileStream::kCreate);
            file.SetDurability(ZeFileStream::Durability::Scratch);
        }
        ZeFile::Delete(probe);
        return ZeString();
    }
    catch (const ZeException& failure)
    {
        if (folder.IsEmpty())
            folder = ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::UserData), name);
        ZeString text("Settings cannot be saved: the folder \"");
        text.Append(folder);
        text.Append(ZeString("\" cannot be written. The editor works, but what you change is kept only until it "
                             "closes.\n\n"));
        text.Append(failure.GetMessage());
        return text;
    }
}

int32_t Application::Main()
{
    try
    {
        SetName(ZeString("ZeVellumarEditor"));
        // Every per-user file of the program lies in this sub-folder whatever the program is called.
        SetApplicationName(ZeString("ZeVellumarEditor"));
        RegisterProgramServices();
        InitializeGUI(nullptr, nullptr, std::move(windowSystem));
        // The word lists of random preset names ship beside the program; the presets read them
        // from the user's data folder.
        ZePresetManager::InstallWordLists(ZeFile::GetDirectory(GetExecutablePath()));
        {
            // Said once, at start: later failures to save the settings would otherwise go unseen.
            const ZeString unwritable = DescribeUnwritableSettings();
            StyleEditorWindow editor(GetRootWindow());
            editor.SetHelp(ZeString::FromUTF8(kHelpText));
            if (!unwritable.IsEmpty())
                ShowErrorBox(&editor, ZeContentPtr(unwritable, 24), ZeString());
            editor.RunModal();
        }
        // A program ended from outside ends with the request's code: 0 for a termination signal,
        // 1 when the display was lost.
        ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
        const int32_t exitCode = system ? system->GetQueue().GetTerminationCode() : 0;
        CloseZeWindows();
        return exitCode;
    }
    catch (const ZeException& failure)
    {
        ReportFailure(failure.GetMessage().ToUTF8());
    }
    catch (const std::exception& failure)
    {
        ReportFailure(failure.what());
    }
    catch (...)
    {
        // A failure of a foreign kind carries no message; it still ends the program here, with
        // its windows closed, instead of leaving the process through the runtime's abort.
        ReportFailure(std::string());
    }
    CloseZeWindows();
    return 1;
}
