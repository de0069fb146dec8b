// ZePrintDialogWindow: the print dialog, which chooses a printer or a PDF file to print into.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>
#include <functional>

class ZeButton;
class ZeListBox;
struct ZePrintChoice;
struct ZePrintDialogRequest;

/// The "Print" window (id "Print"): the list "printers" of the spooler's destinations (the default
/// one selected) ending in the row "Print to file", and the buttons "Print" (1) and "Cancel" (2); a
/// double click on a row prints there. Without destinations only "Print to file" is listed, and
/// selected. Built by ShowPrintDialog; the caller owns it. GUI thread.
class ZePrintDialogWindow : public ZeControl
{
public:
    /// A top-level window owned by the owner's window (may be null).
    ZePrintDialogWindow(ZeControl* owner, const ZePrintDialogRequest& request);
    ~ZePrintDialogWindow() override;

    /// The index of the selected row: a printer's index in the request's list, or GetFileRow().
    int32_t GetSelectedRow() const;
    /// The row of "Print to file" (after the printers).
    int32_t GetFileRow() const noexcept { return m_printerCount; }

    ZeListBox* printers = nullptr;
    ZeButton* printButton = nullptr;
    ZeButton* cancelButton = nullptr;

private:
    int32_t m_printerCount = 0;
};

/// What the print dialog calls while it runs; tests pick a row and end it here. Empty: nothing.
struct ZePrintDialogHooks
{
    /// Called with the window, laid out, just before it runs modally.
    std::function<void(ZePrintDialogWindow* window)> dialogShown;
};
ZePrintDialogHooks& ZeGetPrintDialogHooks() noexcept;

/// Runs the print dialog. "Print" on a printer answers it; "Print" on "Print to file" asks for the
/// file in the file selection window ("PrintToFile", titled "Print to file", PDF files, opened on
/// "<document name>.pdf" in the home folder) and answers its path, ".pdf" added when the name has
/// no such extension. False when the user cancels either window.
bool ShowPrintDialog(const ZePrintDialogRequest& request, ZePrintChoice& choice);

/// Installs ShowPrintDialog as the dialog of `ZePrinter::Print`. Idempotent.
void ZeRegisterPrintDialog();
