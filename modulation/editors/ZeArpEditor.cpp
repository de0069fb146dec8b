// ZeArpEditor and ZeArpMatrixGrid: the arpeggiator window's construction, its refresh, the matrix
// actions, the grid's painting and clicks, and the arpeggiator button of the plug-in editor.
#include "modulation/editors/ZeArpEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeValueButton.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/midi/ZeArpMatrixSet.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/ZeParameter.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{
ZeString ArpLatin(const char* text)
{
    return ZeString::FromLatin1(text);
}

// The register of open windows, shared by all arpeggiators in the process and created at the first
// call. The ZeArpEditor constructor adds an entry and the destructor removes it; the pointers own
// nothing.
std::vector<std::pair<const ZeArp*, ZeArpEditor*>>& OpenArpEditors()
{
    static std::vector<std::pair<const ZeArp*, ZeArpEditor*>> editors;
    return editors;
}

// The 25 rows of the note matrix, in the order the sequencer reads them (ZeArpMatrixSet): the
// transposed lowest note, the held notes A to E, then the generators.
const char* const kNoteRowLabels[25] = {"+12 semitones",
                                        "+11 semitones",
                                        "+10 semitones",
                                        "+9 semitones",
                                        "+8 semitones",
                                        "+7 semitones",
                                        "+6 semitones",
                                        "+5 semitones",
                                        "+4 semitones",
                                        "+3 semitones",
                                        "+2 semitones",
                                        "+1 semitone",
                                        "A",
                                        "B",
                                        "C",
                                        "D",
                                        "E",
                                        "Random",
                                        "Up",
                                        "Up by 2",
                                        "Down",
                                        "Down by 2",
                                        "Up/down",
                                        "Up/down 2",
                                        "All"};

// Makes one label for each value by replacing the three characters "{0}", so "Vel {0}%" with 75
// gives "Vel 75%". The pattern must contain "{0}": otherwise find returns npos and replace throws.
std::vector<ZeString> ArpRowLabels(const char* pattern, std::initializer_list<int32_t> values)
{
    std::vector<ZeString> labels;
    for (int32_t v : values)
    {
        std::string text = pattern;
        text.replace(text.find("{0}"), 3, std::to_string(v));
        labels.push_back(ZeString::FromUTF8(text.c_str()));
    }
    return labels;
}

struct MatrixSpec
{
    const char* id;
    const char* caption;
    // The word put into the button help, as in "generates a random octave matrix".
    const char* what;
    /// The key of the matrix's built-in help text.
    const char* helpKey;
};
/// The preset object of the matrix presets: the current bank's set, saved and loaded whole.
class ZeArpMatrixPresetObject final : public ZeStoredPresetObject
{
public:
    explicit ZeArpMatrixPresetObject(ZeArp& arp) noexcept
        : m_arp(arp)
    {
    }
    // The set is fetched at each call and not kept, so a preset goes to or comes from whichever
    // set GetMatrixSet gives at that moment.
    void Store(ZeStoreContext& context) override { m_arp.GetMatrixSet().Store(context); }

private:
    // Only referenced, so the arpeggiator has to outlive this object.
    ZeArp& m_arp;
};

// Indexed by the matrix numbers of ZeArpEditor. The order has to match the label lists in the
// constructor and the cell pointers in Refresh, or a grid would show one matrix under the caption
// of another.
const MatrixSpec kMatrixSpecs[ZeArpEditor::kMatrixCount] = {
    {"Matrix", "Matrix", "sequencer", "F_ArpMatrix"},
    {"OctaveMatrix", "Octaves", "octave", "F_ArpOctaveMatrix"},
    {"VelocityMatrix", "Velocity", "velocity", "F_ArpVelocityMatrix"},
    {"LengthMatrix", "Length", "length", "F_ArpLengthMatrix"},
    {"ProbabilityMatrix", "Probability", "probability", "F_ArpProbabilityMatrix"}};
