// The plug-in's product actions: "Create product" and "Install product", with the windows that ask
// for the sample root and confirm a product that cannot be checked.
#include "plugin/core/ZeAudioPlugin.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/text/ZeFormatter.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeGlobalSettings.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "plugin/editors/ZeCreateProductWindows.h"
#include "plugin/products/ZeProductFiles.h"
#include "presets/ZePresetManager.h"

namespace
{
// The dialogs' result for a confirmed choice; any other result is taken as a cancel.
constexpr int32_t kProductModalOk = 1;

ZeString ProductActionText(const char* utf8)
{
    return ZeString::FromUTF8(utf8);
}

ZeContentPtr ProductPlain(const ZeString& text)
{
    return ZeContentPtr(text, 24);
}

/// The sample root question: the explanation, then the folder selector "SampleRoot".
ZeString ChooseSampleRoot(ZeControl* window)
{
    // The text is set through SetSTMLText because it carries markup tags.
    ZeContentPtr text(ZeString(), 24);
    text.Edit().SetSTMLText(ProductActionText(
        "<l1><cgreen>Sample root folder hasn't been selected yet, please do that now.</cgreen></l1><p><p>Sample root "
        "defines the main path for samples and sample banks. By placing all factory content in a single folder the "
        "plugin always knows where the data is, since these may be referenced from various places. It is "
        "recommended to use a high-speed SSD drive for this data for optimal performance."));
    ShowInformationBox(window, text, ZeString());
    ZeDirectorySelectorWindow selector(window, ProductActionText("SampleRoot"),
                                       ProductActionText("Select sample root path"), ZeString(), true);
    // A cancelled selector gives an empty path, which stands for "no folder chosen".
    if (selector.RunDialog() != kProductModalOk)
        return ZeString();
    return selector.GetSelectedPath();
}

/// A product without its MD5 side file is installed only when the user accepts that it cannot be checked.
bool ConfirmUncheckedProduct(ZeControl* window, const ZeString& path)
{
    // Both {0} marks take the bare file name without its folder: for a path ending in
    // "Strings.zeproduct" the question names "Strings.zeproduct" and "Strings.zeproduct.md5".
    return AskQuestion(
        window,
        ProductPlain(
            ZeFormatter(ProductActionText("The product \"{0}\" has no MD5 file (\"{0}.md5\"), so it cannot be checked "
                                          "for damage. Install it anyway?"))
                .AddString(ZeFile::GetFileName(path))
                .GetText()),
        false, ZeString());
}

// Registers the two questions above with the product code. Both actions call it first, so the
// questions are in place before EnsureSampleRoot or InstallProductFile runs; calling it again sets
// the same functions.
void InstallProductWindows()
{
    ZeSetSampleRootChooser(ChooseSampleRoot);
    ZeSetUncheckedProductQuestion(ConfirmUncheckedProduct);
}

ZeString ProductsFilterName()
{
    return ProductActionText("Product files");
}
} // namespace

