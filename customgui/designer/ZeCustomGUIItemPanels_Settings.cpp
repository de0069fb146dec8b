// The settings panels and flag switches of the item settings window: position, name, image ID and
// targets of every item, each kind's own settings and on/off options.
#include "customgui/designer/ZeCustomGUIItemPanels.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "drawing/ZeContent.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <algorithm>

namespace
{
// Builds the rows of the item settings window and keeps the target captions in step with the item.
// The CreateSettingsPanel and CreateFlagSwitches overrides run their base class version first,
// because it leaves a grid as the window's last layout and the kind's own controls then land in
// that grid. Controls are bound directly to item fields, so the item must outlive them; forwarding
// decides whether an edit also raises the item's change event. Target changes made in the window
// end in OnTargetChanged, which refreshes the captions, the name field and the window before it
// notifies.
constexpr int32_t kTextFlags = 24;

// A ratio in percent that reads "Off" at its minimum.
class PercentOrOffBinding final : public ZeValueBindingPercent
{
public:
    using ZeValueBindingPercent::ZeValueBindingPercent;

protected:
    // The comparison allows 1e-10 above the minimum, so a value that is the minimum except for
    // rounding still reads "Off". With a minimum of 0, both 0 and 1e-12 give "Off", while 0.25
    // goes to the percent formatting of the base class.
    ZeString FormatValue(double value) override
    {
        return value > m_minimum + 1e-10 ? ZeValueBindingPercent::FormatValue(value) : ZeString("Off");
    }
};

// A MIDI note, or "Off" at -1: "60 (C4)".
class NoteOrOffBinding final : public ZeValueBindingInt
{
public:
    // The range starts at -1, one below the lowest MIDI note, so "Off" is an ordinary value of the
    // binding and needs no flag of its own. The binding refers to the caller's integer by pointer,
    // so that integer must live as long as the binding.
    explicit NoteOrOffBinding(int32_t& note)
        : ZeValueBindingInt(ZeValueRef<int32_t>(&note), -1, 127, -1)
    {
    }

protected:
    ZeString FormatValue(int32_t value) override
    {
        // Compares with the lower limit of -1 and not with 0, because 0 is a valid MIDI note and
        // has to be shown as one.
        if (value <= m_minimum)
            return ZeString("Off");
        return ZeFormatter(ZeString("{0} ({1})")).AddInteger(value).AddString(FormatNoteName(value)).GetText();
    }
};

// The one empty 8 x 8 control that spaces the parts of the window, in a top row of its own.
void AddSpacer(ZeControl& window)
{
    // The window is the parent of the spacer and nothing here keeps a pointer to it. Controls
    // added afterwards need a new grid, which is why the callers create one right after this call.
    auto* spacer = new ZeControl(&window, ZeString());
    spacer->controlType = 0;
    spacer->minimalClientSize = ZeSize{8, 8};
    spacer->layoutRatio = ZePoint{0, 0};
    ZeSideLayout::ZeSideLayout_Top(&window)->AddControl(spacer);
}

// Gives the layout that the next labelled control will go into, or null when the window has no
// layout or its newest one is not a grid. Callers test for null and then simply leave out the cell
// skipping.
ZeLayoutGrid* LastGrid(ZeControl& window)
{
    return window.layouts.IsEmpty() ? nullptr : dynamic_cast<ZeLayoutGrid*>(window.layouts[window.layouts.Count() - 1]);
}
} // namespace

// ---- targets ----

void ZeCustomGUIItem::ReleaseSettingsControls()
{
    // Forgets the controls without destroying them. From here on RefreshTargetLabels and
    // OnTargetChanged skip the window's fields, and the destroy handlers of the controls find a
    // different pointer and do nothing.
    m_targetButton = nullptr;
    m_target2Button = nullptr;
    m_nameEdit = nullptr;
}

// Not a pure getter: with a device present it also corrects the stored index, so refreshing a
// caption can change target or target2. It returns an empty text without a device or a target, the
// plain label when the stored ID matches, and otherwise a markup text that names both.
ZeString ZeCustomGUIItem::GetTargetCaption(bool second)
{
    // A reference on purpose: the clamping below writes into the item's own field.
    int32_t& index = second ? target2 : target;
    const ZeString& storedId = second ? target2Id : targetId;
    ZeAudioPlugin* plugin = owner != nullptr ? owner->plugin : nullptr;
    // Without a device there is nothing to check the target against: it is kept as stored.
    if (plugin == nullptr)
        return ZeString();
    // With 10 multiparameters a stored index of 12 becomes 9. With none at all, an index of 0
    // becomes -1, which counts as no target, so the lookup below is not reached.
    const int32_t count = plugin->GetMultiParameterCount();
    // A target beyond the device's multiparameters is pulled back to the last one.
    if (index >= count)
        index = count - 1;
    // Every negative index is brought to -1, the value that ClearTarget and ClearTarget2 store for
    // a detached target.
    if (index < -1)
        index = -1;
    if (index < 0)
        return ZeString();
    // The index is within 0 to count - 1 at this point. The ID check matters because an index
    // alone can point at a different multiparameter than the one the item was attached to, for
    // instance after the clamping above; letter case is ignored in the comparison.
    ZeMultiParameter* mp = ZePluginModulation(*plugin).GetMultiParameter(index);
    if (mp->GetFullName().EqualsNoCase(storedId))
        return mp->GetLabel(false, true);
    // The stale form is markup: the label and the stored ID are escaped for it.
    ZeString stored = storedId;
    // Encoding works in place, so it is done on a copy and the item's stored ID stays as it was.
    stored.EncodeEntities();
    // If the index leads to a multiparameter labelled "Gain" while the stored ID is "Cutoff", the
    // caption reads "Gain (should be Cutoff)" with the second name in red. The mismatch is just
    // reported; the stored ID is not replaced here.
    return ZeFormatter(ZeString("{0} (should be <cred>{1}</cred>)"))
        .AddString(mp->GetLabel(true, true))
        .AddString(stored)
        .GetText();
}

