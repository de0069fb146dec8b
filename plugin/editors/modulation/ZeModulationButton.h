// The "Modulation" buttons beside a modulatable parameter's control: the small button and the large
// one drawn over a value display.
#pragma once

#include "controls/ZeButton.h"
#include "controls/values/ZeValueControl.h"
#include "templates/ZeTemplateButton.h"

#include <cstdint>
#include <memory>

class ZeModulationEditor;
class ZeParameterModulation;
class ZeValueBinding;
class ZeValueParameter;

/// The colour index of the modulation icon: 3 (the style's green) while the modulation is active
/// (enabled, with a slot in use or active drift), 1 otherwise and without a modulation.
int32_t ZeModulationStateIndex(const ZeParameterModulation* modulation) noexcept;

/// The depth bar docked inside a "Modulation" button ("Depth", at least 12 wide and, unless the
/// parameter asks for the compact form, 20 high): for the primary voice it shows the
/// parameter's position (the bottom of the range), the reach of the modulation's rows scaled by
/// Depth (a faint band, both ways for up-and-down rows and bipolar sources) and the current
/// modulated value (a bright band in the middle half). Dragging it vertically changes Depth, as a
/// knob does. With "circular" on, a band that leaves the bar continues from the other end. The
/// modulation is not owned; its button owns the bar and clears it with the modulation. GUI thread.
class ZeModulationDepthBar : public ZeDragValueControl
{
public:
    ZeModulationDepthBar(ZeControl* parent, ZeParameterModulation* modulation, ZeValueParameter* parameter,
                         bool compact);

    void PaintContents(ZeDrawer& drawer) override;
    /// Drops the modulation and the parameter, and its subscriptions to them.
    void ForgetModulation() noexcept;

    /// The reach of the rows' first sources above (positive) and below (negative) the value, before
    /// Depth.
    static void ComputeReach(const ZeParameterModulation& modulation, double& positive, double& negative) noexcept;

private:
    ZeParameterModulation* m_modulation;
    ZeValueParameter* m_parameter;
};

/// The small "Modulation" button beside a modulatable parameter's control: id "Modulation", the
/// standard icon 69 tinted by ZeModulationStateIndex, and the help that explains the per-voice
/// modulation. Ctrl+click and a right click switch the modulation on and off (and refresh an open
/// editor); a plain click opens the modulation's editor, or closes it when it is shown. The button
/// owns the editor it opened.
///
/// The modulation and the parameter are not owned. The button is owned by its parent and made by
/// ZeParameterControls, which connects it to its parameter; a modulation destroyed first makes the
/// button forget it (ForgetModulation, through the editor). GUI thread.
class ZeModulationButton : public ZeButton
{
public:
    /// compact: the parameter asks for the small form of the depth display.
    ZeModulationButton(ZeControl* parent, ZeParameterModulation* modulation, ZeValueParameter* parameter, bool compact);
    ~ZeModulationButton() override;

    /// The click as every button's; with Ctrl held the modulation is switched on or off, else the
    /// editor opens or closes.
    void Click() override;
    /// Tints the icon by the modulation's state, then paints it as every static does.
    void PaintContents(ZeDrawer& drawer) override;
    /// The button's standard look, then the drag highlight (under the icon).
    bool PaintStandardLook(ZeDrawer& drawer) override;

    /// Takes a drag of the type "modsource" (in any case) over the button; other drags go to the
    /// parent.
    bool DragOver(ZeControl* source, const ZeString& text, ZePoint point) override;
    /// True for the drag type of modulation sources, "modsource", compared without case: the
    /// modulation buttons accept it.
    static bool AcceptsDrag(const ZeString& type);

    /// The modulation is being destroyed: the button keeps neither it nor its parameter.
    void ForgetModulation() noexcept;
    ZeParameterModulation* GetModulation() const noexcept { return m_modulation; }
    ZeValueParameter* GetParameter() const noexcept { return m_parameter; }
    bool IsCompact() const noexcept { return m_compact; }
    /// The editor this button opened (shown or hidden), or null.
    ZeModulationEditor* GetEditor() const noexcept { return m_editor.get(); }
    /// The depth bar docked at the button's right side (owned as its child).
    ZeModulationDepthBar* GetDepthBar() const noexcept { return m_depthBar; }

    /// The help text of both modulation buttons.
    static const char* const kHelp;

private:
    /// Every frame: the button pulses while something is dragged over the editor; otherwise an
    /// active modulation repaints its depth bar.
    void OnFrameTick();

    ZeParameterModulation* m_modulation;
    ZeValueParameter* m_parameter;
    bool m_compact;
    std::unique_ptr<ZeModulationEditor> m_editor;
    ZeModulationDepthBar* m_depthBar = nullptr;
};

/// The large "Modulation" button: the same behaviour on a value display without binding. Its frame
/// is 8 pixels on every side, and the value display takes the left half of what remains
/// (displayWidth); the icon 69 is painted over the display in the modulation's state colour. The
/// depth bar sits at its right edge, and it pulses under a drag, as ZeModulationButton does.
/// Ownership and lifetime as ZeModulationButton. GUI thread.
class ZeModulationMeterButton : public ZeValueControl
{
public:
    ZeModulationMeterButton(ZeControl* parent, ZeParameterModulation* modulation, ZeValueParameter* parameter,
                            bool compact);
    ~ZeModulationMeterButton() override;

