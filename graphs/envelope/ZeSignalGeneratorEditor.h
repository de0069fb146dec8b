// ZeSignalGeneratorEditor: the control that edits a signal generator, with its waveform viewer.
#pragma once

#include "bindings/ZeValueBinding.h"
#include "core/containers/ZeArray.h"
#include "graphics/ZeAlphaMask.h"
#include "graphs/ZeBarGraph.h"
#include "graphs/ZeGraphAxis.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class ZeSignalGeneratorSetting : int32_t;
struct ZeSignalGeneratorEventArgs;
struct ZeDocumentationContext;
class ZeBitmap;
class ZeButton;
class ZeCheckBox;
class ZeGraphEditor;
class ZeHarmonicsGeneratorWindow;
class ZeKnob;
class ZePanel;
class ZeSignalGenerator;
class ZeSignalGeneratorSettingsWindow;
class ZeSignalShapeEditorWindow;
class ZeSideLayout;
class ZeStepSequencerWindow;

/// The large waveform view of the signal generator editor: one period rendered from the edited
/// settings each paint, filled towards the centre line, with the highlight marker and the custom
/// sample depth. Dragging horizontally, the wheel and a double click change the borrowed dragged
/// value within -1..1 and fire the change event; a right click fires RightClickEvent. The generator
/// and the value belong to the caller and must outlive the viewer. GUI thread.
class ZeSignalGeneratorViewer : public ZeControl
{
public:
    ZeSignalGeneratorViewer(ZeControl* parent, const ZeString& id, ZeSignalGenerator* generator);
    ~ZeSignalGeneratorViewer() override;

    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContents(ZeDrawer& drawer) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;

    /// The marker's column for a highlight position in the inner span x1..x2 (both inclusive).
    static int32_t HighlightColumn(double position, int32_t x1, int32_t x2) noexcept;

    static constexpr int32_t kLength = 8192;

    float* previewTable = nullptr;
    ZeSignalGenerator* generator = nullptr;
    ZePoint dragStart;
    bool dragging = false;
    ZeArray<ZePointD> points;
    double* draggedValue = nullptr;
    int32_t renderMode = 0;
    double renderParameter = 0.0;
    float previewBuffer[kLength + 3] = {};
    /// The curve's values of the last paint in a render mode other than 0 (one per column).
    std::vector<float> renderedValues;
};

/// Makes an editor's knob of a setting (Shape, Custom, Step or Smooth) follow the parameter of that
/// setting of the generator's owner (ZeSignalGenerator::ownerParameter, passed as owner): what the
/// maker of an editor over a plug-in's generator gives it (the plug-in editor's
/// ZeParameterControls::ConnectEditorControl).
using ZeSignalGeneratorKnobConnector = void (*)(void* owner, ZeSignalGeneratorSetting setting, ZeControl* knob);

/// Edits one ZeSignalGenerator: the normal page (shape knob with the quick-shape buttons Sine,
/// Triangle, Rectangle and Saw, custom, step and smooth rows, the advanced row and the viewer) and
/// the harmonics page (harmonic count, the harmonics generator and the magnitude and phase bar
/// graphs) share one area; "Normal" and "Harmonics" switch the generator's mode and "Convert" (only
/// on the normal page) computes the harmonics of the shape. Opens the settings, custom shape, step
/// sequencer and harmonics generator windows and keeps the generator's presets on its caption.
///
/// Built from a layout ("signalgeneratoreditor") the editor owns a fresh generator; built by another
/// editor it edits the caller's generator, which must outlive it; with a knob connector the setting
/// knobs of a generator with an owner parameter follow that owner's parameters. Every edit writes the generator,
/// rebuilds its table (or only marks it changed when a plug-in parameter owns it and it is
/// assignable), repaints and fires the change event. GUI thread.
class ZeSignalGeneratorEditor : public ZeControl
{
public:
    /// The layout form: the editor owns a fresh generator.
    explicit ZeSignalGeneratorEditor(ZeControl* parent, const ZeString& id = ZeString());
    ZeSignalGeneratorEditor(ZeControl* parent, const ZeString& id, ZeSignalGenerator* generator, bool compact,
                            ZeSignalGeneratorKnobConnector connectOwnerControl = nullptr);
    ~ZeSignalGeneratorEditor() override;

    /// Adds "Assignable advanced shape parameters" under all other contents; its change event is left
    /// to the caller (the box writes the generator's flag itself).
    ZeCheckBox* AddAssignableCheckBox();
    /// Passes the render options to the viewer and repaints it when either changed.
    void SetViewerRenderOptions(int32_t mode, double parameter);
    /// Shows the page of the generator's mode and enables "Convert" only in the normal mode.
    void UpdateModeButtons();
    /// The 0..N labels of the harmonic axis for the generator's harmonic count N. Throws "Could not
    /// acquire lock." when the axis lock cannot be taken.
    void RebuildHarmonicAxis();
    void RunPresetRandomizer();

