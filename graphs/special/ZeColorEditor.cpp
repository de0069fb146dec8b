// ZeColorEditor: construction, the colour flow between trackers, field, swatches, hex box and
// boxes, the random colours, presets and state.
#include "graphs/special/ZeColorEditor.h"

#include "controls/ZeCheckBox.h"
#include "controls/ZeColorButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/edit/ZeEdit.h"
#include "controls/values/ZeTracker.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "graphics/ZeBitmap.h"
#include "graphs/special/ZeColorField.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"

namespace
{
// Keeps one colour in step across seven trackers, a colour field, a hex box and two preview boxes.
// Handlers of user edits form a ZeColor and send it through ApplyUserColor to SetColor, which
// writes it to the target and refreshes the controls; PostChange then tells the listeners. The
// trackers are bound to m_values, from which GetColor reads, so a tracker's edit is there before
// its handler runs. Loading state or properties also ends in SetColor, but replaces the previous
// colour too and posts no change.
const char* const kNames[7] = {"Red", "Green", "Blue", "Alpha", "Hue", "Saturation", "Value"};
// Indices into m_values, m_bindings and trackers, in the order of kNames. BuildTrackers relies on
// the RGBA channels being the first four and on hue, saturation and value following them.
enum : int32_t
{
    kRed,
    kGreen,
    kBlue,
    kAlpha,
    kHue,
    kSaturation,
    kValue
};

// A local static is built once, at the first call, and so does not depend on the order of static
// initialisation.
const ZeHashedString& ColorKey()
{
    static const ZeHashedString key("color");
    return key;
}

const ZeHashedString& ValueKey()
{
    static const ZeHashedString key("value");
    return key;
}

// GetAttribute takes no key: it returns the attribute that HasAttribute has just found, so the two
// calls belong together in this order.
ZeString AttributeText(ZeXMLElement& element, const ZeHashedString& key, const ZeString& fallback)
{
    return element.HasAttribute(key) ? element.GetAttribute().ToString() : fallback;
}

ZeCaptionButton* MakeRandomButton(ZeColorEditor* editor, const char* id, const char* caption, const char* help)
{
    auto* button = new ZeCaptionButton(ZeString::FromUTF8(id), ZeContentPtr(ZeString::FromUTF8(caption), 24), false,
                                       ZeBoolBinding::Own());
    button->SetHelp(ZeString::FromUTF8(help));
    editor->AddCaptionButton(button);
    return button;
}
} // namespace

ZeColorEditor::ZeColorEditor(ZeControl* parent, const ZeString& id, const ZeValueRef<ZeColor>& color)
    : ZePanel(parent, id, true)
    , m_color(color)
    , m_modes(std::make_unique<ZeRadioGroup>())
    , m_presetObject(*this)
{
    // A reference with its own storage but no value starts as opaque white. A given value or an
    // outside variable keeps its colour.
    if (m_color.IsOwnStorage() && !m_color.assigned)
        m_color.value = ZeColor::FromRGBA(255, 255, 255, 255);
    flags.saveSubControlState = false;

    MakeRandomButton(this, "Random", "Random",
                     "<name><img icon=randomize> Random</name> button generates a random color, it does not change "
                     "the alpha channel.")
        ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRandom(); });
    MakeRandomButton(this, "RandomizeWithAlpha", "Random with alpha",
                     "<name><img icon=randomize> Random</name> button generates a random color, it modifies alpha "
                     "channel as well as all color components.")
        ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRandomWithAlpha(); });

    m_presets.Setup(&m_presetObject, ZeString("zecolor"), this, ZeString());
    if (auto factory = ZeBaseStyleConfiguration::GetPresetButtonsFactory())
        factory(m_presets, this);
    // LoadPreset sets the colour without posting a change; listeners hear of it here.
    m_presets.OnPresetLoaded.AddHandlerUnique(this, [this](ZePresetEventArgs&) { PostChange(); });

    BuildSwatches();
    new ZeOccupyBorderLayout(this, 0, 10, 0, 0);
    // Must exist before BuildTrackers, which reads field->mode to check the matching box.
    field = new ZeColorField(this, ZeString("field"));
    field->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnFieldChanged(); });
    ZeSideLayout::ZeSideLayout_Left(this)->AddControl(field);
    BuildTrackers();

    new ZeOccupyBorderLayout(this, 10, 10, 10, 10);
    auto* boxes = ZeLineLayout::ZeLineLayout_Horizontal(this);
    boxes->space = -32767;
    colorBox = new ZeColorBox(this, ZeString("ColorBox"));
    previousBox = new ZeColorBox(this, ZeString("ColorBoxPrevious"));
    // Both boxes start with the same colour. Later colorBox follows every SetColor, while
    // previousBox follows only those with updatePrevious.
    for (ZeColorBox* box : {colorBox, previousBox})
    {
        box->color = *m_color.target;
        box->layoutBorder = ZePoint{0, 0};
        boxes->AddControl(box);
    }
    previousBox->clickable = true;
    previousBox->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnPreviousClicked(); });
}