/// An Enable box of the arpeggiator (its window's or its button's): a click switches it
/// (ZeArpEditor::ApplyEnableSwitch); every change of Enabled, from whichever box, the host or a loaded
/// state, shows in the box. The box owns the subscription.
ZeCheckBox* MakeEnableBox(ZeControl* parent, ZeArp* arp, const ZeContentPtr& caption)
{
    auto* enable =
        new ZeCheckBox(parent, ZeString("Enable"), caption, ZeCheckStateReference::Value(arp->Enabled.IsOn() ? 1 : 0));
    // The click does not write Enabled itself. ApplyEnableSwitch notifies the change, and the
    // handler below then brings this box and any other one in line.
    enable->ChangeEvent.AddHandler(enable, [arp, enable](ZeControlEventArgs&)
                                   { ZeArpEditor::ApplyEnableSwitch(*arp, enable->IsChecked()); });
    // Reads the parameter again instead of trusting the box, so the box also follows changes that
    // did not start with a click on it. The lambda holds plain pointers to both sides.
    arp->Enabled.OnChange.AddHandler(enable,
                                     [arp, enable](ZeParameterEventArgs&)
                                     {
                                         enable->SetState(ZeCheckStateReference::Value(arp->Enabled.IsOn() ? 1 : 0));
                                         enable->Invalidate();
                                     });
    return enable;
}
} // namespace

// [SECTION] the grid ----------------------------------------------------------------------------------

ZeArpMatrixGrid::ZeArpMatrixGrid(ZeControl* parent, const ZeString& id, std::vector<ZeString> labels, bool oneRow)
    : ZeControl(parent, id)
    , rowLabels(std::move(labels))
    , oneRowPerColumn(oneRow)
{
    controlType = 1;
}

// The size is fixed by the label column, the columns and the rows; the proposed size is ignored.
ZeSize ZeArpMatrixGrid::GetContentMinimalSize(ZeSize)
{
    return ZeSize{kLabelWidth + kColumns * kCellWidth + 1, GetRowCount() * kCellHeight + 1};
}

// Turns a mouse position into a cell by taking off the window position, the client origin and the
// label column. The outputs are valid only when the result is true: a point beyond the last row or
// column still writes them.
bool ZeArpMatrixGrid::CellAt(ZePoint point, int32_t& row, int32_t& column) const
{
    const int32_t x = point.x - windowPosition.x - clientRect.x1 - kLabelWidth;
    const int32_t y = point.y - windowPosition.y - clientRect.y1;
    // Must come before the divisions. Integer division rounds towards zero, so a point 3 pixels
    // left of the cells would otherwise count as column 0.
    if (x < 0 || y < 0)
        return false;
    column = x / kCellWidth;
    row = y / kCellHeight;
    return column < kColumns && row < GetRowCount();
}

// Flips one cell directly in the arpeggiator's matrix, which lies row after row in memory. It
// returns false and changes nothing while no cells are bound or when the position is outside the
// grid.
bool ZeArpMatrixGrid::ToggleCell(int32_t row, int32_t column)
{
    if (cells == nullptr || row < 0 || row >= GetRowCount() || column < 0 || column >= kColumns)
        return false;
    uint8_t& cell = cells[row * kColumns + column];
    const bool on = cell == 0;
    // Switching a cell on in a grid with one row per column first empties the column. The loop
    // also clears the clicked cell, so the new state is taken before it and written after it.
    // Switching a cell off skips the loop and may leave the column empty.
    if (on && oneRowPerColumn)
        for (int32_t r = 0; r < GetRowCount(); ++r)
            cells[r * kColumns + column] = 0;
    cell = on ? 1 : 0;
    Invalidate();
    return true;
}