    /// Insets both rectangles by 8 and sets displayWidth to half the inset width (integer division).
    void AdjustRects(ZeRect& rect, ZeRect& innerRect) override;
    /// The value display first, then the icon over the client rectangle in the state colour.
    void PaintContents(ZeDrawer& drawer) override;
    /// As the value display; a Ctrl+left click then switches the modulation on or off.
    int32_t OnMessage(ZeControlMessage& message) override;
    /// As ZeModulationButton::DragOver.
    bool DragOver(ZeControl* source, const ZeString& text, ZePoint point) override;

    void ForgetModulation() noexcept;
    ZeParameterModulation* GetModulation() const noexcept { return m_modulation; }
    ZeValueParameter* GetParameter() const noexcept { return m_parameter; }
    bool IsCompact() const noexcept { return m_compact; }
    ZeModulationEditor* GetEditor() const noexcept { return m_editor.get(); }
    /// The depth bar at the right edge; null when the modulation has no depth.
    ZeModulationDepthBar* GetDepthBar() const noexcept { return m_depthBar; }

    /// The width of the value display part, set by the layout step.
    int32_t displayWidth = 0;

private:
    /// Each frame: the whole button during a drag (for its pulse), else the depth bar while the
    /// modulation is active.
    void OnFrameTick();

    ZeParameterModulation* m_modulation;
    ZeValueParameter* m_parameter;
    bool m_compact;
    std::unique_ptr<ZeModulationEditor> m_editor;
    ZeModulationDepthBar* m_depthBar = nullptr;
};

/// The "Modulation" button as a template value control: a ZeTemplateButton painted by the button
/// template it is given (LoadTemplate), else as a rounded rectangle in the modulation's state colour
/// (ZeModulationStateIndex). It behaves as ZeModulationButton: a click opens or closes the
/// modulation's editor, Ctrl+click or a right click switches the modulation on or off, the depth bar
/// is docked at its right side, and while something is dragged across the editor the button under
/// the pointer pulses; with each frame of a drag the attached control is repainted with it. The
/// button has no value binding of its own (a click never changes the parameter); it keeps the
/// parameter's binding for the editors.
///
/// The modulation, the parameter and the attached control are not owned; the attached control must
/// outlive the button or be its sibling under the same parent. Ownership and lifetime otherwise as
/// ZeModulationButton. GUI thread.
class ZeModulationTemplateButton : public ZeTemplateButton
{
public:
    ZeModulationTemplateButton(ZeControl* parent, ZeParameterModulation* modulation, ZeValueParameter* parameter,
                               bool compact, ZeControl* attached);
    ~ZeModulationTemplateButton() override;

    /// The template's look (or the rectangle in the state colour), then the drag highlight.
    bool PaintStandardLook(ZeDrawer& drawer) override;
    /// The click as every template button's; with Ctrl held the modulation is switched on or off,
    /// else the editor opens or closes.
    void FireClick(ZePoint point) override;
    /// A right press is kept for the right-click event (the template's default reset is not).
    int32_t OnMessage(ZeControlMessage& message) override;
    /// As ZeModulationButton::DragOver.
    bool DragOver(ZeControl* source, const ZeString& text, ZePoint point) override;

    void ForgetModulation() noexcept;
    ZeParameterModulation* GetModulation() const noexcept { return m_modulation; }
    ZeValueParameter* GetParameter() const noexcept { return m_parameter; }
    /// The target parameter's value binding (not owned), or null.
    ZeValueBinding* GetParameterBinding() const noexcept { return m_parameterBinding; }
    ZeModulationEditor* GetEditor() const noexcept { return m_editor.get(); }
    ZeModulationDepthBar* GetDepthBar() const noexcept { return m_depthBar; }
    ZeControl* GetAttachedControl() const noexcept { return m_attached; }

private:
    void OnFrameTick();

    ZeParameterModulation* m_modulation;
    ZeValueParameter* m_parameter;
    ZeValueBinding* m_parameterBinding = nullptr;
    bool m_compact;
    ZeControl* m_attached;
    std::unique_ptr<ZeModulationEditor> m_editor;
    ZeModulationDepthBar* m_depthBar = nullptr;
};

/// Fills the control's whole rectangle with the style colour 2, its alpha pulsing four times a
/// second, while a drag-and-drop is in progress and the pointer is over the control (the drag
/// highlight of the modulation buttons); nothing otherwise.
void ZePaintModulationDragHighlight(ZeControl& control, ZeDrawer& drawer);
/// The highlight's alpha at a time in milliseconds: alpha x (0.5 + 0.5 sin(2 pi frac(0.004 t))),
/// clamped to 0..255 (truncated).
uint8_t ZeModulationDragPulseAlpha(uint8_t alpha, uint64_t milliseconds) noexcept;

/// Shows the modulation's editor under the button (made into editor the first time), or hides it
/// when it is shown; a hidden editor is kept for the next show. The plain click of the modulation
/// buttons.
void ZeToggleModulationEditor(ZeControl& button, ZeParameterModulation* modulation,
                              std::unique_ptr<ZeModulationEditor>& editor);
