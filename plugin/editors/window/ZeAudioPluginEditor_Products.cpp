// The plug-in's product actions: "Create product" and "Install product", with the windows that ask
// for the sample root and confirm a product that cannot be checked.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeCreateProductWindows.h"
#include "plugin/products/ZeProductFiles.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZePresetManager.h"

#include <memory>

namespace
{
// Carries out the two product actions of the editor, from the first question to the closing
// message box. Both pick an owner window, build an EditorProductAsker over it and, for a plug-in
// without input buses, call EnsureSampleRoot before a file selector opens. Creating collects the
// contents, lets the user untick files and then writes the product under a processing dialog;
// installing hands the asker to InstallProductFile, which can ask and show progress through it. A
// cancelled selector ends an action silently, while a ZeException thrown inside either action ends
// in an error box.
constexpr int32_t kProductModalOk = 1;

// Message texts in this file pass through here as UTF-8, so a literal with characters beyond ASCII
// must be stored in that encoding.
ZeString ProductActionText(const char* utf8)
{
    return ZeString::FromUTF8(utf8);
}

// Keeps the content option for message and dialog texts in one place. ChooseSampleRoot uses the
// same option but fills its content as STML, because its text carries markup.
ZeContentPtr ProductPlain(const ZeString& text)
{
    return ZeContentPtr(text, 24);
}

/// The sample root question: the explanation, then the folder selector "SampleRoot".
ZeString ChooseSampleRoot(ZeControl* window)
{
    ZeContentPtr text(ZeString(), 24);
    // The content is created empty and filled through Edit, since this text has tags such as <l1>
    // and <p> that must be read as markup.
    text.Edit().SetSTMLText(ProductActionText(
        "<l1><cgreen>Sample root folder hasn't been selected yet, please do that now.</cgreen></l1><p><p>Sample root "
        "defines the main path for samples and sample banks. By placing all factory content in a single folder the "
        "plugin always knows where the data is, since these may be referenced from various places. It is "
        "recommended to use a high-speed SSD drive for this data for optimal performance."));
    // The explanation comes first, so the user knows what the folder is for when the selector
    // opens.
    ShowInformationBox(window, text, ZeString());
    ZeDirectorySelectorWindow selector(window, ProductActionText("SampleRoot"),
                                       ProductActionText("Select sample root path"), ZeString(), true);
    // Any result but Ok gives an empty string, which is how a cancelled choice is told from a
    // chosen path.
    if (selector.RunDialog() != kProductModalOk)
        return ZeString();
    return selector.GetSelectedPath();
}

/// The settings could not be saved after the sample root was chosen: an error box with the message.
void ShowSampleRootSaveFailure(ZeControl* window, const ZeException& error)
{
    ShowErrorBox(window, ProductPlain(error.GetMessage()), ZeString());
}

/// A product without its MD5 side file is installed only when the user accepts that it cannot be checked.
bool ConfirmUncheckedProduct(ZeControl* window, const ZeString& path)
{
    // One AddString fills both {0} places: for a file name X the question names X and then X.md5.
    // Only the name is shown, without the folder, to keep the question short.
    return AskQuestion(
        window,
        ProductPlain(
            ZeFormatter(ProductActionText("The product \"{0}\" has no MD5 file (\"{0}.md5\"), so it cannot be checked "
                                          "for damage. Install it anyway?"))
                .AddString(ZeFile::GetFileName(path))
                .GetText()),
        false, ZeString());
}

/// The processing dialog of a product action, shown without a modal loop over the plug-in's window
/// and closed with the display.
class InstallDialogDisplay final : public ZeInstallDisplay
{
public:
    // The range starts as 0 to 1 and is replaced once SetProgressRange is told the real amount of
    // work.
    InstallDialogDisplay(ZeControl* window, const ZeString& text)
        : m_dialog(window, ProductPlain(text), 0.0, 1.0, 0.0, false, 1, ZeString())
    {
        // Show returns to the caller, which does its work while the dialog stays up; a modal run
        // would hold the constructor until the window closed.
        m_dialog.Show();
    }
    // Destructors are noexcept by default, so an exception leaving this one would end the program,
    // also while another error is unwinding through CreateProduct.
    ~InstallDialogDisplay() override
    {
        try
        {
            m_dialog.CloseWindow();
        }
        catch (const ZeException&)
        {
            // A window that cannot close is destroyed with the display all the same.
        }
    }
    void SetText(const ZeString& text, bool force) override { m_dialog.SetText(ProductPlain(text), 0, force); }
    // Sets a new range and returns the bar to zero, so that AdvanceProgress counts from the start.
    // With a range of 3000, three advances of 1000 fill the bar exactly.
    void SetProgressRange(int64_t range) override
    {
        m_dialog.SetRange(0.0, static_cast<double>(range), 0);
        m_dialog.SetProgress(0.0, 0, false);
    }
    void AdvanceProgress(int64_t amount) override { m_dialog.AdvanceProgress(static_cast<double>(amount), 0, false); }
    // Questions asked during the work can be owned by the dialog instead of the editor window
    // beneath it. The pointer is valid only as long as this display lives.
    ZeControl* GetQuestionOwner() noexcept override { return &m_dialog; }

private:
    ZeProcessingDialog m_dialog;
};

// Returns the dialog as the ZeInstallDisplay interface and passes ownership to the caller;
// destroying the result closes the window.
std::unique_ptr<ZeInstallDisplay> MakeInstallDialog(ZeControl* window, const ZeString& text)
{
    return std::make_unique<InstallDialogDisplay>(window, text);
}

/// What the editor's product actions ask of the user: windows over the editor's window.
class EditorProductAsker final : public ZeProductInstallAsker
{
public:
    // Keeps the window without owning it, so the window must outlive the asker. Both actions hold
    // the asker as a local variable.
    explicit EditorProductAsker(ZeControl* window)
        : m_window(window)
    {
    }
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // argument, and hides the free function. ConfirmUncheckedProduct below needs it for the same
    // reason.
    ZeString ChooseSampleRoot() override { return ::ChooseSampleRoot(m_window); }
    // Shows the error and returns true whatever the error was.
    bool ReportSampleRootSaveFailure(const ZeException& error) override
    {
        ShowSampleRootSaveFailure(m_window, error);
        return true;
    }
    bool ConfirmUncheckedProduct(const ZeString& path) override { return ::ConfirmUncheckedProduct(m_window, path); }
    std::unique_ptr<ZeInstallDisplay> MakeInstallDisplay(const ZeString& text) override
    {
        return MakeInstallDialog(m_window, text);
    }

private:
    ZeControl* m_window;
};

ZeString ProductsFilterName()
{
    return ProductActionText("Product files");
}
} // namespace