namespace
{
// A target caption: the multiparameter's label, with the stale stored ID in red when there is one
// (the caption is then markup, read as such).
ZeContentPtr TargetCaptionContent(const ZeString& caption)
{
    // An opening angle bracket is the sign of markup. A caption without one, including the empty
    // caption of a detached target, takes the plain text path and is never parsed.
    if (caption.FindChar(u'<') < 0)
        return ZeContentPtr(caption, kTextFlags);
    // Parsing fills a separate content object, so when it throws, whatever was built so far is
    // dropped and the caller gets a fresh plain text content instead. The exception does not leave
    // this function, so a caption refresh cannot fail because of an odd label.
    ZeContentPtr content;
    try
    {
        content.Edit().SetSTMLText(caption);
    }
    catch (const ZeException&)
    {
        // A label whose own characters do not parse as markup is shown as it is written.
        return ZeContentPtr(caption, kTextFlags);
    }
    return content;
}
} // namespace

// Works with no window open, since each button is checked on its own; an item without a second
// target has no second button. The index correction in GetTargetCaption runs here just for the
// buttons that exist.
void ZeCustomGUIItem::RefreshTargetLabels()
{
    if (m_targetButton != nullptr)
        m_targetButton->SetContent(TargetCaptionContent(GetTargetCaption(false)));
    if (m_target2Button != nullptr)
        m_target2Button->SetContent(TargetCaptionContent(GetTargetCaption(true)));
}

// Call this after the target index, its ID and any new name have been written, because everything
// here reads the item's current state. The change notification comes last, so its listeners find
// the captions and the name field already up to date.
void ZeCustomGUIItem::OnTargetChanged()
{
    RefreshTargetLabels();
    // Attaching a target renames the item: the open Name field follows, and the window's title with it.
    if (m_nameEdit != nullptr && m_nameEdit->GetText() != name)
    {
        // Done just when the texts differ, so a target change that keeps the name neither rewrites
        // the field nor raises the edited event.
        m_nameEdit->SetText(name);
        ZeCustomGUIItemEventArgs args;
        args.item = this;
        editedEvent.ExecuteImmediately(args);
    }
    // The settings window belongs to the owner and may be closed, and an item may have no owner,
    // so both cases end in a null pointer and the repaint is skipped.
    if (ZeControl* window = owner != nullptr ? owner->itemSettingsWindow.get() : nullptr)
        window->Invalidate();
    NotifyChanged();
}

// Runs from the click on a target button. It attaches the choice and then refreshes through
// OnTargetChanged, which is called even when the user picks the target that is already set.
void ZeCustomGUIItem::ChooseTarget(bool second)
{
    ZeAudioPlugin* plugin = owner != nullptr ? owner->plugin : nullptr;
    if (plugin == nullptr)
        return;
    // Handed to the selection dialog as the current choice; it is -1 when nothing is attached.
    const int32_t current = second ? target2 : target;
    const int32_t chosen =
        ZeAudioPluginEditor::Of(*plugin).SelectMultiParameter(GetDialogOwner(), ZeString("Select target"), current);
    // A negative result means nothing was chosen: the old target stays and no event is raised.
    // Detaching is a separate action, done by the "Clear" button.
    if (chosen < 0)
        return;
    if (second)
        AttachTarget2(chosen);
    else
        AttachTarget(chosen);
    OnTargetChanged();
}

// Index and ID are reset together, since GetTargetCaption checks one against the other. The item's
// name is left alone, so a name taken over from the former target remains.
void ZeCustomGUIItem::ClearTarget()
{
    target = -1;
    targetId.Clear();
    OnTargetChanged();
}

// The counterpart for the second target; the first target keeps its index and ID.
void ZeCustomGUIItem::ClearTarget2()
{
    target2 = -1;
    target2Id.Clear();
    OnTargetChanged();
}

// Selects the first target through SelectTarget and passes its result on: negative, 0 or 1.
int32_t ZeCustomGUIItem::SelectTargetClicked()
{
    return SelectTarget(false);
}

int32_t ZeCustomGUIItem::SelectTarget2Clicked()
{
    return SelectTarget(true);
}

