// ZeStepSequencerWindow: the window that edits a step sequence (count, values and, for a signal
// generator, step shapes), and the step graph it shows.
#pragma once

#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeTransformGraph.h"
#include "graphs/ZeValueGraph.h"
#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"

#include <cstdint>
#include <vector>

class ZeGraphEditor;
class ZeKnob;
class ZeSignalGenerator;
class ZeStepSequencerWindow;

/// The steps of a sequence as bars from the base value, one per unit of x from 1 to count + 1.
/// Dragging with the left button sets the value of the step under the pointer (quantized when the
/// window quantizes) and fires the window's sequence-edited event. Also the window's preset object.
class ZeStepSequenceGraph : public ZeTransformGraph
{
public:
    explicit ZeStepSequenceGraph(ZeStepSequencerWindow& window) noexcept
        : m_window(window)
    {
    }
    ~ZeStepSequenceGraph() override;
    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;

    /// Answers 0 while no pointer edits; while one does, 13 (no cursor) with Ctrl held, else 6.
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;

    /// Sets the step under the pixel (editor coordinates) to the value there; false outside.
    bool EditAt(ZeGraphEditor& editor, ZePoint pixel);
    /// The step under a pixel (editor coordinates), or -1.
    int32_t StepAt(ZeGraphEditor& editor, ZePoint pixel);
    /// Sets step i (the generator's step type to the chosen one first, when both exist).
    void SetStepValue(int32_t step, double value);
    /// Puts step i back to the default value (the window's base value) and reports it.
    void ResetStep(ZeGraphEditor& editor, int32_t step);
    /// The step's menu ("Default value", "Help" when the window has help) at the pointer.
    void ShowStepMenu(ZeGraphEditor& editor, int32_t step);

    /// The drag state of one pointer (0 the mouse, others touch).
    struct PointerState
    {
        bool leftDrag = false;
        bool rightPress = false;
        int32_t lockedStep = -1;
    };
    static constexpr int32_t kPointerCount = 16;

    /// The samples the generator's edited shape is drawn from.
    static constexpr int32_t kWaveLength = 8192;

    PointerState pointers[kPointerCount];
    std::vector<float> wave;
    ZePoint lastPosition;
    /// The step menu shown last (owned), or null.
    ZeControl* stepMenu = nullptr;

private:
    /// With a generator: its edited shape as a filled curve around the middle of the view.
    void PaintWave(ZeGraphEditor& editor, ZeDrawer& drawer);
    void Report(ZeGraphEditor& editor, int32_t step);
    bool MoveTo(ZeGraphEditor& editor, PointerState& state, const ZeControlMessage& message, ZePoint pixel,
                int32_t pointerId);

    ZeStepSequencerWindow& m_window;
};

/// Edits the caller's step count (2 to 32) and 32 step values (-1 to 1) in place; with a signal
/// generator also its 32 step types, its base-on-lowest flag and its quantization. Cancel puts back
/// what was there when the window was built. The count, the values, the generator and the editor
/// belong to the caller and must outlive the window. GUI thread.
class ZeStepSequencerWindow : public ZeControl
{
public:
    static constexpr int32_t kMaxSteps = 32;

    ZeStepSequencerWindow(ZeControl* parent, const ZeString& id, const ZeString& caption, int32_t* count,
                          double* values, ZeSignalGenerator* generator, ZeControl* generatorEditor);
    /// The window "SignalGenerator_StepSequencer" on the generator's own sequence, with its help.
    static ZeStepSequencerWindow* ZeStepSequencerWindow_Generator(ZeControl* editor, ZeSignalGenerator* generator);
    ~ZeStepSequencerWindow() override;

    void UpdateAxes();
    void Apply();
    void OnCountChanged();
    void OnQuantizationChanged();
    void OnRandomValues();
    void OnRandomShapes();
    void OnCancel();
    /// The step's value, quantized to the levels when quantization is 2 or more.
    double Quantize(double value) const noexcept;
    int32_t GetQuantization() const noexcept { return *quantization; }

    /// Installs the envelope graph menu's runner of this window. Idempotent.
    static void Register();

    int32_t* count = nullptr;
    double* values = nullptr;
    ZeSignalGenerator* generator = nullptr;
    ZeControl* generatorEditor = nullptr;
    int32_t savedCount = 0;
    double savedValues[kMaxSteps] = {};
    int32_t savedTypes[kMaxSteps] = {};
    int32_t selectedType = -1;
    double minimum = -1;
    double maximum = 1;
    double baseValue = 0;
    int32_t ownQuantization = 1;
    int32_t* quantization = &ownQuantization;
    ZeGraphEditor* editor = nullptr;
    ZeStepSequenceGraph graph{*this};
    ZeGraphAxis stepAxis;
    ZeGraphAxis percentAxis;
    ZeGraphAxis levelAxis;
    ZePresetManager presets;
    ZeKnob* countKnob = nullptr;
    ZeKnob* quantizationKnob = nullptr;
    /// Fired at once after each edit of a step in the graph.
    ZeControlEvent SequenceEditedEvent;
};