// Paints in layers, cell by cell: lines, the filled cell, the play marker, then the shade over
// columns beyond the active steps. The last two are translucent, so a set cell stays visible
// beneath them.
void ZeArpMatrixGrid::PaintContents(ZeDrawer& drawer)
{
    const int32_t x0 = clientRect.x1;
    const int32_t y0 = clientRect.y1;
    const ZeColor text = drawer.GetStyleColor(1);
    const ZeColor line = ZeColor::FromRGBA(text.r, text.g, text.b, 60);
    const ZeColor on = ZeColor::FromRGBA(0, 127, 125, 255);
    const ZeColor marked = ZeColor::FromRGBA(255, 200, 0, 70);
    const ZeColor inactive = ZeColor::FromRGBA(0, 0, 0, 70);
    ZeFont* font = drawer.GetStyleFont(fontIndex);
    for (int32_t r = 0; r < GetRowCount(); ++r)
    {
        const int32_t y = y0 + r * kCellHeight;
        // Without a font only the row labels are missing; the cells are still drawn.
        if (font != nullptr)
            drawer.AlignedTextOut(*font, ZeRect{x0, y, x0 + kLabelWidth - 4, y + kCellHeight},
                                  rowLabels[static_cast<size_t>(r)],
                                  ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine | 2, text, BlendMode::AlphaBlend);
        for (int32_t c = 0; c < kColumns; ++c)
        {
            const ZeRect cell{x0 + kLabelWidth + c * kCellWidth, y, x0 + kLabelWidth + (c + 1) * kCellWidth,
                              y + kCellHeight};
            // Each cell draws just its top and left edge, because the neighbours below and to the
            // right supply the other two.
            drawer.FillRectangle(ZeRect{cell.x1, cell.y1, cell.x2, cell.y1 + 1}, line, BlendMode::AlphaBlend);
            drawer.FillRectangle(ZeRect{cell.x1, cell.y1, cell.x1 + 1, cell.y2}, line, BlendMode::AlphaBlend);
            if (cells != nullptr && cells[r * kColumns + c] != 0)
                drawer.FillRectangle(ZeRect{cell.x1 + 2, cell.y1 + 2, cell.x2 - 1, cell.y2 - 1}, on,
                                     BlendMode::AlphaBlend);
            if (c == markedColumn)
                drawer.FillRectangle(ZeRect{cell.x1 + 1, cell.y1 + 1, cell.x2, cell.y2}, marked, BlendMode::AlphaBlend);
            // With 8 active columns, 0 to 7 stay clear and those from 8 on are shaded. The shade
            // is only visual: CellAt accepts clicks there too, so steps beyond the current length
            // can be edited.
            if (c >= activeColumns)
                drawer.FillRectangle(ZeRect{cell.x1 + 1, cell.y1 + 1, cell.x2, cell.y2}, inactive,
                                     BlendMode::AlphaBlend);
        }
    }
}

// Handles left clicks alone and leaves the rest to the base class. A left click counts as handled
// even when it hits the labels or misses the cells.
int32_t ZeArpMatrixGrid::OnMessage(ZeControlMessage& message)
{
    if (message.code != ZeControlMessage::LeftDown)
        return ZeControl::OnMessage(message);
    int32_t row = 0;
    int32_t column = 0;
    if (CellAt(ZePoint{message.x, message.y}, row, column))
        ToggleCell(row, column);
    return 1;
}

// [SECTION] the window --------------------------------------------------------------------------------

ZeArpEditor* ZeArpEditor::Find(const ZeArp* arp) noexcept
{
    // The arpeggiator's address is the key. A null result means that no window is open for it,
    // which the callers below use as their test.
    for (const auto& entry : OpenArpEditors())
        if (entry.first == arp)
            return entry.second;
    return nullptr;
}