// Unlike ChooseTarget this reports its outcome: negative when there is no device or nothing was
// chosen, 0 when Attach refused the choice and 1 when it accepted it. It does not call
// OnTargetChanged itself, and it uses the owner's dialog owner as the parent of the dialog.
int32_t ZeCustomGUIItem::SelectTarget(bool second)
{
    ZeAudioPlugin* plugin = owner != nullptr ? owner->plugin : nullptr;
    if (plugin == nullptr)
        return -1;
    const int32_t chosen = ZeAudioPluginEditor::Of(*plugin).SelectMultiParameter(
        owner->dialogOwner, ZeString("Select target"), second ? target2 : target);
    // The dialog's own negative value is returned unchanged, so callers should test for less than
    // zero and not for -1 alone.
    if (chosen < 0)
        return chosen;
    return Attach(chosen, second) ? 1 : 0;
}

// ---- the settings panels ----

void ZeCustomGUIItem::CreateSettingsPanel(ZeControl& window)
{
    // The base part of every kind's settings. It creates three grids one after the other, and
    // since labelled controls go into the window's newest layout, the order of grids and controls
    // decides which row a control appears in.
    ZeCustomGUIPanelBuilder b(*this, window);
    new ZeLayoutGrid(&window, 8);
    // A labelled value takes two cells, so the eight columns hold X, Y, W and H in one row. The
    // reset value is the position at the time the window is built: opened at 120 and moved to 300,
    // X resets to 120.
    b.AddInt("X", "X", x, -10, 4000, x, "<name>X</name> is the horizontal position of the control.");
    b.AddInt("Y", "Y", y, -10, 4000, y, "<name>Y</name> is the vertical position of the control.");
    // A typed size is a resize like a drag on the canvas: the kind keeps its proportions (a knob
    // stays square, a button may keep its image's ratio) before the change is told.
    b.SetForwarding(false);
    // The elements of a braced list are evaluated from left to right, so W is created before H and
    // takes the cells before it. With forwarding off, the handler below is what tells the item,
    // which ensures the size is adjusted before the notification.
    for (ZeValueButton* size :
         {b.AddInt("W", "W", width, 1, 4000, width, "<name>W</name> is the width of the control."),
          b.AddInt("H", "H", height, 1, 4000, height, "<name>H</name> is the height of the control.")})
        size->ChangeEvent.AddHandler(size,
                                     [this](ZeControlEventArgs&)
                                     {
                                         // The order counts: this may alter the width or height
                                         // just typed, and listeners should see the final size.
                                         ApplyImageAspect();
                                         NotifyChanged();
                                     });
    // Switched back on so that edits of the name raise the item's change event again.
    b.SetForwarding(true);

    // Two columns give one labelled control per row, for the name, the image ID and the targets.
    new ZeLayoutGrid(&window, 2);
    ZeEdit* nameEdit =
        b.AddEdit("Name", "Name", name,
                  "<name>Name</name> is the name of the control. In most controls it only helps you to find your way "
                  "in the project, in some it also sets the text the control displays.");
    // A rename raises the edited event in addition to the forwarded change event. OnTargetChanged
    // raises the same event when an attached target renames the item, so listeners follow the name
    // in both cases.
    nameEdit->ChangeEvent.AddHandler(nameEdit,
                                     [this](ZeControlEventArgs&)
                                     {
                                         ZeCustomGUIItemEventArgs args;
                                         args.item = this;
                                         editedEvent.ExecuteImmediately(args);
                                     });
    // Kept so that OnTargetChanged can write a new name into the open field.
    m_nameEdit = nameEdit;
    // The pointer is cleared only if it still refers to this edit box. If a newer window has
    // stored its own field in the meantime, the end of the old one must not wipe it.
    nameEdit->DestroyEvent.AddHandler(nameEdit,
                                      [this, nameEdit](ZeControlEventArgs&)
                                      {
                                          if (m_nameEdit == nameEdit)
                                              m_nameEdit = nullptr;
                                      });
    // The image ID matters on export, so editing it changes the field without raising the change
    // event.
    b.SetForwarding(false);
    b.AddEdit("ImageID", "Image ID", imageId,
              "<name>Image ID</name> is the name of the images created for this control on export. Whether they are "
              "needed depends on the type and its set-up: panels and texts are mostly embedded in the background "
              "image, knobs mostly use templates and need images only when their name text is not rendered to the "
              "background, buttons usually need images. The export checks that every needed image ID is given and "
              "asks for the missing ones.");
    b.SetForwarding(true);

    // Adds one target row: a button that shows and selects the target, with a "Clear" button
    // inside it. The lambda takes the window by reference and is used just during this call, while
    // the handlers it installs outlive it and therefore capture by value.
    const auto addTarget = [this, &window](bool second)
    {
        // "Target" is a temporary caption; RefreshTargetLabels puts the real one in once the
        // button is stored in the item.
        auto* button = new ZeButton(&window, ZeString(), ZeContentPtr(ZeString("Target"), kTextFlags));
        // The caption is the multiparameter's label, a name the device's author gave: shown as written.
        button->flags.captionTextOption = false;
        button->SetHelp(ZeString::FromUTF8(second ? "<name>Target 2</name> defines the Y axis multiparameter to be "
                                                    "controlled by this control."
                                                  : "<name>Target</name> is the multiparameter controlled by this "
                                                    "control. In some cases the control only follows the target's "
                                                    "enable or visible state."));
        button->clickEvent.AddHandler(button, [this, second](ZeControlEventArgs&) { ChooseTarget(second); });
        // A child of the target button, placed at its right side, so both share the one cell next
        // to the label.
        auto* clear = new ZeButton(button, ZeString("Clear"), ZeContentPtr(ZeString("Clear"), kTextFlags));
        clear->SetHelp(ZeString("<name>Clear</name> detaches the target."));
        clear->layoutRatio = ZePoint{0, 0};
        clear->clickEvent.AddHandler(clear,
                                     [this, second](ZeControlEventArgs&)
                                     {
                                         if (second)
                                             ClearTarget2();
                                         else
                                             ClearTarget();
                                     });
        ZeSideLayout::ZeSideLayout_Right(button)->AddControl(clear);
        ZeControlBuilder::AddWithLabel(
            &window, ZeContentPtr(ZeString::FromUTF8(second ? "Target 2" : "Target"), kTextFlags), button);
        // The button goes with the window; the item forgets it then at the latest.
        ZeButton*& kept = second ? m_target2Button : m_targetButton;
        kept = button;
        // The handler needs the member itself and not a copy of its value. Capturing kept by value
        // would copy the button pointer, so the address of the member is taken; it stays valid as
        // long as the item does.
        ZeButton** slot = &kept;
        button->DestroyEvent.AddHandler(button,
                                        [slot, button](ZeControlEventArgs&)
                                        {
                                            // Same check as for the name field: a button of a
                                            // newer window stored in this member is left
                                            // untouched.
                                            if (*slot == button)
                                                *slot = nullptr;
                                        });
    };
    addTarget(false);
    // Kinds without a second target get no second row, and m_target2Button then stays as it was.
    if (hasTarget2)
        addTarget(true);
    // Has to follow addTarget, which stores the buttons that this call fills in.
    RefreshTargetLabels();

    // The grid created after the spacer is the one the derived kinds fill. Its four columns hold
    // two labelled controls per row, and it must come second, because otherwise the spacer's row
    // would be the window's last layout.
    AddSpacer(window);
    new ZeLayoutGrid(&window, 4);
}