// Empties the radio group while the check boxes it refers to still exist, as this body runs before
// members and base class are destroyed.
ZeColorEditor::~ZeColorEditor()
{
    m_modes->Clear();
}

// A click takes over the swatch's whole colour, alpha included. The swatches built here are
// opaque, so choosing one sets the alpha to 255.
ZeControl* ZeColorEditor::AddSwatch(ZeControl* parent, ZeColor color)
{
    auto* swatch = new ZeColorButton(parent, ZeString(), ZeValueRef<ZeColor>(color));
    swatch->minimalClientSize.height = 32;
    swatch->SetButtonLook(false);
    swatch->clickEvent.AddHandler(this,
                                  [this, swatch](ZeControlEventArgs&)
                                  {
                                      ApplyUserColor(swatch->GetColor(), true);
                                      PostChange();
                                  });
    return swatch;
}

void ZeColorEditor::BuildSwatches()
{
    ZeSideLayout* greyRow = ZeSideLayout::ZeSideLayout_Top(this);
    for (int32_t k = 0; k <= 8; ++k)
    {
        // Spreads nine greys over the full range: k = 0 gives 0, k = 4 gives 127 and k = 8 gives
        // 255.
        const uint8_t g = static_cast<uint8_t>((255 * k) >> 3);
        greyRow->AddControl(AddSwatch(this, ZeColor::FromRGBA(g, g, g, 255)));
    }
    // The 21 columns are ten hues at full saturation, one spacer and ten hues at saturation 127,
    // with one row per brightness. A change to the number of hues must change this count too.
    auto* palette = new ZeLayoutGrid(this, 21);
    const uint8_t values[4] = {255, 191, 127, 63};
    for (uint8_t v : values)
    {
        for (int32_t half = 0; half < 2; ++half)
        {
            if (half == 1)
            {
                ZeControl* spacer = ZeControl::ZeControl_Spacer(this, ZeString("20,1"), ZeSize{8, 8});
                spacer->layoutRatio = {0, 0};
                palette->AddControl(spacer);
            }
            const uint8_t saturation = half == 0 ? 255 : 127;
            for (int32_t k = 0; k < 10; ++k)
            {
                ZeColor c = ZeColor::FromRGBA(255, 255, 255, 255);
                // Hues are ten steps on an 8-bit scale: k = 3 gives 76 and k = 9 gives 229. The
                // alpha is set after the conversion, so it does not depend on what SetHSV does
                // with it.
                c.SetHSV(static_cast<uint8_t>(k * 255 / 10), saturation, v);
                c.a = 255;
                palette->AddControl(AddSwatch(this, c));
            }
        }
    }
}

// Makes one grid row per channel. Red to alpha get a plain label, while hue, saturation and value
// get a radio check box that also chooses the field's mode.
void ZeColorEditor::BuildTrackers()
{
    auto* grid = new ZeLayoutGrid(this, 2);
    for (int32_t i = 0; i < 7; ++i)
    {
        const ZeString name = ZeString::FromUTF8(kNames[i]);
        ZeString labelId = name;
        // The tracker uses the plain name as its id, so the label takes one of its own, such as
        // "Redlabel".
        labelId.Append(ZeString("label"));
        ZeControl* label = nullptr;
        if (i < 4)
            label = new ZeLabel(this, labelId, ZeContentPtr(name, 24), false);
        else
        {
            // Modes count from 0 in the order of the last three names, so "Saturation", at i = 5,
            // is mode 1.
            const int32_t mode = i - 4;
            auto* box = new ZeCheckBox(this, labelId, ZeContentPtr(name, 24),
                                       ZeCheckStateReference::Value(mode == field->mode ? 1 : 0));
            box->layoutRatio.x = 0;
            m_modes->Add(box);
            modeBoxes[mode] = box;
            box->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnModeChanged(); });
            label = box;
        }
        m_values[i] = 255;
        // The binding holds the address of m_values[i], so the tracker and the handlers share that
        // number.
        m_bindings[i] = new ZeValueBindingInt(ZeValueRef<int32_t>(&m_values[i]), 0, 255, 128);
        auto* tracker = new ZeTracker(this, name, m_bindings[i], true);
        tracker->minimalClientSize.width = 64;
        // The two groups need opposite conversions: an RGBA edit leaves hue, saturation and value
        // to be derived, an HSV edit leaves red, green and blue.
        if (i < 4)
            tracker->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRGBAChanged(); });
        else
            tracker->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnHSVChanged(); });
        grid->AddControl(label);
        grid->AddControl(tracker);
        trackers.Add(tracker);
    }
    hexEdit = new ZeEdit(this, ZeString("hex"), ZeString(), false);
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("Hex"), 24), hexEdit);
    hexEdit->enterEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnHexChanged(); });
}