// Builds the whole window around data that stays in the arpeggiator. The controls are linked to it
// by handlers, and Refresh connects the grids to the matrices at the end, once all five exist.
ZeArpEditor::ZeArpEditor(ZeAudioPlugin* plugin, ZeArp* arp)
    : ZeControl(ze::detail::DialogRootFor(ZeAudioPluginEditor::Of(plugin)->GetEditorWindow()), ZeString("Arp_Editor"))
    , m_plugin(plugin)
    , m_arp(arp)
{
    // There may be no editor window, so owner is checked before its module and window are used.
    ZeControl* owner = ZeAudioPluginEditor::Of(plugin)->GetEditorWindow();
    if (owner != nullptr)
        module = owner->module;
    controlType = 2;
    InitializeAsWindow(owner != nullptr && owner->window != nullptr ? owner->window : owner, ArpLatin("Arpeggiator"));
    SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_Arp")));
    flags.saveSubControlState = false;

    // The arpeggiator's presets in the window's caption; a loaded or random preset shows at once.
    ZePresetManager& presets = arp->GetPresets();
    ZePresetBar::CreateControls(presets, this, 1, true);
    // Loading replaces values beneath the open window, so the grids have to be bound and painted
    // again. The manager belongs to the arpeggiator, and the destructor therefore has to remove
    // these handlers.
    presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { Refresh(); });
    presets.OnRandomized.AddHandler(this, [this](ZePresetEventArgs&) { Refresh(); });
    // The manager receives a plain pointer to the preset object, so the object has to be created
    // first and must remain while the manager uses it.
    m_matrixPresetObject = std::make_unique<ZeArpMatrixPresetObject>(*arp);
    m_matrixPresets = std::make_unique<ZePresetManager>();
    m_matrixPresets->Setup(m_matrixPresetObject.get(), ArpLatin("ZeArpMatrix"), this, ZeString());
    // The record of the current matrix preset lives in the arpeggiator, so the selection outlasts
    // this window.
    m_matrixPresets->SetCurrentPresetRecord(&arp->m_matrixPreset);
    m_matrixPresets->OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { Refresh(); });

    // The sequencer's settings: the labelled controls of the whole-number ones in a grid, then a row
    // with the note length, shuffle, tempo and hold controls among the option switches. A change of
    // Steps (the active columns) or Bank (the set the cells show) refreshes the matrices.
    auto* settings = new ZeLayoutGrid(this, 12);
    for (ZeValueParameter* parameter : std::initializer_list<ZeValueParameter*>{
             &arp->Steps, &arp->Rate, &arp->Octaves, &arp->SequenceLength, &arp->Channel, &arp->Bank})
        ZeParameterControls::CreateLabel(*parameter, this, settings, true, false);
    arp->Steps.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { Refresh(); });
    arp->Bank.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { Refresh(); });

    // The caption's "Enable" button: a click switches the arpeggiator (ZeArpEditor::ApplyEnableSwitch);
    // every change of Enabled, from the arpeggiator button, the host or a load, shows in it.
    ZeContentPtr enableContent = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
    // Set before the button is created, because the button is bound to this field. The click
    // handler passes the field on as the requested state, so it relies on the button having
    // switched it already.
    m_enableShown = arp->Enabled.IsOn();
    auto* enable =
        new ZeCaptionButton(ZeString("Enable"), enableContent, false, ZeBoolBinding::Outside(&m_enableShown));
    enable->switchable = true;
    enable->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ApplyEnableSwitch(*m_arp, m_enableShown); });
    AddCaptionButton(enable);
    arp->Enabled.OnChange.AddHandler(this,
                                     [this, enable](ZeParameterEventArgs&)
                                     {
                                         // Repaints the caption only if the button's state really
                                         // changed, as it need not when the click came from this
                                         // button.
                                         if (enable->SetSwitched(m_arp->Enabled.IsOn()))
                                             enable->InvalidateOwner();
                                     });
    auto* top = new ZeSideLayout(this, 2);
    struct Switch
    {
        const char* id;
        const char* caption;
        bool* flag;
        const char* help;
    } switches[] = {
        {"NoteLength8", "8x", &arp->NoteLength8,
         "<name>8x</name> button increases the note length to be 8x longer. This way the notes may start to overlap. "
         "It is useful for arpeggiated pads for example. Please note that because the notes start overlapping, the "
         "CPU consumption may rise significantly for some sounds."},
        {"Monophonic", "Monophonic", &arp->Monophonic,
         "<name>Monophonic</name> switch enables or disables the monophonic mode. This doesn't do anything on its "
         "own and affects only the editor behaviour. When enabled, any change in the sequence will ensure that the "
         "modified steps contain only one note (generator). If disabled, each step may contain multiple notes "
         "(generators) and the output would be polyphonic."},
        {"IgnoreVelocity", "Ignore velocity", &arp->IgnoreVelocity,
         "<name>Ignore velocity</name> switch lets the arpeggiator ignore the velocity of the notes that you play. If "
         "enabled, the emitted note velocity is defined solely by the velocity matrix. If disabled, the velocity "
         "matrix still stands, but the velocity of the input notes still matters."},
        {"AutoReset", "Auto reset", &arp->AutoReset,
         "<name>Auto-reset</name> switch makes the arpeggiator reset the synchronization every time a note is "
         "pressed."}};
    for (const Switch& s : switches)
    {
        // The handler outlives the local table, so it gets its own copy of the pointer. The flag
        // it points to is in the arpeggiator.
        bool* flag = s.flag;
        auto* box = new ZeCheckBox(this, ArpLatin(s.id), ZeContentPtr(ArpLatin(s.caption), 0),
                                   ZeCheckStateReference::Value(*flag ? 1 : 0));
        box->SetHelp(ArpLatin(s.help));
        // Added before the handler that calls Refresh, which reads the flags: Monophonic is copied
        // from there into the note grid.
        box->ChangeEvent.AddHandler(this, [box, flag](ZeControlEventArgs&) { *flag = box->IsChecked(); });
        box->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Refresh(); });
        top->AddControl(box);
        // Only the pass for the first switch goes on. This places the note length, shuffle, tempo
        // and hold controls between "8x" and "Monophonic" in the row.
        if (flag != &arp->NoteLength8)
            continue;
        for (ZeValueParameter* parameter :
             std::initializer_list<ZeValueParameter*>{&arp->NoteLength, &arp->Shuffle, &arp->Tempo})
            ZeParameterControls::AddControl(*parameter, this, top);
        // A switch parameter has no standard control of its own: Hold is a check box on it.
        ZeSwitchParameter* hold = &arp->Hold;
        auto* holdBox = new ZeCheckBox(this, ArpLatin("Hold"), ZeContentPtr(hold->GetNameText(), 0),
                                       ZeCheckStateReference::Value(hold->IsOn() ? 1 : 0));
        holdBox->SetHelp(hold->GetHelpText());
        holdBox->ChangeEvent.AddHandler(this,
                                        [hold, holdBox](ZeControlEventArgs&)
                                        {
                                            // Listeners are notified only when SetOn reports a
                                            // change, so setting the same state again stays quiet.
                                            if (hold->SetOn(holdBox->IsChecked()))
                                                hold->NotifyChange(true, false, true);
                                        });
        top->AddControl(holdBox);
    }
    auto* shifts = new ZeSideLayout(this, 2);
    for (auto [id, step] :
         {std::pair<const char*, int32_t>{"ShiftLeft", -1}, std::pair<const char*, int32_t>{"ShiftRight", 1}})
    {
        ZeContentPtr arrow = ZeContentPtr_LiteralIcon("", step < 0 ? kZeIconLeft : kZeIconRight, 1, 24);
        auto* button = new ZeButton(this, ArpLatin(id), arrow);
        button->SetHelp(ArpLatin(step < 0 ? "<name><img icon=left> Left</name> button shifts the whole sequence one "
                                            "step to the left."
                                          : "<name><img icon=right> Right</name> button shifts the whole sequence one "
                                            "step to the right."));
        // A plain copy for the lambda, as structured bindings cannot be captured before C++20.
        const int32_t n = step;
        button->clickEvent.AddHandler(this, [this, n](ZeControlEventArgs&) { OnShift(n); });
        shifts->AddControl(button);
    }

    std::vector<ZeString> noteLabels;
    for (const char* label : kNoteRowLabels)
        noteLabels.push_back(ArpLatin(label));
    // One list for each matrix, in matrix order. The label counts of 25, 5, 4, 4 and 4 have to
    // agree with the rows of the matrices, because painting and clicking use the row number both
    // for the label and for the cell.
    std::vector<ZeString> labels[kMatrixCount] = {
        noteLabels, ArpRowLabels("+{0} oct", {2, 1, 0, -1, -2}), ArpRowLabels("Vel {0}%", {100, 75, 50, 25}),
        ArpRowLabels("Length {0}%", {100, 75, 50, 25}), ArpRowLabels("Prob {0}%", {100, 75, 50, 25})};
    // The octave labels carry the number's own sign after the pattern's plus.
    for (int32_t m = 0; m < kMatrixCount; ++m)
    {
        const MatrixSpec& spec = kMatrixSpecs[m];
        auto* panel = new ZePanel(this, ArpLatin(spec.caption), true);
        panel->SetCaption(ArpLatin(spec.caption), 2);
        if (m == kNotes)
        {
            // The note matrix's caption carries the matrix presets and their clipboard.
            ZePresetBar::CreatePresetButtons(*m_matrixPresets, panel, 1, false, false, true);
            ZePresetBar::AddClipboardButtons(*m_matrixPresets, panel);
        }
        (new ZeSideLayout(this, 2))->AddControl(panel);
        auto* buttons = new ZeSideLayout(panel, 1);
        // Two passes make the two buttons: 0 is Randomize and 1 is Clear. The same number picks
        // the icon, the ID, the help text and the action.
        for (int32_t b = 0; b < 2; ++b)
        {
            const std::string help =
                b == 0 ? std::string("<name><img icon=randomize> Randomize</name> button generates a random ") +
                             spec.what + " matrix."
                       : std::string("<name><img icon=delete> Clear</name> button sets the ") + spec.what +
                             " matrix to its defaults.";
            // The randomize and delete icons, as the help texts show them.
            ZeContentPtr content = ZeContentPtr_LiteralIcon("", b == 0 ? kZeIconRandomize : kZeIconDelete, 1, 24);
            auto* button = new ZeButton(panel, ArpLatin(b == 0 ? "Randomize" : "Clear"), content);
            button->SetHelp(ZeString::FromUTF8(help.c_str()));
            // The matrix and button numbers are captured by value, since both loop variables have
            // moved on by the time of a click.
            button->clickEvent.AddHandler(this,
                                          [this, m, b](ZeControlEventArgs&)
                                          {
                                              // Notes and octaves have their own actions;
                                              // velocity, length and probability share one pair
                                              // that takes the matrix number.
                                              switch (m)
                                              {
                                              case kNotes: b == 0 ? OnRandomizeSequence() : OnClearSequence(); break;
                                              case kOctaves: b == 0 ? OnRandomizeOctaves() : OnClearOctaves(); break;
                                              default: b == 0 ? OnRandomizeValues(m) : OnClearValues(m); break;
                                              }
                                          });
            buttons->AddControl(button);
        }
        // The velocity, length and probability grids keep one set row per column, while the octave
        // grid allows several. The value given here for the note grid is provisional, as Refresh
        // replaces it with the Monophonic flag.
        grids[m] = new ZeArpMatrixGrid(panel, ArpLatin(spec.id), labels[m], m != kOctaves);
        grids[m]->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString::FromUTF8(spec.helpKey)));
        panel->SetOverlayControl(grids[m]);
    }
    // Each step reported by the arpeggiator moves the play marker without binding the cells again.
    arp->OnStep.AddHandler(this, [this](ZeArpStepArgs&) { OnPlayPosition(); });
    // Needs all five grids, as it writes to each of them. Until this call their cell pointers are
    // not bound to the matrices.
    Refresh();
    // Registered last, so that Find returns only a window whose construction is finished.
    OpenArpEditors().emplace_back(arp, this);
}

