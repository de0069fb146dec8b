// ZePrintDialogWindow: the printer list with "Print to file", and the run that answers the choice.
#include "dialogs/ZePrintDialog.h"

#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/lists/ZeListBox.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/printing/ZePrinter.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeWindowMessages.h"

#include <memory>
#include <string>

namespace
{
constexpr int32_t kWindowType = 2;
constexpr int32_t kPrintResult = 1;

const ZeFileTypeFilterList& PDFFiles()
{
    static const ZeFileTypeFilterList* s_list = []
    {
        auto* list = new ZeFileTypeFilterList;
        list->Add(ZeString("PDF files"), ZeString("pdf"));
        return list;
    }();
    return *s_list;
}

/// The printer list: Enter goes to the window's default button ("Print"), as in an edit box, so
/// that Enter prints on the selected row.
class PrinterList : public ZeListBox
{
public:
    using ZeListBox::ZeListBox;

    int32_t OnMessage(ZeControlMessage& message) override
    {
        const bool enter = (message.code == ZeControlMessage::KeyDown || message.code == ZeControlMessage::KeyUp) &&
                           message.key == VK_RETURN;
        if (enter)
            for (ZeButton* button : ZeGetDefaultButtons(window))
                if (button->IsShown() && button->IsEnabledUpToRoot())
                    return button->OnWindowMessage(message);
        return ZeListBox::OnMessage(message);
    }
};

/// The document name as a file name: characters that cannot stand in one become '_'.
ZeString FileNameFor(const ZeString& documentName)
{
    std::u16string units;
    for (int32_t i = 0; i < documentName.Length(); ++i)
        units += documentName[i] == u'/' || documentName[i] == 0 ? u'_' : documentName[i];
    ZeString name = units.empty() ? ZeString("Print") : ZeString::FromUTF16(units.data(), int32_t(units.size()));
    name.Append(ZeString(".pdf"));
    return name;
}

bool AskForFile(const ZePrintDialogRequest& request, ZeString& path)
{
    const ZeString home = ZeFile::GetSpecialPath(ZeSpecialPath::UserProfile);
    path = ZeFile::CombinePath(home, FileNameFor(request.documentName));
    if (!ZeSelectFile(nullptr, ZeString("PrintToFile"), true, ZeString("Print to file"), &PDFFiles(), home, path))
        return false;
    if (!ZeFile::GetFileExtension(path).EqualsNoCase(ZeString("pdf")))
        path.Append(ZeString(".pdf"));
    return true;
}
} // namespace

ZePrintDialogWindow::ZePrintDialogWindow(ZeControl* owner, const ZePrintDialogRequest& request)
    : ZeControl(ze::detail::DialogRootFor(owner), ZeString("Print"))
    , m_printerCount(request.printers.Count())
{
    if (owner)
        module = owner->module;
    controlType = kWindowType;
    InitializeAsWindow(owner, ZeString("Print"));
    flags.saveSubControlState = false;
    flags.saveWindowSize = false;

    printers = new PrinterList(this, ZeString("printers"));
    printers->minVisibleRows = 6;
    printers->minimalClientSize = {300, 0};
    printers->listFlags = static_cast<uint8_t>(printers->listFlags & ~ZeListControl::kSelectOnMove);
    for (int32_t i = 0; i < request.printers.Count(); ++i)
        printers->AddText(request.printers[i]);
    printers->AddText(ZeString("Print to file"));
    const bool hasDefault = request.defaultIndex >= 0 && request.defaultIndex < m_printerCount;
    printers->SelectIndex(hasDefault ? request.defaultIndex : (m_printerCount > 0 ? 0 : GetFileRow()), false);
    // A double click on a row prints there.
    printers->DoubleClickEvent.AddHandler(this,
                                          [this](ZeControlEventArgs&)
                                          {
                                              if (GetSelectedRow() >= 0)
                                                  EndModal(kPrintResult);
                                          });
    (new ZeSideLayout(this, 2))->AddControl(printers);

    ZeContentPtr print = ZeContentPtr_LiteralIcon("Print", kZeIconOk, 1, 24);
    cancelButton = ZeControlBuilder::AddOkCancelButtons(this, 0, &printButton, print, ZeContentPtr());
    printers->SetFocus();
}

ZePrintDialogWindow::~ZePrintDialogWindow() = default;

int32_t ZePrintDialogWindow::GetSelectedRow() const
{
    const int32_t row = printers->GetSelection();
    return row >= 0 && row <= m_printerCount ? row : -1;
}

ZePrintDialogHooks& ZeGetPrintDialogHooks() noexcept
{
    static ZePrintDialogHooks s_hooks;
    return s_hooks;
}

bool ShowPrintDialog(const ZePrintDialogRequest& request, ZePrintChoice& choice)
{
    int32_t row = -1;
    {
        ZeNormalCursorGuard normalCursor;
        auto window = std::make_unique<ZePrintDialogWindow>(nullptr, request);
        ze::detail::PlaceDialogWindow(*window);
        if (const auto& shown = ZeGetPrintDialogHooks().dialogShown)
        {
            window->ShowWindow(); // the hook works the dialog's placed controls
            shown(window.get());
        }
        if (window->RunModal() != kPrintResult)
            return false;
        row = window->GetSelectedRow();
        if (row < 0)
            return false;
        if (row < window->GetFileRow())
        {
            choice.kind = ZePrintChoice::Kind::Printer;
            choice.printer = request.printers[row];
            choice.path = ZeString();
            return true;
        }
    }
    // The file selection window opens once the print dialog has gone.
    ZeString path;
    if (!AskForFile(request, path))
        return false;
    choice.kind = ZePrintChoice::Kind::File;
    choice.printer = ZeString();
    choice.path = path;
    return true;
}

void ZeRegisterPrintDialog()
{
    ZePrinter::s_printDialog = &ShowPrintDialog;
}