void ZeAudioPluginEditor::CreateProduct()
{
    // Without an editor window the container becomes the owner of the dialogs.
    ZeControl* window = GetEditorWindow() ? GetEditorWindow() : GetEditorContainer();
    EditorProductAsker asker(window);
    try
    {
        if (m_plugin.GetInputBusCount() == 0)
            EnsureSampleRoot(&asker);
        const ZeString devicesFolder = m_plugin.GetDeviceFolder();
        // Read after EnsureSampleRoot, so that a root chosen a moment ago can already be in the
        // settings.
        const ZeString sampleRoot = ZeGetGlobalSettings().sampleRoot;
        ZeCreateProductWindow dialog(window, devicesFolder, sampleRoot);
        if (dialog.RunModal() != kProductModalOk)
            return;
        // Must run before dialog.choices is used below for the presets and for collecting the
        // contents.
        dialog.ReadChoices();
        ZeFileTypeFilterList filters;
        filters.Add(ProductsFilterName(), ProductActionText("zeproduct"));
        ZeFileSelectorWindow selector(window, ProductActionText("Create product"), true,
                                      ProductActionText("Create product file"), &filters, ZeString(), 0);
        if (selector.RunDialog() != kProductModalOk)
            return;
        const ZeString path = selector.GetFullPath();

        auto processing = std::make_unique<InstallDialogDisplay>(window, ProductActionText("Searching for files..."));
        ZeProductContents contents;
        // Stays null when presets are not wanted, and is passed on like that. Otherwise it points
        // into the preset manager's own tree and is not owned here.
        ZeXMLElement* presets = nullptr;
        if (dialog.choices.presets.enabled)
        {
            ZePresetManager& manager = m_plugin.GetPluginPresetManager();
            // The tree is reloaded before its address is taken, so the presets are collected from
            // the current XML.
            manager.ReloadXML();
            presets = &manager.GetTree();
        }
        CollectProductContents(m_plugin.GetIdentifierText(), presets, devicesFolder, sampleRoot, dialog.choices,
                               contents);

        ZeCreateProductResultsWindow results(window);
        ZeListBox* deviceList = nullptr;
        ZeListBox* sampleList = nullptr;
        // The returned list is not kept because presets are not filtered afterwards; the device
        // and sample lists are needed again once the window has been answered.
        results.AddFileList(&results, ProductActionText("Presets"), false, contents.presets);
        deviceList = results.AddFileList(&results, ProductActionText("Devices"), true, contents.devices);
        sampleList = results.AddFileList(&results, ProductActionText("Samples"), true, contents.samples);
        // Cancelling here goes through the catch below, so the user sees a message. Unwinding
        // destroys the processing dialog before that box opens.
        if (results.RunModal() != kProductModalOk)
            throw ZeException("", ProductActionText("Operation has been cancelled."));
        // Reads the ticks from list boxes of the results window, so it must run after the answer
        // and while results still exists.
        ZeCreateProductResultsWindow::KeepCheckedFiles(contents.devices, deviceList);
        ZeCreateProductResultsWindow::KeepCheckedFiles(contents.samples, sampleList);

        processing->SetText(ProductActionText("Compiling the product..."), true);
        ZeInstallProgress progress;
        // A plain pointer; the unique_ptr keeps the ownership and must hold the dialog until
        // WriteProductFile has returned.
        progress.m_dialog = processing.get();
        WriteProductFile(path, contents, &progress);
        // Closes the processing dialog before the success message appears.
        processing.reset();
        ShowInformationBox(window, ProductPlain(ProductActionText("Product has been successfully created.")),
                           ZeString());
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(window, ProductPlain(e.GetMessage()), ZeString());
    }
}