// The events removed here belong to the arpeggiator, which lives on after the window. Their
// handlers hold this window's address and would be called on a deleted object if they stayed. An
// event of the arpeggiator newly subscribed to in the constructor needs its line here.
ZeArpEditor::~ZeArpEditor()
{
    m_arp->OnStep.RemoveHandlersOf(this);
    m_arp->GetPresets().OnPresetLoaded.RemoveHandlersOf(this);
    m_arp->GetPresets().OnRandomized.RemoveHandlersOf(this);
    m_arp->Steps.OnChange.RemoveHandlersOf(this);
    m_arp->Bank.OnChange.RemoveHandlersOf(this);
    m_arp->Enabled.OnChange.RemoveHandlersOf(this);
    auto& editors = OpenArpEditors();
    // Removes by window and not by arpeggiator, so only this window's own entry goes. From here on
    // Find no longer returns it.
    editors.erase(std::remove_if(editors.begin(), editors.end(), [this](const auto& e) { return e.second == this; }),
                  editors.end());
}

// Gives the column just before the step index, wrapped round the active steps. With 8 steps, index
// 3 marks column 2 and index 0 marks column 7.
int32_t ZeArpEditor::GetMarkedColumn() const noexcept
{
    // The lower limit of 1 also keeps the remainder below from dividing by zero.
    const int32_t steps = std::clamp(m_arp->Steps.GetValue(), 1, ZeArpMatrixGrid::kColumns);
    const int32_t index = m_arp->GetStepIndex();
    // In C++ a remainder takes the sign of the dividend, hence the second addition: with 8 steps,
    // index -10 gives -3, then 5.
    return std::clamp(((index + steps - 1) % steps + steps) % steps, 0, steps - 1);
}