// Both settings are written into the item without a change event. The source runs from 1 to 16 and
// resets to the channel it had when the window was built.
void ZeCustomGUIAnalyzerItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIItem::CreateSettingsPanel(window);
    ZeCustomGUIPanelBuilder b(*this, window);
    b.SetForwarding(false);
    b.AddInt("AnalyzerSource", "Analyzer source", source, 1, 16, source,
             "<name>Analyzer source</name> is the feedback channel the analyzer signal is sent from.");
    b.AddEdit("AnalyzerSettings", "Analyzer settings", analyzerSettings,
              "<name>Analyzer settings</name> holds the analyzer's settings as text: set an analyzer plug-in up as "
              "you want it, copy its settings with the copy button of the plug-in toolbar and paste them here.");
}

// Also used by ZeCustomGUISelectorItem, which calls it before adding its own rows. With buttonOnly
// off, just the common rows of the base class are made.
void ZeCustomGUIButtonItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIItem::CreateSettingsPanel(window);
    if (!buttonOnly)
        return;
    ZeCustomGUIPanelBuilder b(*this, window);
    b.SetForwarding(false);
    b.AddEdit("LockSet", "Lock set", lockSet,
              "<name>Lock set</name> is only useful for lock buttons and allows you to use a single button as a lock "
              "for multiple parameters. In this case you need to enumerate these manually by entering a colon "
              "separated list of multiparameter numbers, e.g. '1,2,3'.");
    // Built by hand because the builder's switchers choose from lists of names, while this one
    // needs the binding that shows "Off" or the note. It is never passed to Forward, so changing
    // it raises no change event, like the lock set above.
    auto* note = new ZeSwitcher(&window, ZeString("GenerateNote"), new NoteOrOffBinding(generateNote), true, true);
    note->SetHelp(ZeString("<name>Generate note</name> makes the button send a MIDI note on when pushed and a note "
                           "off when released (the velocity is the higher, the higher the button is pressed); the "
                           "button also blinks on incoming MIDI notes."));
    ZeControlBuilder::AddWithLabel(&window, ZeContentPtr(ZeString("Generate note"), kTextFlags), note);
    // Forwarding is on for the two opacities alone and goes off again before the click setting, so
    // a new minimum click alpha is stored silently.
    b.SetForwarding(true);
    b.AddPercent("Alpha0", "Opacity released", alpha0, 0.0, 1.0, 1.0,
                 "<name>Opacity released</name> is the opacity of the button when released.");
    b.AddPercent("Alpha1", "Opacity pressed", alpha1, 0.0, 1.0, 1.0,
                 "<name>Opacity pressed</name> is the opacity of the button when pressed.");
    b.SetForwarding(false);
    // The binding is handed over to the button, so it must not be deleted here. Its minimum of 0
    // is shown as "Off", and 0 is also the reset value.
    b.AddValue("MinClickAlpha", "Min click alpha",
               new PercentOrOffBinding(ZeValueRef<double>(&minClickAlpha), 0.0, 1.0, 0.0),
               "<name>Min click alpha</name> is the minimal alpha of the clicked pixel for the click to count, for "
               "overlapping objects such as drums.");
}

