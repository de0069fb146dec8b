// Tests of the print dialog on the headless window system: the printer list with its default, the
// "Print to file" row and its file selection window, cancelling, and whole print runs through it.
#include "dialogs/ZePrintDialog.h"

#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "graphics/printing/ZePrinter.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/support/ZeFakePrintSpooler.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
/// How a test ends the dialog.
enum class Ending
{
    Enter,
    Escape,
    PrintButton,
};

ZePrintDialogRequest Request(const std::vector<std::string>& printers, int32_t defaultIndex)
{
    ZePrintDialogRequest request;
    request.documentName = ZeString("Report");
    for (const std::string& printer : printers)
        request.printers.Add(ZeString::FromUTF8(printer));
    request.defaultIndex = defaultIndex;
    return request;
}

/// A program's module with its style and one window: a dialog without an owner paints with that style.
struct ProgramScope
{
    stylescopetest::ModuleScope scope;
    std::unique_ptr<ZeControl> main = scope.MakeWindow("Main");
    ZeHeadlessWindowSystem& system = *scope.system;

    ProgramScope() { system.CreateNativeWindow(main.get()); }
    const ZeTestTempFolder& home() const { return scope.home; }
};

/// Paints the dialog and writes it to the test output.
void SavePicture(ProgramScope& scope, ZePrintDialogWindow& window, const char* name)
{
    window.Invalidate();
    scope.system.Frame(&window);
    const ZeBitmap* back = scope.system.GetBackBuffer(&window);
    ASSERT_NE(back, nullptr);
    const_cast<ZeBitmap*>(back)->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath(name)));
}
} // namespace

TEST(ZePrintDialogTest, ThePrinterListTheDefaultAndTheAnswers)
{
    ProgramScope scope;
    struct Case
    {
        const char* name;
        std::vector<std::string> printers;
        int32_t defaultIndex;
        int32_t selectedAtStart;
        int32_t pick;
        Ending ending;
        bool chosen;
        const char* printer;
    };
    const Case cases[] = {
        {"the default printer is selected; Enter prints there",
         {"Office", "Lab"},
         1,
         1,
         -1,
         Ending::Enter,
         true,
         "Lab"},
        {"another printer", {"Office", "Lab"}, 1, 1, 0, Ending::PrintButton, true, "Office"},
        {"no default: the first printer", {"Office", "Lab"}, -1, 0, -1, Ending::Enter, true, "Office"},
        {"Escape cancels", {"Office"}, 0, 0, -1, Ending::Escape, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows;
        int32_t selected = -2;
        ZeGetPrintDialogHooks().dialogShown = [&](ZePrintDialogWindow* window)
        {
            EXPECT_EQ(window->id.ToUTF8(), "Print");
            EXPECT_EQ(window->GetCaption().ToUTF8(), "Print");
            for (int32_t i = 0; i < window->printers->GetCount(); ++i)
                rows.push_back(window->printers->GetItems().GetItem(i)->GetId().ToUTF8());
            selected = window->GetSelectedRow();
            // Past the pause in pointer input that closing the previous dialog began.
            scope.system.clockMs += 1000;
            if (c.pick >= 0)
                window->printers->SelectIndex(c.pick, true);
            if (c.ending == Ending::PrintButton)
            {
                const ZeControl& button = *window->printButton;
                scope.system.PostClick(window, ZePoint{button.windowPosition.x + button.size.width / 2,
                                                       button.windowPosition.y + button.size.height / 2});
            }
            else
                scope.system.PostKey(window, c.ending == Ending::Enter ? VK_RETURN : VK_ESCAPE);
            scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(window), WM_CLOSE);
        };
        ZePrintChoice choice;
        EXPECT_EQ(ShowPrintDialog(Request(c.printers, c.defaultIndex), choice), c.chosen);
        std::vector<std::string> expectedRows = c.printers;
        expectedRows.push_back("Print to file");
        EXPECT_EQ(rows, expectedRows);
        EXPECT_EQ(selected, c.selectedAtStart);
        if (c.chosen)
        {
            EXPECT_EQ(choice.kind, ZePrintChoice::Kind::Printer);
            EXPECT_EQ(choice.printer.ToUTF8(), c.printer);
        }
    }
    ZeGetPrintDialogHooks().dialogShown = nullptr;

    // A double click on a row prints there (its event runs at the frame tick; here at once).
    ZePrintDialogWindow window(nullptr, Request({"Office"}, 0));
    ze::detail::PlaceDialogWindow(window);
    window.ShowModalNonBlocking();
    ZeControlEventArgs click{0, window.printers, {}};
    window.printers->DoubleClickEvent.ExecuteImmediately(click);
    EXPECT_EQ(window.modalResult, 1);
}