// Runs at every step, so it repaints a grid only when its marked column changes. It expects all
// the grids to exist.
void ZeArpEditor::OnPlayPosition()
{
    const int32_t marked = GetMarkedColumn();
    for (ZeArpMatrixGrid* grid : grids)
        if (grid->markedColumn != marked)
        {
            grid->markedColumn = marked;
            grid->Invalidate();
        }
}

// Binds the grids again to the set that is current now. After a change of Bank the old pointers
// would still lead to the previous set, and clicks would edit that one.
void ZeArpEditor::Refresh()
{
    ZeArpMatrixSet& set = m_arp->GetMatrixSet();
    uint8_t* cells[kMatrixCount] = {set.notes, set.octaves, set.velocity, set.length, set.probability};
    const int32_t steps = std::clamp(m_arp->Steps.GetValue(), 1, ZeArpMatrixGrid::kColumns);
    for (int32_t m = 0; m < kMatrixCount; ++m)
    {
        // The grid edits the arpeggiator's matrix in place; it neither copies nor owns the cells.
        grids[m]->cells = cells[m];
        grids[m]->activeColumns = steps;
    }
    // Affects later clicks only. Steps that already hold several notes keep them when Monophonic
    // is switched on.
    grids[kNotes]->oneRowPerColumn = m_arp->Monophonic;
    // A new step count can move the marker even while no step is played: at index 0, going from 16
    // to 8 steps moves it from column 15 to 7.
    OnPlayPosition();
    Invalidate();
}

