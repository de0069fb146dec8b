// ZeDocumentationGenerator: the user manual of a window as an HTML page with cut-out pictures, the
// PDF made from it, window screenshots and the control-structure file.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/containers/ZeHashMap.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeBitmap;
class ZeCaptionButton;
class ZeControl;
class ZeProcessingDialog;
class ZeStream;
class ZeXMLElement;

/// The state of one documentation run, made by the page writer and handed by pointer to every
/// operation of the generator and to the controls' documentation hooks. It owns nothing it points
/// to. GUI thread.
struct ZeDocumentationContext
{
    /// Names of the windows already documented, sorted ignoring case; a name is written once.
    ZeArray<ZeString> writtenSections;
    /// The page file; every section goes to it as UTF-8.
    ZeStream* output = nullptr;
    /// The screenshot of the window being documented; null or 0 x 0 outside a window.
    ZeBitmap* screenshot = nullptr;
    /// The folder that receives the PNG files (the page folder's "images").
    ZeString imagesFolder;
    /// Kind of control to the HTML of its "Used controls" entry, keys compared ignoring case (the
    /// first control of a kind wins; 32 buckets when first filled). The section lists the entries
    /// in the map's own order, bucket by bucket, not in the order the kinds were met.
    ZeHashMap<ZeString, ZeString> controlTypes;
    int32_t depth = 0;
    int32_t windowDepth = 0;
    int32_t level = 1;
    bool inContainer = false;
};

/// The documentation generator: static operations over open, painted windows. Pictures are cut out
/// of a capture of the window (`ZeWindowSystem::CaptureWindow`), so a window must be shown while it
/// is documented. File and PNG failures throw ZeException and end a run; `Run`,
/// `SaveWindowScreenshot` and `SaveControlStructure` show their own errors. GUI thread.
class ZeDocumentationGenerator
{
public:
    /// Writes the section of the control and of everything below it to the context's output. The
    /// flag asks for a screenshot-only section when the control has nothing of its own to tell.
    static void DocumentControl(ZeControl* control, ZeDocumentationContext& context, const ZeString& sectionName,
                                uint8_t flag);
    /// Cuts the control's rectangle out of the context's screenshot, saves it in the images folder
    /// and answers the text that follows "<img" (empty without a screenshot).
    static ZeString SaveControlImage(ZeControl* control, ZeDocumentationContext& context, const ZeString& prefix);
    /// The same for one caption button of the control.
    static ZeString SaveCaptionButtonImage(ZeControl* control, ZeCaptionButton* button, ZeDocumentationContext& context,
                                           const ZeString& prefix);
    /// True when any descendant has a help text of its own.
    static bool HasHelpInSubtree(const ZeControl* control);

    /// Documents an open window or control: name "#" always, empty for its id, else its own name
    /// (a name already written returns at once); level mode 0 inline, negative inline at depth 0,
    /// positive nested. Throws "Window has been unexpectedly closed." when it cannot be captured.
    static void DocumentWindow(ZeControl* window, ZeDocumentationContext& context, const ZeString& sectionName,
                               int32_t levelMode, uint8_t flag);
    /// Shows a pop-up made for the purpose (not modal, its position not saved), documents it with
    /// flag 0 and closes it again. The caller deletes it.
    static void DocumentPopup(ZeControl* popup, ZeDocumentationContext& context, const ZeString& sectionName,
                              int32_t levelMode);

    /// The documentation folder: with "TestFeatures" the setting "DocumentationFolder" (the
    /// per-user data folder's "Documentations/HTML" when empty), else the machine-wide data
    /// folder's "Documentations/HTML".
    static ZeString GetOutputFolder();
    /// The name of a control's page: its id, or for a control that is not a window its caption when
    /// it has one, without "KorvantaProduction " and trimmed.
    static ZeString GetWindowName(const ZeControl* control);
    /// Writes the page folder, "index.htm" and its pictures for the control; answers the page's path.
    static ZeString WriteIndexPage(ZeControl* control);
    /// The whole run in a processing dialog: the page, then the PDF through "wkhtmltopdf" (started
    /// with an argument vector "--zoom", "2", "--enable-local-file-access", page, PDF, and waited
    /// for), which is then opened through the desktop's opener.
    /// Shows its own errors.
    static void Run(ZeControl* control);
    /// The run's conversion of a written page: the PDF named after the control's id (with "_intro"
    /// when "Doc" is 2) in the folder that holds the documentation folder, made by "wkhtmltopdf"
    /// from the page's own folder; a dialog (may be null) shows "Converting output to " and the
    /// PDF's path. Answers the PDF's path; throws "Could not execute file ..." without the converter.
    static ZeString ConvertPageToPDF(ZeControl* control, const ZeString& page, ZeProcessingDialog* dialog);

    /// Captures the control's window into the bitmap with the wait cursor shown.
    static void CaptureWindow(ZeControl* control, ZeBitmap& bitmap);
    /// Saves the control's window as the next free file "SCREENSHOTS/<module>/<module>NN.png" of the
    /// per-user data folder (number 99 again once all are taken). Shows its own errors; answers the
    /// file written, empty after an error.
    static ZeString SaveWindowScreenshot(ZeControl* control);
    /// Writes the control's attributes, layouts and children into an empty element, recursively.
    static void StoreControlStructure(ZeControl* control, ZeXMLElement& element);
    /// Writes "ControlStructure_<id>.xml" into the per-user temporary folder. Shows its own errors.
    static void SaveControlStructure(ZeControl* control);

    /// The ids of a control's window down to the control, each cut to maxPart characters, joined
    /// by "_", empty ids left out.
    static ZeString GetPathName(const ZeControl* control, int32_t maxPart);

    // Marks kept in the controls' property slots.
    static void SetHelpRoot(ZeControl& control, bool on);
    static bool IsHelpRoot(const ZeControl& control);
    static void SetPluginEditorWindow(ZeControl& control, bool on);
    static bool IsPluginEditorWindow(const ZeControl& control);
    /// A child without its own section is documented only through its documentation hook.
    static void SetOwnSection(ZeControl& control, bool on);
    static bool HasOwnSection(const ZeControl& control);

    /// Installs the generator where the libraries below reach it: the help window's browser page,
    /// the caption panel's Help and Collapse buttons with modifier keys, the pages of tab sets,
    /// the envelope menu, the pop-ups of caption buttons and the named pop-ups of the plug-in
    /// editor's documentation steps. Process-wide; call once at start.
    static void Register();

    /// Writes, for each key in order, the framework text stored under it as one line.
    static void AppendTexts(const ZeArray<ZeString>& keys, ZeStream& stream);

    /// Framework text keys written before the main window, after it and at the end (start empty).
    static ZeArray<ZeString> TextKeysBeforeMain;
    static ZeArray<ZeString> TextKeysAfterMain;
    static ZeArray<ZeString> TextKeysAtEnd;
};
