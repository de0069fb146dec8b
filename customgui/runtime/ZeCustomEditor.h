// ZeCustomEditor: the run-time root control of one custom GUI, its layout records, the fitting and
// placing of the background and controls, and the GUI definition loader.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "graphics/ZeDeferredImage.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZeAudioPlugin;
class ZeCustomPlugin;
class ZeXMLElement;
class ZeException;
class ZeCustomGUIActionButton;
class ZeMultiParameter;
class ZeTemplateOrder;
class ZeValueBinding_Char;
struct ZeParameterEventArgs;

/// Where one created control goes: its design rectangle (inclusive, pixels of the base background
/// image) and the scale pair inside the control that follows the display scale (null: none).
struct ZeCustomGUILayoutRecord
{
    ZeControl* control = nullptr;
    double* scale = nullptr;
    ZeRect design;
    /// "hideonbypass": the control is hidden while the plug-in is bypassed.
    bool hideOnBypass = false;
    /// The multiparameter the control was made for (null: a display, lock or action control).
    ZeMultiParameter* multiParameter = nullptr;
};

/// What one fitting and placing pass gives, for an editor of the given state (pure arithmetic).
struct ZeCustomGUIPlacement
{
    /// The scale factor of the GUI size (fitting) and of the controls (placing).
    double scale = 1.0;
    double displayScale = 1.0;
    /// The content rectangle the background is drawn into (inclusive, control coordinates).
    ZeRect content;
    /// The size to fix the editor to; (0, 0) when the editor stretches over the offered space or
    /// keeps the size it has.
    ZeSize fixedSize;
    bool stretch = false;
    /// The smallest size an embedded editor may be given ((0, 0) for the others): an eighth of the
    /// base image, or only an eighth of its width under an outer frame.
    ZeSize minimum;
};

/// The root control of one custom GUI: the GUI of a device tab (embedded) or the whole window of
/// a custom plug-in. The loader fills it from a GUI definition; every geometry refresh fits the
/// background to the control and places every control with one scale factor (rounding half to
/// even). Owns its children (as every control); borrows the plug-in. GUI thread. The loader throws
/// ZeException (code 0) with the messages listed at LoadGUIDefinition.
class ZeCustomEditor : public ZeControl
{
public:
    ZeCustomEditor(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin, bool embedded);
    ~ZeCustomEditor() override;

    /// Builds the GUI of the element (null: the custom plug-in's root). On success the GUI built
    /// before is replaced; when the definition fails to load, the GUI built before stays as it was
    /// and the error is thrown: "Main image is not available.", or "Error loading control {0} of
    /// type {1}.\n\nError: {2}" around the message of the control that failed. A nested call
    /// while a load runs returns at once.
    void LoadGUIDefinition(ZeXMLElement* element);

    /// The fitting and placing arithmetic for an editor of size (width, height) offered
    /// (available) by its frame.
    ZeCustomGUIPlacement ComputePlacement(ZeSize current, ZeSize available) const;
    /// Places every recorded control for the placement (positions, sizes, scale pairs).
    void PlaceControls(const ZeCustomGUIPlacement& placement);

    void UpdateClipRect() override;
    bool PaintStandardLook(ZeDrawer& drawer) override;
    /// The proposed size with the base image's aspect ratio (integer arithmetic, truncating); the
    /// proposed size itself without a background. A user resize of the window goes through it.
    ZeSize ConstrainSize(ZeSize proposed) const override;
    int32_t GetResizingBorderSize() const override;
    /// The base release, then an embedded GUI starts its fitting over: the scale of a first load
    /// and no fixed size, so that the next layout offers it the whole space again.
    void ReleaseStyleResources() noexcept override;

    /// The size of the base (largest) background image; (0, 0) without one.
    ZeSize GetDesignSize() const;
    /// The scale a GUI's fitting starts from before it has a size of its own: half the display
    /// scale of the control's window (0.5 on a standard-density display).
    double GetFirstLayoutScale() const noexcept;
    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }
    bool IsEmbedded() const noexcept { return m_embedded; }
    const ZeArray<ZeCustomGUILayoutRecord>& GetLayoutRecords() const noexcept { return m_records; }

    ZeImageVariants background;
    int32_t bottomStretch = 0;
    int32_t height = 0;
    ZeColor bottomColor;
    bool allowEnlarging = true;
    bool allowCentering = true;
    /// A frame whose client rectangle is the space offered to an embedded GUI; may be null.
    ZeControl* outerFrame = nullptr;
    double scaleX = 0.0;
    double scaleY = 0.0;
    double displayScaleX = 1.0;
    double displayScaleY = 1.0;
    ZeRect contentRect;

    /// The next GUI variant: its index stored as "GUI" of the global configuration, the GUI
    /// emptied and built again from the same definition (errors shown in the error box).
    void NextGUI();
    /// The next-GUI event, posted by the "gui" action (the window switches to the next variant).
    ZeControlEvent NextGUIEvent;
    /// Opens the plug-in settings menu at the pointer (the "menu" action and a right click of the
    /// custom plug-in window); the window installs it, nothing without one.
    std::function<void()> showSettingsMenu;
    void ShowSettingsMenu()
    {
        if (showSettingsMenu)
            showSettingsMenu();
    }