void ZeArpEditor::OnRandomizeSequence()
{
    // The flag is handed on so that random sequences can follow the same editing mode as clicks in
    // the note grid.
    m_arp->GetMatrixSet().RandomizeNotes(m_arp->Monophonic);
    // Repainting is enough here and in the actions below: the set is changed in place and the
    // grids keep pointing at it.
    Invalidate();
}

void ZeArpEditor::OnClearSequence()
{
    m_arp->GetMatrixSet().ResetNotes();
    Invalidate();
}

void ZeArpEditor::OnRandomizeOctaves()
{
    // Octaves go through their own routines of the set, not through the shared row functions that
    // serve the value matrices.
    m_arp->GetMatrixSet().RandomizeOctaves();
    Invalidate();
}

void ZeArpEditor::OnClearOctaves()
{
    m_arp->GetMatrixSet().ResetOctaves();
    Invalidate();
}

namespace
{
/// The rows of a value matrix of a set, or null for the note and octave ones.
decltype(ZeArpMatrixSet::velocity)* ValueRows(ZeArpMatrixSet& set, int32_t matrix)
{
    // Returns a pointer to the member itself, so a change through it reaches the set directly. The
    // three members must keep the same type, because the return type is taken from velocity.
    switch (matrix)
    {
    case ZeArpEditor::kVelocity: return &set.velocity;
    case ZeArpEditor::kLength: return &set.length;
    case ZeArpEditor::kProbability: return &set.probability;
    default: return nullptr;
    }
}
} // namespace

void ZeArpEditor::OnRandomizeValues(int32_t matrix)
{
    // A note or octave number gives null, and the call then does nothing.
    if (auto* rows = ValueRows(m_arp->GetMatrixSet(), matrix))
    {
        ZeArpMatrixSet::RandomizeRows(*rows);
        Invalidate();
    }
}

void ZeArpEditor::OnClearValues(int32_t matrix)
{
    if (auto* rows = ValueRows(m_arp->GetMatrixSet(), matrix))
    {
        ZeArpMatrixSet::ResetRows(*rows);
        Invalidate();
    }
}

void ZeArpEditor::OnShift(int32_t n)
{
    // The argument is -1 for the left arrow and 1 for the right one. The set is rotated as a
    // whole, so this is not limited to one grid.
    m_arp->GetMatrixSet().Rotate(n);
    Invalidate();
}

// [SECTION] opening, closing and the button -----------------------------------------------------------