// Takes three kinds of reference. An outside one becomes the new target and its colour is read.
// One with an assigned value of its own is written into the current target, so an outside variable
// linked earlier receives it. An unassigned one switches back to the editor's own storage. No
// change event is posted here, so callers post it when they need one.
void ZeColorEditor::SetColor(const ZeValueRef<ZeColor>& color, bool updateField, bool updatePrevious)
{
    if (!color.IsOwnStorage())
        m_color.target = color.target;
    else if (color.assigned)
        *m_color.target = color.value;
    else
        m_color.target = &m_color.value;
    m_color.assigned = true;
    const ZeColor c = *m_color.target;

    m_values[kRed] = c.r;
    m_values[kGreen] = c.g;
    m_values[kBlue] = c.b;
    m_values[kAlpha] = c.a;
    uint8_t h = 0, s = 0, v = 0;
    c.ToHSV(h, s, v);
    m_values[kValue] = v;
    // Black has no meaningful saturation or hue, and a grey has no hue, so those trackers keep
    // their numbers. With hue 100 and saturation 200, dragging Value to 0 leaves 100 and 200 in
    // place, and dragging it up again brings the same tint back.
    if (v != 0)
    {
        m_values[kSaturation] = s;
        if (s != 0)
            m_values[kHue] = h;
    }
    for (ZeControl* tracker : trackers)
        tracker->Actualise();

    // Skipped for edits made in the field itself, which already shows the colour.
    if (updateField)
    {
        field->hue = static_cast<uint8_t>(m_values[kHue]);
        field->saturation = static_cast<uint8_t>(m_values[kSaturation]);
        field->value = static_cast<uint8_t>(m_values[kValue]);
        // The same rule as above, so the field's cursor stays put on greys and black.
        field->SetColor(c);
    }
    hexEdit->SetText(c.ToHexString());
    colorBox->color = c;
    colorBox->Invalidate();
    if (updatePrevious)
    {
        previousBox->color = c;
        previousBox->Invalidate();
    }
    Invalidate();
}

// Reads the trackers' numbers and not the target, because during a tracker edit the target still
// holds the old colour. The bindings' range of 0 to 255 fits the narrowing casts.
ZeColor ZeColorEditor::GetColor() const noexcept
{
    return ZeColor::FromRGBA(static_cast<uint8_t>(m_values[kRed]), static_cast<uint8_t>(m_values[kGreen]),
                             static_cast<uint8_t>(m_values[kBlue]), static_cast<uint8_t>(m_values[kAlpha]));
}

void ZeColorEditor::PostChange()
{
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
}

// Leaves the previous box alone, so that after any number of edits a click on it still brings back
// the earlier colour.
void ZeColorEditor::ApplyUserColor(ZeColor color, bool updateField)
{
    SetColor(ZeValueRef<ZeColor>(color), updateField, false);
}

void ZeColorEditor::OnRGBAChanged()
{
    ApplyUserColor(GetColor(), true);
    PostChange();
}

// Red, green and blue are recomputed from the three HSV numbers; the alpha is saved before the
// conversion and put back after it.
void ZeColorEditor::OnHSVChanged()
{
    ZeColor c = GetColor();
    const uint8_t alpha = c.a;
    c.SetHSV(static_cast<uint8_t>(m_values[kHue]), static_cast<uint8_t>(m_values[kSaturation]),
             static_cast<uint8_t>(m_values[kValue]));
    c.a = alpha;
    ApplyUserColor(c, true);
    PostChange();
}

void ZeColorEditor::OnFieldChanged()
{
    // Copied before SetColor runs, since SetColor does not derive a hue for greys or a saturation
    // for black; this way the field's own numbers stand in those cases.
    m_values[kHue] = field->hue;
    m_values[kSaturation] = field->saturation;
    m_values[kValue] = field->value;
    ZeColor c = field->GetColor();
    // The alpha comes from its tracker, so picking in the field changes only the colour
    // components.
    c.a = static_cast<uint8_t>(m_values[kAlpha]);
    ApplyUserColor(c, false);
    PostChange();
}