TEST(ZePrintDialogTest, PrintToFileAsksForThePDFFile)
{
    ProgramScope scope;
    struct Case
    {
        const char* name;
        const char* typed; ///< null: the file window is cancelled
        const char* expected;
    };
    const Case cases[] = {
        {"the suggested name", "", "Report.pdf"},
        {"a name without the extension gets it", "scan", "scan.pdf"},
        {"a name with it keeps it", "Scan.PDF", "Scan.PDF"},
        {"the file window cancelled", nullptr, nullptr},
    };
    bool pictured = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t selected = -1;
        int32_t fileRow = -1;
        ZeGetPrintDialogHooks().dialogShown = [&](ZePrintDialogWindow* window)
        {
            selected = window->GetSelectedRow();
            fileRow = window->GetFileRow();
            if (!pictured)
                SavePicture(scope, *window, "PrintDialogWithoutPrinters.png");
            pictured = true;
            scope.system.PostKey(window, VK_RETURN);
            scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(window), WM_CLOSE);
        };
        std::string id;
        std::string suggested;
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* w)
        {
            id = w->id.ToUTF8();
            suggested = w->fileNameEdit->GetText().ToUTF8();
            if (c.typed == nullptr)
            {
                w->EndModal(2);
                return;
            }
            if (*c.typed != 0)
                w->fileNameEdit->SetText(ZeString::FromUTF8(c.typed));
            w->OnOkClicked();
        };
        ZePrintChoice choice;
        EXPECT_EQ(ShowPrintDialog(Request({}, -1), choice), c.expected != nullptr);
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(fileRow, 0);
        EXPECT_EQ(id, "File_PrintToFile");
        EXPECT_EQ(suggested, "Report") << "shown without the filter's extension";
        if (c.expected)
        {
            EXPECT_EQ(choice.kind, ZePrintChoice::Kind::File);
            EXPECT_EQ(choice.path.ToUTF8(), scope.home().Path() + "/" + c.expected);
        }
    }
    ZeGetPrintDialogHooks().dialogShown = nullptr;
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
}

// The standard dialogs install the dialog: a print run goes from it to "lp", or into the file.
TEST(ZePrintDialogTest, PrintingThroughTheDialog)
{
    ProgramScope scope;
    ZeFakePrintSpooler fake;
    fake.SetDestinations({"Office", "Lab"}, "Office");
    ZeTestEnvironment path("PATH", fake.FolderFirstInPath().c_str());
    ZeRegisterStandardDialogs();
    ZeTestMessageBoxes::Install();
    ASSERT_EQ(ZePrinter::s_printDialog, &ShowPrintDialog);
    int32_t row = 0;
    ZeGetPrintDialogHooks().dialogShown = [&](ZePrintDialogWindow* window)
    {
        if (row == 0)
            SavePicture(scope, *window, "PrintDialog.png");
        window->printers->SelectIndex(row, true);
        scope.system.PostKey(window, VK_RETURN);
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(window), WM_CLOSE);
    };
    ZeBitmap bitmap(20, 10);
    ZePrinter::Print(bitmap, ZeString("Knobs"), false);
    const std::vector<std::string> arguments = fake.LpArguments();
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(arguments[1], "Office");
    EXPECT_EQ(arguments[3], "Knobs");
    EXPECT_EQ(fake.JobBytes().compare(0, 8, "%PDF-1.4"), 0);

    row = 2; // "Print to file"
    ZeGetFileSelectorWindowHooks().windowShown = [](ZeFileSelectorWindow* w) { w->OnOkClicked(); };
    ZePrinter::Print(bitmap, ZeString("Knobs"), true);
    EXPECT_TRUE(std::filesystem::is_regular_file(scope.home().Path() + "/Knobs.pdf"));
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    ZeGetPrintDialogHooks().dialogShown = nullptr;
    ZePrinter::s_printDialog = nullptr;
}