ZeArpEditor* ZeArpEditor::ToggleEditor(ZeArp& arp, bool toggle)
{
    // With toggle set, an open window is closed and the result is null. Without it, the open
    // window is replaced by a new one, so the caller always gets a window back.
    if (ZeArpEditor* open = Find(&arp))
    {
        open->HideWindow();
        open->CloseWindow();
        // The destructor takes the window out of the register; without that, the constructor below
        // would add a second entry for the same arpeggiator.
        delete open;
        if (toggle)
            return nullptr;
    }
    auto* editor = new ZeArpEditor(arp.GetPlugin(), &arp);
    editor->ShowWindow();
    // The returned pointer can become invalid later, since both this method and OnEditorClosed
    // delete the window they find in the register.
    return editor;
}

void ZeArpEditor::OnEditorClosed(ZeArp& arp, bool destroy)
{
    // Unless the editor is being destroyed, the arpeggiator window stays open.
    if (!destroy)
        return;
    if (ZeArpEditor* open = Find(&arp))
    {
        open->CloseWindow();
        delete open;
    }
}

// The common route for every Enable control. The notification reaches the handlers on Enabled,
// which update the boxes, the caption button and the arpeggiator button, so none of them has to be
// set here.
void ZeArpEditor::ApplyEnableSwitch(ZeArp& arp, bool on)
{
    // Only the notification depends on a real change. The repaint and the latency reset below also
    // run when the state was already the requested one.
    if (arp.Enabled.SetOn(on))
        arp.Enabled.NotifyChange(true, false, true);
    if (ZeArpEditor* open = Find(&arp))
        open->Invalidate();
    arp.GetPlugin()->ResetAndReportLatency();
}

ZeButton* ZeArpEditor::CreateArpButton(ZeAudioPlugin& plugin, ZeControl* parent, bool withRandomize)
{
    ZeArp* arp = plugin.GetArp();
    // A plug-in without an arpeggiator gets no button, so callers have to expect null.
    if (arp == nullptr)
        return nullptr;
    auto* button = new ZeButton(parent, ZeString("Arp"), ZeContentPtr(ArpLatin("Arp"), 24));
    button->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_ArpButton")));
    // The arpeggiator's own tint (B 125, G 127, R 0).
    button->colorize = ZeColor::FromRGBA(0, 127, 125, 255);
    // The button is the owner of the handler, and the lambda keeps only the arpeggiator, so the
    // click works whether or not a window is open.
    button->clickEvent.AddHandler(button, [arp](ZeControlEventArgs&) { ToggleEditor(*arp, true); });
    // The button shows the arpeggiator switched on, whichever box, host or load switched it; a
    // click only opens or closes the editor.
    button->switchable = true;
    button->toggleOnClick = false;
    button->BindChecked(ZeBoolBinding::Value(arp->Enabled.IsOn()));
    // The look is the arpeggiator's state: a stored window state must not bring back an old one.
    button->flags.enableSaveState = false;
    // The button is bound to a value taken at one moment, not to the parameter, so it has to be
    // bound again after each change of Enabled.
    arp->Enabled.OnChange.AddHandler(button, [arp, button](ZeParameterEventArgs&)
                                     { button->BindChecked(ZeBoolBinding::Value(arp->Enabled.IsOn())); });
    // The box is a child of the button and has no caption of its own. It switches the arpeggiator,
    // while the button around it opens the window.
    ZeCheckBox* enable = MakeEnableBox(button, arp, ZeContentPtr(ZeString(), 0));
    (new ZeSideLayout(button, 0))->AddControl(enable);
    // The same button is returned in both cases; the flag only decides whether the small randomize
    // button is added inside it.
    if (!withRandomize)
        return button;
    ZeContentPtr icon = ZeContentPtr_LiteralIcon("", kZeIconRandomize, 1, 24);
    auto* randomize = new ZeButton(button, ZeString("Randomize"), icon);
    randomize->SetHelp(ArpLatin("<name><img icon=Randomize> Randomize</name> button generates random arpeggiator "
                                "settings."));
    // Random settings from the arpeggiator's presets (its matrices are randomized after the merge,
    // and alone while there are no presets).
    randomize->clickEvent.AddHandler(button, [arp](ZeControlEventArgs&) { arp->RunPresetRandomizer(); });
    (new ZeSideLayout(button, 1))->AddControl(randomize);
    return button;
}