// Forwarding stays on, as it is by default in a new builder, so each edit of the colors and the
// line size is told at once.
void ZeCustomGUIMeterItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIItem::CreateSettingsPanel(window);
    ZeCustomGUIPanelBuilder b(*this, window);
    b.AddColor("Color1", "Color 1", color1, "<name>Color 1</name> is the color of the lower part.");
    b.AddColor("Color2", "Color 2", color2, "<name>Color 2</name> is the color of the high part, close to peaking.");
    b.AddInt("LineSize", "Line size", lineSize, 0, 32, 4,
             "<name>Line size</name> is the size of each virtual LED; 0 makes one filled rectangle.");
}

// The color and the line size fill the first row of the four-column grid. The six coordinates
// follow in table order, so X and Y of each point stand side by side.
void ZeCustomGUINeedleItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIItem::CreateSettingsPanel(window);
    ZeCustomGUIPanelBuilder b(*this, window);
    b.AddColor("Color", "Color", color, "<name>Color</name> is the color of the needle line.");
    b.AddInt("LineSize", "Line size", lineSize, 0, 32, 8, "<name>Line size</name> is the width of the line.");
    // One row of the table below. The field pointer leads into the item, so the control made from
    // it edits the item directly, although the table itself is gone when the method returns.
    struct Point
    {
        const char* id;
        const char* caption;
        double* field;
        double reset;
        const char* help;
    };
    const Point points[] = {
        {"CenterX", "Center X", &centerX, 0.5, "<name>Center X</name> is the needle's rotation centre."},
        {"CenterY", "Center Y", &centerY, 1.1, "<name>Center Y</name> is the needle's rotation centre."},
        {"MinX", "Min X", &minX, 0.1, "<name>Min X</name> is the needle's minimum position."},
        {"MinY", "Min Y", &minY, 0.25, "<name>Min Y</name> is the needle's minimum position."},
        {"MaxX", "Max X", &maxX, 0.9, "<name>Max X</name> is the needle's maximum position."},
        {"MaxY", "Max Y", &maxY, 0.25, "<name>Max Y</name> is the needle's maximum position."},
    };
    // All coordinates share the limits -2 and 2, which leave room for points beyond 1 such as the
    // default of 1.1 for Center Y. Reordering the table changes which fields share a row.
    for (const Point& p : points)
        b.AddDouble(p.id, p.caption, *p.field, -2.0, 2.0, p.reset, p.help);
}

// The border radius resets to the value it had when the window was built, while both opacities
// reset to a fixed 0.6, shown as 60 percent. The controls get no help text.
void ZeCustomGUIOrderItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIItem::CreateSettingsPanel(window);
    ZeCustomGUIPanelBuilder b(*this, window);
    b.AddInt("Round", "Round border", round, 0, 64, round, nullptr);
    b.AddPercent("BgAlpha", "Bg opacity", bgAlpha, 0.0, 1.0, 0.6, nullptr);
    b.AddPercent("BgAlphaSelected", "Bg opacity selected", bgAlphaSelected, 0.0, 1.0, 0.6, nullptr);
}

// The two controls per row are X and Y pairs here, which works because the cells after "Round" are
// skipped; without that, "Compress X" would move up beside it and every later pair would be split.
void ZeCustomGUIPanelItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIItem::CreateSettingsPanel(window);
    ZeCustomGUIPanelBuilder b(*this, window);
    b.AddInt("Round", "Round", round, 0, 128, 0, "<name>Round</name> is the size of the round corner.");
    // "Round" stands alone on its row.
    if (ZeLayoutGrid* grid = LastGrid(window))
        grid->SkipCells(2);
    const char* compressHelp = "shrinks the target rectangle for rendering everything but the template: the template "
                               "then draws the borders, the rest the interior.";
    // Appended rather than added: GCC 12 warns of a bounds overrun it imagines inside an inlined
    // operator+ of two strings.
    std::string help("<name>Compress X</name> ");
    // append changes help in place and c_str points into it. That pointer is valid just until help
    // is assigned again for the next control, so the text has to be used up within this call.
    b.AddInt("CompressX", "Compress X", compressX, 0, 256, 0, help.append(compressHelp).c_str());
    help.assign("<name>Compress Y</name> ");
    b.AddInt("CompressY", "Compress Y", compressY, 0, 256, 0, help.append(compressHelp).c_str());
    b.AddInt("ShiftX", "Shift X", shiftX, -256, 256, 0, "<name>Shift X</name> moves that rectangle horizontally.");
    b.AddInt("ShiftY", "Shift Y", shiftY, -256, 256, 0, "<name>Shift Y</name> moves that rectangle vertically.");
}

// Goes through the button's panel, so the common rows and, with buttonOnly on, the button's rows
// come first. The spacing may be negative down to -256, whereas the content border starts at 0.
void ZeCustomGUISelectorItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIButtonItem::CreateSettingsPanel(window);
    ZeCustomGUIPanelBuilder b(*this, window);
    b.AddInt("Spacing", "Spacing", spacing, -256, 256, spacing,
             "<name>Spacing</name> is the distance between the items; negative values make the items overlap.");
    b.AddInt("ContentBorder", "Content border", contentBorder, 0, 256, contentBorder,
             "<name>Content border</name> is the border inside each button, used to align the text.");
    b.AddEdit("ItemsText", "Override items", itemsText,
              "<name>Override items</name> gives an item list of your own instead of the target parameter's items: "
              "texts separated by ';', with '^' for each new line.");
}