void ZeAudioPluginEditor::InstallProduct()
{
    ZeControl* window = GetEditorWindow() ? GetEditorWindow() : GetEditorContainer();
    EditorProductAsker asker(window);
    try
    {
        if (m_plugin.GetInputBusCount() == 0)
            EnsureSampleRoot(&asker);
        ZeFileTypeFilterList filters;
        filters.Add(ProductsFilterName(), ProductActionText("zeproduct"));
        ZeFileSelectorWindow selector(window, ProductActionText("Install product"), false,
                                      ProductActionText("Install product"), &filters, ZeString(), 0);
        if (selector.RunDialog() != kProductModalOk)
            return;
        // No dialog is set here, unlike in CreateProduct; the installation can get one from the
        // asker through MakeInstallDisplay.
        ZeInstallProgress progress;
        InstallProductFile(&asker, &m_plugin.GetPluginPresetManager(), selector.GetFullPath(), progress, ZeString());
        // The product may have brought devices: the device browser lists the folder again, with
        // the device that was chosen before still chosen.
        if (m_plugin.HasDevices() && !m_plugin.IsDeviceListMode())
        {
            // The cache is loaded before the browser is refreshed, so that the refresh works on
            // the new list.
            m_plugin.GetDeviceBrowserState().categorizer.LoadCache();
            ActualiseDeviceBrowser(true);
        }
        ShowInformationBox(window, ProductPlain(ProductActionText("Product has been successfully installed.")),
                           ZeString());
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(window, ProductPlain(e.GetMessage()), ZeString());
    }
}