private:
    /// The creator of the value that a control holds for itself when its state is its own press,
    /// not its multiparameter's value (the note button, the switch of a trigger): an on/off flag kept
    /// in the binding, off at first. The caller owns the binding.
    using OwnValueCreator = std::unique_ptr<ZeValueBinding_Char> (*)();
    static const OwnValueCreator kOwnValueCreator;

    struct LoadState;
    /// The factories of the multiparameter controls by kind, and what they share (the .cpp).
    struct ControlKit;
    /// What one branch of the loader made: the control (null: none), its scale pair and size.
    struct BuiltControl
    {
        ZeControl* control = nullptr;
        double* scale = nullptr;
        ZeSize natural;
    };
    /// "enableparams" of an order: one multiparameter number per item (0: none), each one the
    /// plug-in has, whose value becomes the item's switch; throws "Order has incorrect number of
    /// enableparams." and "Control attached to multiparameter {0} (mp count is {1})." (then no
    /// switch is added).
    void AttachOrderEnableParameters(ZeXMLElement& element, ZeTemplateOrder& order);
    /// The common tail: "sortindex" (with switches), "size", and the layout record.
    void FinishControl(ZeXMLElement& element, const BuiltControl& built, ZePoint pos, bool switches);
    // The branches of the display, note, lock and action controls (ZeCustomEditor_Controls.cpp).
    void LoadAnalyzer(ZeXMLElement& element, ZeCustomPlugin& custom, BuiltControl& built);
    void LoadTuner(ZeXMLElement& element, ZeCustomPlugin& custom, BuiltControl& built);
    void LoadNoteButton(ZeXMLElement& element, ZeCustomPlugin& custom, BuiltControl& built, const ZeString& target);
    /// False when the lock is skipped (no parameter lock, or a multiparameter that may not lock).
    bool LoadLockButton(ZeXMLElement& element, ZeCustomPlugin& custom, BuiltControl& built, const ZeString& target);
    /// False in an embedded editor: actions belong to the custom plug-in window.
    bool LoadActionControl(ZeXMLElement& element, ZeCustomPlugin& custom, BuiltControl& built, const ZeString& target);
    /// Runs the action of an action button (its click, or its change for the switches).
    void RunAction(ZeCustomGUIActionButton& button);
    /// "copyab": a plain click copies the current A/B slot to the other; with Ctrl the custom
    /// plug-in's settings are saved to a ".settings" file, with Alt loaded from one (a file
    /// selection window asks for it). Throws the file and lock errors.
    void OnCopyABClick();
    /// Deletes the records' controls that are still children of the editor.
    void DeleteRecordedControls(const ZeArray<ZeCustomGUILayoutRecord>& records);
    /// Unlocks the multiparameters that the lock buttons locked and detaches them from the locks.
    void ReleaseLocks();
    /// Brings every multiparameter's control up to its multiparameter's state, as the Easy screen's
    /// controls are: enabled while the multiparameter is enabled (an "Advanced" one only while the
    /// plug-in shows advanced controls) and its group enabler (ZeMultiParameter::m_groupEnabler),
    /// when it has one, is at 0.5 or more; shown while the multiparameter is visible (by the same
    /// advanced rule) and, for a control recorded with "hideonbypass", the plug-in is not bypassed.
    /// Repaints when a control changed.
    void ApplyMultiParameterStates();
    /// A multiparameter's "Enabled" or "Visible", the plug-in's bypass or a "Title enable button"
    /// changed: the controls follow.
    void OnMultiParameterStateChanged(ZeParameterEventArgs& args);
    /// A "modulationbutton": the button that the multiparameter's first modulation source makes for
    /// this editor (null, nothing made: no source, or a source without a button of its own).
    ZeControl* CreateModulationButton(ZeXMLElement& element, ZeCustomPlugin& custom, ZeMultiParameter& mp,
                                      double*& scale);
    /// An action's failure shown in the error box over the editor.
    void ShowLoaderError(const ZeException& error);
    void LoadControls(ZeXMLElement& gui, ZeCustomPlugin& custom, LoadState& state);
    void LoadOneControl(ZeXMLElement& element, ZeCustomPlugin& custom, LoadState& state);

    ZeAudioPlugin* m_plugin = nullptr;
    bool m_embedded = false;
    /// The element of the last load (null: the custom plug-in's root), which NextGUI builds again.
    ZeXMLElement* m_definition = nullptr;
    /// Set while the fitting fixes the editor's size.
    bool m_fitting = false;
    /// Set once the editor follows the plug-in's bypass event.
    bool m_followsBypass = false;
    ZeArray<ZeCustomGUILayoutRecord> m_records;
};