// Most number fields here reset to the value they had when the window was built, because the field
// itself is passed as the reset value.
void ZeCustomGUISliderItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIItem::CreateSettingsPanel(window);
    ZeCustomGUIPanelBuilder b(*this, window);
    b.AddPercent("ShadowAlpha", "Shadow alpha", shadowAlpha, 0.0, 1.0, shadowAlpha,
                 "<name>Shadow alpha</name> is the opacity of the slider image's shadow, if it has one.");
    b.AddPercent("HighlightAlpha", "Highlight alpha", highlightAlpha, 0.0, 1.0, highlightAlpha,
                 "<name>Highlight alpha</name> is the opacity of the value highlighting stripe, if there is one.");
    b.AddInt("BgSmallerX", "Bg smaller X", bgSmallerX, 0, 256, bgSmallerX,
             "<name>Bg smaller X</name> makes the background smaller without changing the slider image's size.");
    b.AddInt("BgSmallerY", "Bg smaller Y", bgSmallerY, 0, 256, bgSmallerY,
             "<name>Bg smaller Y</name> makes the background smaller vertically without changing the slider image's "
             "size.");
    b.AddInt("BgShiftX", "Bg shift X", bgShiftX, -256, 256, bgShiftX,
             "<name>Bg shift X</name> moves the background relative to the slider image.");
    b.AddInt("BgShiftY", "Bg shift Y", bgShiftY, -256, 256, bgShiftY,
             "<name>Bg shift Y</name> moves the background relative to the slider image vertically.");
    // This is the seventh labelled control, so 14 cells are used: three full rows of four and half
    // of the fourth. Skipping two cells brings the count to 16, and the directions start on a new
    // row.
    b.AddInt("Border", "Border", border, 0, 256, border,
             "<name>Border</name> limits the fader movement, to match the fader range to the background.");
    // The two directions share the next row.
    if (ZeLayoutGrid* grid = LastGrid(window))
        grid->SkipCells(2);
    b.AddChoice("Direction", "Direction", direction, ZeCustomGUIEnum::Direction,
                "<name>Direction</name> says whether the slider is visually horizontal or vertical.");
    // The visual direction above raises the change event; the dragging direction is stored without
    // one.
    b.SetForwarding(false);
    b.AddChoice("DraggingDirection", "Dragging direction", draggingDirection, ZeCustomGUIEnum::Direction,
                "<name>Dragging direction</name> says whether the user drags the slider horizontally or vertically.");
}

// The font and the value to set come from the builder, while the layout uses a selector that is
// put together by hand and therefore needs its help, label and forwarding added separately.
void ZeCustomGUITextItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIItem::CreateSettingsPanel(window);
    ZeCustomGUIPanelBuilder b(*this, window);
    b.AddChoice("Font", "Font", font, ZeCustomGUIEnum::TextRole,
                "<name>Font</name> is the designer font used to render the text.");
    // Filled in by ZeCustomGUINames together with the returned list. The binding needs both: a
    // stored layout outside 0 to count - 1 is clamped and written back as soon as the window is
    // built, and a reset gives index 1.
    int32_t count = 0;
    const char* const* names = ZeCustomGUINames(ZeCustomGUIEnum::TextLayout, count);
    auto* layoutSelector = new ZeSelector(
        &window, ZeString("Layout"), ZeCustomGUIPanelBuilder::MakeChoiceBinding(layout, names, count, 1), true, true);
    layoutSelector->SetHelp(ZeString("<name>Layout</name> is the alignment of the text."));
    ZeControlBuilder::AddWithLabel(&window, ZeContentPtr(ZeString("Layout"), kTextFlags), layoutSelector);
    // Without this call a new alignment would be stored but the item's change event would not be
    // raised, because the selector was not made through the builder.
    ZeCustomGUIPanelBuilder::Forward(*this, *layoutSelector);
    b.AddEdit("ValueToSet", "Value to set", valueToSet,
              "<name>Value to set</name> makes this a clickable text control that sets the target to the given "
              "value.");
}

// Both settings are silent, as for the analyzer, and the source has the same range of 1 to 16. The
// notes are kept as the text typed in; nothing here checks the list.
void ZeCustomGUITunerItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIItem::CreateSettingsPanel(window);
    ZeCustomGUIPanelBuilder b(*this, window);
    b.SetForwarding(false);
    b.AddInt("TunerSource", "Tuner source", source, 1, 16, source,
             "<name>Tuner source</name> is the feedback channel the tuner signal is sent from.");
    b.AddEdit("Notes", "Polytuner notes", notes,
              "<name>Polytuner notes</name> lists the MIDI note indices separated by ',' that the polytuner "
              "recognises; by default the traditional guitar notes.");
}