    void UpdateClipRect() override;
    void Actualise() override;
    /// DocumentPopups.
    void DocumentationHook(void* argument) override;
    /// Unless "Doc" is 2: converts the generator into harmonics (only from the normal mode), shows
    /// and documents the harmonics page (anchor "#", nested at level 1, flag 0), then goes back to
    /// the normal mode without converting back.
    void DocumentPopups(ZeDocumentationContext* context);
    void GetHelp(ZeXMLElement& element) const override;
    void ResetState() override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    // Handlers (public for the tests and the owners that drive the editor).
    /// Writes the value into the generator (rebuild or SetChanged), repaints, fires the change event.
    void StandardRefresh();
    void GraphRefresh();
    void OnModeButton(int32_t mode);
    void OnConvert();
    void OnQuickShape(int32_t shape);
    void OnHarmonicCountChanged();
    void OnRandomHarmonics(bool slightly);
    /// The shape menu at the pointer; with Ctrl the phase goes back to 0 instead.
    void OnShapeMenu();
    /// A shape menu choice: 0..15 sets the shape position; values outside 0..99 are ignored.
    void OnShapeChosen(int64_t value);
    void ToggleSettingsWindow();
    void ToggleCustomShapeWindow();
    void ToggleStepSequencerWindow();
    void ToggleHarmonicsWindow();
    /// The icon of shape i for the shape menu, made on first use (owned by the editor).
    ZeBitmap* GetShapeMenuIcon(int32_t index);

    static constexpr int32_t kShapeCount = 16;

    ZePanel* modePanels[2] = {};
    ZeButton* modeButtons[2] = {};
    std::unique_ptr<ZeBitmap> shapeMenuIcons[kShapeCount];
    ZeButton* convertButton = nullptr;
    ZeButton* advancedButton = nullptr;
    ZeSignalGeneratorViewer* viewer = nullptr;
    ZeAlphaMask sineIcon, rectangleIcon, triangleIcon, sawIcon;
    ZeSignalGenerator* generator = nullptr;
    std::unique_ptr<ZeSignalGenerator> ownedGenerator;
    /// Connects the setting knobs to the owner's parameters (null: the knobs follow the generator
    /// alone).
    ZeSignalGeneratorKnobConnector connectOwnerControl = nullptr;
    ZeKnob* shapeKnob = nullptr;
    ZeKnob* customKnob = nullptr;
    ZeKnob* stepKnob = nullptr;
    ZeKnob* smoothKnob = nullptr;
    ZeBarGraph magnitudesSource;
    ZeBarGraph phasesSource;
    ZeGraphEditor* magnitudesGraph = nullptr;
    ZeGraphEditor* phasesGraph = nullptr;
    ZeGraphAxis harmonicAxis;
    std::unique_ptr<ZeSignalGeneratorSettingsWindow> settingsWindow;
    std::unique_ptr<ZeSignalShapeEditorWindow> customShapeWindow;
    std::unique_ptr<ZeStepSequencerWindow> stepSequencerWindow;
    std::unique_ptr<ZeHarmonicsGeneratorWindow> harmonicsWindow;
    /// The shape menu shown last (held by the menu owner slot), or null.
    ZeControl* shapeMenu = nullptr;

    /// Installs the layout word "signalgeneratoreditor". Idempotent.
    static void Register();

private:
    void Build(ZeControl* parent, bool compact);
    void BuildNormalPage(bool compact);
    void BuildHarmonicsPage();
    /// A knob whose changes run the setting's event and the standard refresh; connected to the owner's
    /// parameter of the setting when the generator has one.
    ZeKnob* AddKnob(ZeControl* panel, const char* id, const char* caption, ZeValueBinding* binding, const char* help,
                    ZeSignalGeneratorSetting setting);
    /// The "Presets" and "Randomize" buttons of the generator's preset manager.
    void AddPresetButtons(ZeControl* parent, ZeSideLayout* layout);
    /// The secondary windows, as the documentation builds them.
    enum class PopupKind : uint8_t
    {
        Settings,
        HarmonicsGenerator,
        CustomShape,
        StepSequencer,
    };
    /// Unless "Doc" is 2, the documentation run documents the window the button opens.
    void AddPopupDocumentation(ZeButton* button, PopupKind kind);
    void DocumentPopup(PopupKind kind, ZeDocumentationContext* context);
    void SetupGraph(ZeGraphEditor* graph, ZeBarGraph& source, const char* caption,
                    ZeEvent<ZeSignalGeneratorEventArgs>& changed);
    /// Marks the generator changed (its owner applies it) or applies and renders it; then repaints
    /// and fires the change event.
    void Refresh(bool markOnly);
    /// Whether edits only mark the generator changed (an owning plug-in parameter applies them).
    bool OwnerApplies() const noexcept;
    template <class Window> bool HideIfShown(std::unique_ptr<Window>& window);
    /// Whether a window is kept for the next opening or built anew each time.
    enum class WindowReuse
    {
        Keep,
        Recreate,
    };
    template <class Window, class Make>
    void ToggleWindow(std::unique_ptr<Window>& window, WindowReuse reuse, Make make);
};