// Without a selected box the mode stays as it is, but strip and plane are rebuilt in either case.
void ZeColorEditor::OnModeChanged()
{
    ZeCheckBox* selected = m_modes->GetSelected();
    for (int32_t mode = 0; mode < 3; ++mode)
        if (modeBoxes[mode] == selected && selected != nullptr)
            field->mode = mode;
    field->RebuildStrip();
    field->RebuildPlane();
    field->Invalidate();
}

void ZeColorEditor::OnHexChanged()
{
    ApplyUserColor(ZeColor::FromHexString(hexEdit->GetText()), true);
    PostChange();
}

void ZeColorEditor::OnPreviousClicked()
{
    ApplyUserColor(previousBox->color, true);
    PostChange();
}

// Four random bytes are drawn even when the alpha is kept, so both variants advance the generator
// by the same number of steps. The first byte serves as alpha only on request.
void ZeColorEditor::RandomColor(bool withAlpha)
{
    uint8_t bytes[4];
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(ZeRandom::Next() & 0xFF);
    const uint8_t alpha = withAlpha ? bytes[0] : static_cast<uint8_t>(m_values[kAlpha]);
    ApplyUserColor(ZeColor::FromRGBA(bytes[3], bytes[2], bytes[1], alpha), true);
    PostChange();
}

void ZeColorEditor::OnRandom()
{
    RandomColor(false);
}

void ZeColorEditor::OnRandomWithAlpha()
{
    RandomColor(true);
}

void ZeColorEditor::LoadProperties(ZeXMLElement& element)
{
    ZePanel::LoadProperties(element);
    // Without the attribute the current colour stays untouched.
    if (element.HasAttribute(ColorKey()))
        SetColor(ZeValueRef<ZeColor>(ZeColor::FromHexString(element.GetAttribute().ToString())), true, true);
}

ZeSize ZeColorEditor::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    return ZeSize{ScaleWidth(32), ScaleHeight(32)};
}

// Writes the colour of the trackers under the same key that LoadState and LoadProperties read.
bool ZeColorEditor::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    element.SetAttribute(ColorKey(), ZeVariant(GetColor()));
    return true;
}

void ZeColorEditor::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    // The constructor clears this flag, so the colour is restored only if the flag has been set
    // since.
    if (!flags.saveSubControlState)
        return;
    // A missing attribute falls back to the target's present colour, so SetColor then just
    // refreshes the controls with it.
    const ZeString text = AttributeText(element, ColorKey(), m_color.target->ToHexString());
    SetColor(ZeValueRef<ZeColor>(ZeColor::FromHexString(text)), true, true);
    // Takes the field's mode from the radio boxes again, as their selection may have changed with
    // the restored state.
    OnModeChanged();
}

// Draws the colour stored in the given preset and not the editor's current one, so a preset can be
// pictured without being loaded.
void ZeColorEditor::GetPresetPicture(ZeXMLElement& preset, ZeBitmap& picture) const
{
    const ZeColor c = ZeColor::FromHexString(AttributeText(preset, ValueKey(), ZeString()));
    picture.SetSize(ScaleWidth(48), ScaleHeight(24));
    picture.Fill(c);
}

bool ZeColorEditor::Presets::GetPresetName(ZeXMLElement& preset, ZeString& text, ZeControl* window)
{
    // The list shows the colour's picture; its hex text stands for it where only text fits.
    (void)window;
    // Parsing the stored text and formatting it again gives each name the form that ToHexString
    // produces.
    text = ZeColor::FromHexString(AttributeText(preset, ValueKey(), ZeString())).ToHexString();
    return true;
}

bool ZeColorEditor::Presets::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                        const ZeString& proposedName)
{
    (void)presetIndex;
    (void)parent;
    (void)alreadyNamed;
    (void)proposedName;
    // Presets keep the colour under "value", unlike the editor's state with "color". The name, the
    // picture and LoadPreset read this same key.
    preset.SetAttribute(ValueKey(), ZeVariant(m_editor.GetColor()));
    return true;
}

bool ZeColorEditor::Presets::LoadPreset(ZeXMLElement& preset, ZeControl* window)
{
    (void)window;
    const ZeString text = AttributeText(preset, ValueKey(), ZeString());
    // The previous box is not updated, so a click on it can return to the colour from before the
    // preset.
    m_editor.SetColor(ZeValueRef<ZeColor>(ZeColor::FromHexString(text)), true, false);
    return true;
}