// The two colors share one row and the two borders the next. All four raise the change event, and
// the borders reset to the values they had when the window was built.
void ZeCustomGUIXYPadItem::CreateSettingsPanel(ZeControl& window)
{
    ZeCustomGUIItem::CreateSettingsPanel(window);
    ZeCustomGUIPanelBuilder b(*this, window);
    b.AddColor("ColorBg", "Color bg", colorBg, "<name>Color bg</name> is the background color the pad is filled with.");
    b.AddColor("ColorLines", "Color lines", colorLines,
               "<name>Color lines</name> is the color of the additional lines, mainly for circular pads.");
    b.AddInt("BorderX", "Border X", borderX, 0, 256, borderX,
             "<name>Border X</name> is the distance between the control's edge and the field the selector moves in.");
    b.AddInt("BorderY", "Border Y", borderY, 0, 256, borderY, "<name>Border Y</name> is the same distance vertically.");
}

// ---- the base editor ----

void ZeCustomGUIItem::CreateEditor(ZeControl& window)
{
    // A row of its own holding an empty 8 x 8 control, which every kind's editor starts with.
    auto* spacer = new ZeControl(&window, ZeString());
    // Sets up the same kind of spacer as AddSpacer but in a side layout created here, so an editor
    // that calls this method has to add its own layout for what follows.
    spacer->controlType = 0;
    spacer->minimalClientSize = ZeSize{8, 8};
    spacer->layoutRatio = ZePoint{0, 0};
    (new ZeSideLayout(&window, 2))->AddControl(spacer);
}

// ---- the flag switches ----

namespace
{
// One switch: a check box on the flag, in the window's newest layout.
struct Switch
{
    const char* id;
    const char* caption;
    // Points at a field of the item, which the check box reads and writes directly, so the item
    // must outlive the window's controls.
    bool* flag;
    // Whether a click raises the item's change event; when false the flag is stored silently.
    bool notifies;
    // May be null for a switch without help.
    const char* help;
};

// Relies on ZeCustomGUIItem::CreateFlagSwitches having run first: the check boxes go into the
// window's last layout, which is then the one-column grid made there. Calling it again for a
// derived kind continues the same column, so the switches appear from the base class down to the
// kind.
void AddSwitches(ZeCustomGUIItem& item, ZeControl& window, std::initializer_list<Switch> switches)
{
    ZeCustomGUIPanelBuilder b(item, window);
    for (const Switch& s : switches)
    {
        // Set before each check box because the setting applies to controls added afterwards. It
        // is written for every entry, so a silent switch does not affect the one after it.
        b.SetForwarding(s.notifies);
        b.AddCheck(s.id, s.caption, *s.flag, s.help, false);
    }
}

const char* const kStaticHelp = "<name>Static</name> makes an untouchable control, for visualisations.";
// Shared by the button, knob and text items, whose switches of this name all raise the change
// event.
const char* const kControlIfPossibleHelp =
    "<name>Export as control if possible</name> exports the text as a dedicated control when possible (only with no "
    "effects enabled and a standard font): the font is rendered as vectors, so there is no blurring, at a little "
    "more CPU, and the text shape may change on resizing.";
} // namespace

void ZeCustomGUIItem::CreateFlagSwitches(ZeControl& window)
{
    // The spacer sets the switches apart from what is above them. It has to come before the grid,
    // since the derived kinds add their switches to whatever layout is last.
    AddSpacer(window);
    // One switch per row.
    new ZeLayoutGrid(&window, 1);
    // Both base switches are silent. "Selectable" is offered just for items with selectableOption
    // set; for the others the flag keeps its value and has no control here.
    ZeCustomGUIPanelBuilder b(*this, window);
    b.SetForwarding(false);
    b.AddCheck("ShowHelp", "Show help", showHelp, nullptr, false);
    if (selectableOption)
        b.AddCheck("Selectable", "Selectable", selectable,
                   "<name>Selectable</name> controls if this control can be selected from directly from the GUI "
                   "editor. You may want to disable it for some big controls, which overlap other controls.",
                   false);
}

// The first three switches store their flag silently, the last two raise the change event.
// ZeCustomGUISelectorItem runs this method too and so shows all of them above its own.
void ZeCustomGUIButtonItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIItem::CreateFlagSwitches(window);
    AddSwitches(
        *this, window,
        {{"Lock", "Lock", &lock, false,
          "<name>Lock</name> makes the control change the lock state of the target multiparameter instead of "
          "its value."},
         {"AutoDefaultSize", "Auto default size", &autoDefaultSize, false,
          "<name>Auto default size</name> gives the control its default size whenever the template is "
          "changed."},
         {"Static", "Static", &isStatic, false,
          "<name>Static</name> makes an untouchable control, for visualisations; it may not look like a "
          "button at all."},
         {"ControlIfPossible", "Export as control if possible", &controlIfPossible, true, kControlIfPossibleHelp},
         {"ModulationButton", "Modulation button", &modulationButton, true,
          "<name>Modulation button</name> creates a modulation button on the easy screen; usable only in "
          "instruments."}});
}

// The rows build up in three steps: the base switches, those of the button, then these two, all in
// one column.
void ZeCustomGUISelectorItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIButtonItem::CreateFlagSwitches(window);
    AddSwitches(*this, window,
                {{"Vertical", "Vertical", &vertical, true,
                  "<name>Vertical</name> lays the items out vertically instead of horizontally."},
                 {"ClickSwitch", "Click to switch", &clickSwitch, true,
                  "<name>Click to switch</name>: when on, a left click selects the next option and a right click the "
                  "previous one; when off, the user clicks the wanted option and a right click selects the default "
                  "one."}});
}