// Runs in a fixed order: sample root, choices, target path, collecting, the user's check of the
// found files, writing. A cancel in the first dialog or the file selector returns silently; a
// cancel in the results window is thrown and reported, since work is already under way by then.
void ZeAudioPlugin::CreateProduct()
{
    InstallProductWindows();
    // The parent for the dialogs and message boxes: the editor's window if there is one, otherwise
    // its container.
    ZeControl* window = GetEditorWindow() ? GetEditorWindow() : GetEditorContainer();
    try
    {
        // A plug-in with at least one input bus skips the sample root step.
        if (GetInputBusCount() == 0)
            EnsureSampleRoot(window);
        const ZeString devicesFolder = GetDeviceFolder();
        // Read after EnsureSampleRoot, so that a folder chosen a moment ago is the one used.
        const ZeString sampleRoot = ZeGetGlobalSettings().sampleRoot;
        ZeCreateProductDialog dialog(window, devicesFolder, sampleRoot);
        if (dialog.RunModal() != kProductModalOk)
            return;
        // The choices are read once the dialog is confirmed; both the preset step and the
        // collecting below depend on them.
        dialog.ReadChoices();
        // The selector gets the list's address, so the list is declared first and outlives it.
        ZeFileTypeFilterList filters;
        filters.Add(ProductsFilterName(), ProductActionText("zeproduct"));
        ZeFileSelectorWindow selector(window, ProductActionText("Create product"), true,
                                      ProductActionText("Create product file"), &filters, ZeString(), 0);
        if (selector.RunDialog() != kProductModalOk)
            return;
        const ZeString path = selector.GetFullPath();

        // Lives on the stack of the try block: when a later step throws, this dialog is destroyed
        // before the catch block shows its error box.
        ZeProcessingDialog processing(window, ProductPlain(ProductActionText("Searching for files...")), 0.0, 1.0, 0.0,
                                      false, 1, ZeString());
        processing.Show();
        ZeProductContents contents;
        // Stays null when presets were not chosen, and CollectProductContents receives that null.
        ZeXMLElement* presets = nullptr;
        if (dialog.choices.presets.enabled)
        {
            ZePresetManager& manager = GetPluginPresetManager();
            // The tree's address is taken after the reload, so that the collecting works on what
            // was just read.
            manager.ReloadXML();
            presets = &manager.GetTree();
        }
        CollectProductContents(m_pluginIdentifier, presets, devicesFolder, sampleRoot, dialog.choices, contents);

        ZeCreateProductResultsWindow results(window);
        ZeListBox* deviceList = nullptr;
        ZeListBox* sampleList = nullptr;
        // The preset list is for viewing: its control is not kept and the presets are written as
        // collected. The device and sample lists are kept because their check marks are read
        // below.
        results.AddFileList(&results, ProductActionText("Presets"), false, contents.presets);
        deviceList = results.AddFileList(&results, ProductActionText("Devices"), true, contents.devices);
        sampleList = results.AddFileList(&results, ProductActionText("Samples"), true, contents.samples);
        if (results.RunModal() != kProductModalOk)
            throw ZeException("", ProductActionText("Operation has been cancelled."));
        // Drops the files the user unticked before anything is written. The lists belong to the
        // results window, which must still exist here.
        ZeCreateProductResultsWindow::KeepCheckedFiles(contents.devices, deviceList);
        ZeCreateProductResultsWindow::KeepCheckedFiles(contents.samples, sampleList);

        processing.SetText(ProductPlain(ProductActionText("Compiling the product...")), 0, true);
        WriteProductFile(path, contents);
        // Closed before the success message, so the progress window does not stand beside it.
        processing.CloseWindow();
        ShowInformationBox(window, ProductPlain(ProductActionText("Product has been successfully created.")),
                           ZeString());
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(window, ProductPlain(e.GetMessage()), ZeString());
    }
}

// Asks for the product file and hands it to InstallProductFile with the plug-in's preset manager.
// A cancelled selector returns silently.
void ZeAudioPlugin::InstallProduct()
{
    InstallProductWindows();
    ZeControl* window = GetEditorWindow() ? GetEditorWindow() : GetEditorContainer();
    try
    {
        if (GetInputBusCount() == 0)
            EnsureSampleRoot(window);
        ZeFileTypeFilterList filters;
        filters.Add(ProductsFilterName(), ProductActionText("zeproduct"));
        // The third argument is false here and true in CreateProduct, where the selector names a
        // file to write.
        ZeFileSelectorWindow selector(window, ProductActionText("Install product"), false,
                                      ProductActionText("Install product"), &filters, ZeString(), 0);
        if (selector.RunDialog() != kProductModalOk)
            return;
        ZeInstallProgress progress;
        // The success message depends on this call returning normally; a ZeException skips it and
        // shows its own text in the error box.
        InstallProductFile(window, &GetPluginPresetManager(), selector.GetFullPath(), progress, ZeString());
        ShowInformationBox(window, ProductPlain(ProductActionText("Product has been successfully installed.")),
                           ZeString());
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(window, ProductPlain(e.GetMessage()), ZeString());
    }
}