// Rendering to the background raises the change event; the size option is silent, as it is used at
// the next loading of an image.
void ZeCustomGUIImageItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIItem::CreateFlagSwitches(window);
    AddSwitches(*this, window,
                {{"RenderToBackground", "Render to background", &renderToBackground, true,
                  "<name>Render to background</name> renders the image into the background image, so no image of "
                  "its own is exported. Switch it off when the image's enable or visible state may change, and then "
                  "give Image ID and Target."},
                 {"ChangeSizeWhenLoading", "Change size when loading", &changeSizeWhenLoading, false,
                  "<name>Change size when loading</name> sets the control's size to the image's when an image is "
                  "loaded."}});
}

// The id and caption speak of text, but the flag behind the second switch is renderToBackground,
// as for the image item. It and the export option raise the change event, while "Static" and
// "Circular" do not.
void ZeCustomGUIKnobItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIItem::CreateFlagSwitches(window);
    AddSwitches(
        *this, window,
        {{"Static", "Static", &isStatic, false, "<name>Static</name> makes an untouchable knob, for visualisations."},
         {"RenderTextToBackground", "Render text to background", &renderToBackground, true,
          "<name>Render text to background</name> renders every text of the knob except the units inside "
          "into the background image, so the knob needs no images of its own. Switch it off when the knob's "
          "enable or visible state may change and the texts must follow it."},
         {"ControlIfPossible", "Export as control if possible", &controlIfPossible, true, kControlIfPossibleHelp},
         {"Circular", "Circular", &circular, false,
          "<name>Circular</name> makes the knob count as a circle: clicks outside the circle raise no events, "
          "so other controls can sit in its corners."}});
}

void ZeCustomGUIOrderItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIItem::CreateFlagSwitches(window);
    AddSwitches(*this, window, {{"Vertical", "Vertical", &vertical, true, nullptr}});
}

// "Static" raises the change event here, unlike the switch of the same name on buttons, knobs and
// units items.
void ZeCustomGUISliderItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIItem::CreateFlagSwitches(window);
    AddSwitches(*this, window,
                {{"AutoBgSmaller", "Auto Bg smaller & Border", &autoBgSmaller, true,
                  "<name>Auto Bg smaller & Border</name> sets <i>Bg smaller</i> and <i>Border</i> automatically when "
                  "the template changes."},
                 {"Static", "Static", &isStatic, true,
                  "<name>Static</name> makes an untouchable slider, for visualisations."}});
}

// Every switch raises the change event. The last two are bound to fields inside textTransform, so
// they change that record of the item in place.
void ZeCustomGUITextItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIItem::CreateFlagSwitches(window);
    AddSwitches(
        *this, window,
        {{"RenderTextToBackground", "Render text to background", &renderToBackground, true,
          "<name>Render text to background</name> renders the text into the background image, so no image "
          "of its own is exported. Switch it off when the text's enable or visible state may change, and "
          "then give Image ID and Target."},
         {"ControlIfPossible", "Export as control if possible", &controlIfPossible, true, kControlIfPossibleHelp},
         {"SpaceIsNewline", "Space is newline", &textTransform.spaceIsNewLine, true, nullptr},
         {"UpperCase", "Uppercase", &textTransform.upperCase, true, nullptr}});
}

// Stored without a change event, like the tuner's other settings.
void ZeCustomGUITunerItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIItem::CreateFlagSwitches(window);
    AddSwitches(*this, window,
                {{"Polytuner", "Polytuner", &polytuner, false,
                  "<name>Polytuner</name> enables the integrated polyphonic tuner: when several notes (strings) are "
                  "detected it switches to the polyphonic view, else it shows the single-note tuner."}});
}

// Also run by ZeCustomGUIMenuItem, so a menu shows this "Static" switch above its own.
void ZeCustomGUIUnitsItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIItem::CreateFlagSwitches(window);
    AddSwitches(
        *this, window,
        {{"Static", "Static", &isStatic, false, "<name>Static</name> makes an untouchable knob, for visualisations."}});
}

// Calls the units version and not the base one directly; skipping it would lose the "Static"
// switch. The click mode raises the change event, hiding the category does not.
void ZeCustomGUIMenuItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIUnitsItem::CreateFlagSwitches(window);
    AddSwitches(*this, window,
                {{"ClickSwitch", "Click to switch", &clickSwitch, true,
                  "<name>Click to switch</name>: when on, a left click selects the next option and a right click the "
                  "previous one; when off, a menu is shown instead."},
                 {"HideCategory", "Hide category", &hideCategory, false,
                  "<name>Hide category</name> switch hides the category name separate by ' # ' in the group name "
                  "from the text inside the menu."}});
}

// Both switches are silent, in contrast to the pad's colors and borders in the settings panel,
// which raise the change event.
void ZeCustomGUIXYPadItem::CreateFlagSwitches(ZeControl& window)
{
    ZeCustomGUIItem::CreateFlagSwitches(window);
    AddSwitches(*this, window,
                {{"PaintLines", "Paint circle and lines", &paintLines, false, nullptr},
                 {"ColoredLines", "Colored circle and lines", &coloredLines, false, nullptr}});
}
