// ZeFontSelector and ZeFontListBox: building the chooser, the family list and its previews, the
// font written and shown, the preview paint, state and presets.
#include "graphs/special/ZeFontSelector.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/values/ZeTracker.h"
#include "core/ZeException.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>

namespace
{
// The system-wide font folders of fontconfig: the system's own fonts.
const char* const kSystemFontFolders[] = {"/usr/share/fonts/", "/usr/local/share/fonts/"};

ZeHashedString Key(const char* name)
{
    return ZeHashedString(ZeString::FromUTF8(name));
}

// The lookup also selects the attribute: the readers below call GetAttribute() without a name
// right after it, so no other lookup on the element may come between the two.
bool HasKey(ZeXMLElement& element, const char* name)
{
    return element.HasAttribute(Key(name));
}

ZeString ReadText(ZeXMLElement& element, const char* name)
{
    return HasKey(element, name) ? element.GetAttribute().ToString() : ZeString();
}

double ReadDouble(ZeXMLElement& element, const char* name, double fallback)
{
    return HasKey(element, name) ? element.GetAttribute().ToDouble() : fallback;
}

// A number of the state within low..high; NaN gives the fallback.
double ReadWithin(ZeXMLElement& element, const char* name, double fallback, double low, double high)
{
    const double value = ReadDouble(element, name, fallback);
    // Only NaN differs from itself, and std::clamp would pass it through. Infinity is clamped
    // instead: an infinite height with limits 1 and 200 becomes 200.
    return value == value ? std::clamp(value, low, high) : fallback;
}

// A missing attribute reads as false, any non-zero integer as true.
bool ReadFlag(ZeXMLElement& element, const char* name)
{
    return HasKey(element, name) && element.GetAttribute().ToInt() != 0;
}

ZeTracker* AddTracker(ZeControl* toolbar, const char* id, const char* caption, ZeValueBinding* binding)
{
    auto* tracker = new ZeTracker(toolbar, ZeString::FromUTF8(id), binding, true);
    ZeControlBuilder::AddWithLabel(toolbar, ZeContentPtr(ZeString::FromUTF8(caption), 24), tracker);
    return tracker;
}
} // namespace

// ---- ZeFontListItem ----------------------------------------------------------------------------

ZeFontListItem::ZeFontListItem(ZeControl* list, const ZeString& familyName, const ZeString* familyPath, bool familyBold,
                               bool familyItalic)
    : ZeListBoxItem(ZeContentPtr(familyName, 25))
    , name(familyName)
    , path(familyPath)
    , hasBold(familyBold)
    , hasItalic(familyItalic)
    , m_list(list)
{
    hasCheckBox = 0;
}

// Fixed at 24 to match the list's rowHeight and the height of the preview bitmap drawn in
// GetContent; change the three together.
int32_t ZeFontListItem::MeasureHeight(ZeControl* list, int32_t availableWidth, bool isCurrent)
{
    (void)list;
    (void)availableWidth;
    (void)isCurrent;
    return 24;
}

int32_t ZeFontListItem::CompareText(const ZeString& text) const
{
    return name.CompareNoCase(0, text, 0, 2147483647);
}

// The first successful call draws the family name in its own face and keeps the bitmap in
// m_preview; later calls only wrap that bitmap. The cached picture therefore carries the list's
// colour as it was when the picture was drawn.
ZeContentPtr ZeFontListItem::GetContent() const
{
    if (m_preview)
    {
        ZeContentPtr picture;
        picture.Edit().SetBitmap(m_preview.Get());
        return picture;
    }
    try
    {
        ZeFont font;
        ZeFontDescription description;
        description.name = name;
        description.fallback = true;
        description.height = -16;
        font.SetDescription(description);
        const int32_t textWidth = font.GetTextWidth(name);
        // A name without width leaves nothing to draw a bitmap for, so the plain text below is
        // used.
        if (textWidth > 0)
        {
            // The coverage is drawn white on black, then becomes the alpha of the list's colour.
            ZeRefPtr<ZeBitmap> preview(new ZeBitmap(textWidth, 24));
            // The ground must be opaque black: with white text on it, each channel of a pixel
            // equals the glyph's coverage there, and the loop below can read it from red.
            preview->Fill(ZeColor::FromRGBA(0, 0, 0, 255));
            ZeDrawerToZeBitmap drawer(preview.Get());
            // Rectangles include their last row and column, hence textWidth - 1 and 23 for a
            // bitmap of textWidth x 24.
            drawer.SetClipRect(ZeRect{0, 0, textWidth - 1, 23});
            drawer.AlignedTextOutDirect(font, ZeRect{0, 0, textWidth - 1, 23}, name,
                                        ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine,
                                        ZeColor::FromRGBA(255, 255, 255, 255), BlendMode::AlphaBlend);
            ZeColor color = m_list ? m_list->GetColor(1) : ZeColor::FromRGBA(255, 255, 255, 255);
            // A fully transparent list colour would make each pixel invisible, since 255 * (0 + 1)
            // >> 8 is 0. Opaque white takes its place.
            if (color.a == 0)
                color = ZeColor::FromRGBA(255, 255, 255, 255);
            for (int32_t y = 0; y < 24; ++y)
            {
                uint32_t* row = preview->GetRow(y);
                for (int32_t x = 0; x < textWidth; ++x)
                {
                    ZeColor c = color;
                    // Adding 1 to the alpha makes the shift by 8 exact at the top: coverage 255
                    // with alpha 255 gives 255 * 256 >> 8 = 255. Coverage 128 with alpha 127 gives
                    // 128 * 128 >> 8 = 64.
                    c.a = static_cast<uint8_t>((ZeColor::FromUInt32(row[x]).r * (color.a + 1)) >> 8);
                    row[x] = c.ToUInt32();
                }
            }
            preview->SetModified();
            m_preview = preview;
            ZeContentPtr picture;
            picture.Edit().SetBitmap(m_preview.Get());
            return picture;
        }
    }
    catch (const ZeException&)
    {
    }
    // Reached when the name has no width or the font throws. The row then shows its name as
    // ordinary text, and because the cache stays empty the next call tries the face again.
    m_preview.Reset();
    return ZeContentPtr(name, 25);
}

// ---- ZeFontListBox -----------------------------------------------------------------------------

ZeFontListBox::ZeFontListBox(ZeControl* parent, const ZeString& id, bool all)
    : ZeListBox(parent, id)
    , includeAll(all)
{
    rowHeight = 24;
    Fill();
}

// A plain prefix test. The folder names end in a slash, so "/usr/share/fonts-extra/a.ttf" does not
// count as lying in "/usr/share/fonts/".
bool ZeFontListBox::IsSystemFontPath(const ZeString& path)
{
    for (const char* folder : kSystemFontFolders)
    {
        const ZeString f = ZeString::FromUTF8(folder);
        if (path.Length() >= f.Length() && path.Mid(0, f.Length()) == f)
            return true;
    }
    return false;
}

void ZeFontListBox::Fill()
{
    ClearItems();
    ZeArray<ZeFontFamily> families;
    ZeFont::GetSystemFontFamilies(families);
    for (const ZeFontFamily& family : families)
    {
        // A family without a path cannot be placed in a folder and is kept. With includeAll set,
        // the folder test is skipped altogether.
        if (!includeAll && family.path != nullptr && !IsSystemFontPath(*family.path))
            continue;
        AddItem(new ZeFontListItem(this, family.faceName, family.path, family.hasBold, family.hasItalic));
    }
    Invalidate();
}

// Gives an empty string when nothing is selected, which GetFont turns into an exception. The cast
// relies on Fill, which adds ZeFontListItem rows only.
ZeString ZeFontListBox::GetSelectedName() const
{
    const int32_t index = GetSelection();
    if (index < 0 || index >= GetItems().GetCount())
        return ZeString();
    return static_cast<const ZeFontListItem*>(GetItems().GetItem(index))->name;
}

// ---- ZeFontSelector ----------------------------------------------------------------------------

const char* const ZeFontSelector::kSampleText =
    "ABCDEFGHIJKLMNOPQRSTUVQXYZ\n"
    "abcdefghijklmnopqrstuvqxyz\n"
    "+-*/!?.,={}()@#$%^&\n"
    "\n"
    "The quick brown fox jumps over the lazy dog while the evening light falls across the valley. "
    "Every line of this preview shows how the chosen face, its size and its spacing read in ordinary "
    "text.\n"
    "A font that looks well in a heading may tire the eye in a long paragraph, so look at both before "
    "you settle on one; small sizes show the hinting, large ones the shapes of the letters.";

ZeFontSelector::ZeFontSelector(ZeControl* parent, const ZeString& id, double maximumSize)
    : ZePanel(parent, id, true)
    , m_presetObject(*this)
    , m_maximumSize(maximumSize)
{
    m_presets.SetupWithFiles(&m_presetObject, ZeString("FontSelector"), this, ZeString("Font preset"),
                             ZeString("zefontpreset"), ZeString("Load font preset"), ZeString("Save font preset"),
                             ZeString());
    // The preset bar in the caption: Random, the preset selector, Copy and Paste, Load and Save. On
    // a narrow page the bar's last buttons move into the caption's overflow menu rather than
    // widening the page.
    ZePresetBar::CreateControlsWithFiles(m_presets, this, 1, true);
    for (ZeCaptionButton* button : captionButtons)
        button->mayOverflow = true;
    // The chooser's own attributes hold every setting; its children keep no state of their own.
    flags.saveSubControlState = false;

    auto* side = ZeSideLayout::ZeSideLayout_Left(this);
    auto* toolbar = new ZeControl(this, ZeString("toolbar"));
    toolbar->controlType = 0;
    side->AddControl(toolbar);

    new ZeLayoutGrid(toolbar, 2);
    // The bindings point at this object's own fields, so a moved tracker changes the value GetFont
    // reads, with no copying in between. Each binding takes its limits and then its default;
    // LoadState repeats those of height, width and space, so change them in both places.
    ZeTracker* trackers[5] = {
        AddTracker(toolbar, "height", "Height",
                   new ZeValueBindingDouble(ZeValueRef<double>(&height), 1.0, maximumSize, 20.0)),
        AddTracker(toolbar, "width", "Width",
                   new ZeValueBindingDouble(ZeValueRef<double>(&width), 0.0, maximumSize, 0.0)),
        AddTracker(toolbar, "space", "Space", new ZeValueBindingDouble(ZeValueRef<double>(&space), 0.0, 32.0, 0.0)),
        AddTracker(toolbar, "VerticalShift", "Vertical shift",
                   new ZeValueBindingInt(ZeValueRef<int32_t>(&verticalShift), -32, 32, 0)),
        AddTracker(toolbar, "VerticalSpace", "Vertical space",
                   new ZeValueBindingInt(ZeValueRef<int32_t>(&verticalSpace), -32, 32, 0)),
    };

    auto* fileRow = ZeSideLayout::ZeSideLayout_Top(toolbar);
    fileRow->AddControl(
        new ZeLabel(toolbar, ZeString("userfontpathstatic"), ZeContentPtr(ZeString("User font"), 24), false));
    userFontPath = new ZeEdit(toolbar, ZeString("userfontpath"), ZeString(), false);
    fileRow->AddControl(userFontPath);
    ZeContentPtr loadContent = ZeContentPtr_LiteralIcon(nullptr, kZeIconLoad);
    auto* loadButton = new ZeButton(toolbar, ZeString("loaduserfontbutton"), loadContent);
    fileRow->AddControl(loadButton);
    loadButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ChooseUserFont(); });

    auto* styleRow = ZeSideLayout::ZeSideLayout_Top(toolbar);
    boldButton = new ZeButton(toolbar, ZeString("bold"), ZeContentPtr(ZeString("B"), 24));
    boldButton->SetFont(1);
    italicButton = new ZeButton(toolbar, ZeString("italic"), ZeContentPtr(ZeString("I"), 24));
    italicButton->SetFont(2);
    for (ZeButton* b : {boldButton, italicButton})
    {
        b->switchable = true;
        styleRow->AddControl(b);
    }
    // The buttons switch the bold and italic fields directly. Code that writes these fields itself
    // has to repaint the buttons, as SetFont does.
    boldButton->BindSwitched(&bold);
    italicButton->BindSwitched(&italic);

    fontList = new ZeFontListBox(this, ZeString("fontlistbox"), true);
    fontList->minimalClientSize = ZeSize{200, 192};
    side->AddControl(fontList);
    // A new chooser shows a family that exists, so a host that applies it at once gets a font.
    fontList->SelectByText(ZeString("DejaVu Sans"), false);
    // Without that family the first one in the list is taken; only an empty list leaves the
    // chooser without a selection.
    if (fontList->GetSelection() < 0 && fontList->GetItems().GetCount() > 0)
        fontList->SelectIndex(0, false);

    // The handlers are attached after the initial selection, so setting up the chooser does not
    // run OnSettingsChanged.
    for (ZeControl* c : trackers)
        c->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSettingsChanged(); });
    for (ZeControl* c : {static_cast<ZeControl*>(userFontPath), static_cast<ZeControl*>(boldButton),
                         static_cast<ZeControl*>(italicButton)})
        c->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSettingsChanged(); });
    fontList->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSettingsChanged(); });
}

ZeFontSelector::~ZeFontSelector() = default;

void ZeFontSelector::ChooseUserFont()
{
    // No filter: a font file may carry any extension.
    ZeString path = userFontPath->GetText();
    // The path in the edit is passed in and overwritten with the choice. When the dialog returns
    // false, the edit and the settings stay as they were.
    if (!ZeSelectFile(this, ZeString("UserFont"), false, ZeString("Locate a font file"), nullptr, ZeString(), path))
        return;
    userFontPath->SetText(path);
    OnSettingsChanged();
}

// The common end of each user change and of LoadState: it repaints the preview and posts one event
// for the whole chooser. Listeners then call GetFont to obtain the result.
void ZeFontSelector::OnSettingsChanged()
{
    Invalidate();
    // Both styles stay available for a user font too, because GetFont passes bold and italic to
    // the file loader as well.
    boldButton->SetEnabled(true);
    italicButton->SetEnabled(true);
    ZeControlEventArgs args;
    // Listeners see the chooser as the sender, not the tracker, button or edit that caused the
    // change.
    args.control = this;
    ChangeEvent.Post(args);
}

// Builds the font from the current settings. A path in the edit wins over the list selection. It
// can throw ZeException, and by then the caller's font has already been cleared, so a caller that
// wants to keep its old font should pass a fresh one, as PaintContents does.
void ZeFontSelector::GetFont(ZeFont& font)
{
    font.Clear();
    const ZeString path = userFontPath->GetText();
    if (!path.IsEmpty())
    {
        ZeFileStream stream(path, ZeFileStream::kRead);
        font.LoadFaceFromStream(stream, bold, italic, height, width);
    }
    else
    {
        const ZeString family = fontList->GetSelectedName();
        // Happens when the list is empty or nothing is selected.
        if (family.IsEmpty())
            throw ZeException("", "No font is available.");
        ZeFontDescription description;
        description.name = family;
        description.bold = bold;
        description.italic = italic;
        description.fallback = true;
        description.height = height;
        description.width = width;
        font.SetDescription(description);
    }
    // The font counts spacing in 1/64 units and SetFont divides by 64 again: 1.5 becomes 96 and
    // returns as 1.5, while 0.3 is rounded to 19 and returns as 0.296875.
    font.SetCharacterSpacing(static_cast<int32_t>(std::lround(static_cast<float>(space) * 64.0f)));
    font.SetVerticalShift(verticalShift);
    font.SetVerticalSpace(verticalSpace);
}

// The reverse of GetFont: it spreads a font's properties over the controls. It does not call
// OnSettingsChanged itself, so a caller should not count on an event for the new font.
void ZeFontSelector::SetFont(ZeFont& font)
{
    ZeFontFace* face = font.GetFace();
    const ZeString path = face ? face->GetPath() : ZeString();
    // A font without a file path, or one from a known font folder, is shown as a family in the
    // list. Any other file is shown by its path. The path edit is emptied in the first case
    // because GetFont would otherwise prefer the old path.
    if (path.IsEmpty() || ZeFontListBox::IsSystemFontPath(path) || ZeFont::IsFontFolder(path))
    {
        userFontPath->SetText(ZeString());
        if (face)
        {
            fontList->SelectByText(face->GetFaceName(), false);
            bold = face->IsBold();
            italic = face->IsItalic();
        }
        else
        {
            // Without a loaded face the description is the only source for name and style; the
            // sizes below follow the same rule.
            fontList->SelectByText(font.GetDescription().name, false);
            bold = font.GetDescription().bold;
            italic = font.GetDescription().italic;
        }
        // The fields were written behind the buttons' backs, so their switched look has to be
        // redrawn.
        boldButton->Invalidate();
        italicButton->Invalidate();
    }
    else
        userFontPath->SetText(path);
    const double faceWidth = face ? face->GetWidth() : font.GetDescription().width;
    const double faceHeight = face ? face->GetHeight() : font.GetDescription().height;
    // Raised to the lower limits of the trackers: a width of -1 becomes 0, a height of 0 becomes
    // 1.
    width = std::max(0.0, faceWidth);
    height = std::max(1.0, faceHeight);
    space = std::max(0.0, font.GetCharacterSpacing() / 64.0);
    verticalShift = font.GetVerticalShift();
    verticalSpace = font.GetVerticalSpace();
    Invalidate();
}

ZeSize ZeFontSelector::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    return ZeSize{ScaleWidth(256), ScaleHeight(64)};
}

void ZeFontSelector::PaintContents(ZeDrawer& drawer)
{
    ZeRect r = clientRect;
    r.x1 += 4;
    r.y1 += 4;
    r.x2 -= 4;
    r.y2 -= 4;
    // The corners are inclusive, so a client area 8 pixels wide gives x1 = 4 and x2 = 3 and
    // nothing is drawn; 9 pixels leave one column.
    if (r.x2 < r.x1 || r.y2 < r.y1)
        return;
    // Kept so that both the normal and the failing path hand the drawer back with the clip it came
    // with.
    const ZeRect savedClip = drawer.GetClipRect();
    try
    {
        ZeFont font;
        // The font is built anew for each paint, so the preview always follows the fields. A
        // missing or unreadable font file ends in the handler below instead of leaving the paint
        // method.
        GetFont(font);
        ZeFontFace* face = font.GetFace();
        // The larger of the two measures is used, so the guides enclose the full glyph height.
        // Without a face the height is 0 and the guides are skipped; the loop below needs a
        // positive step to end.
        const int32_t lineHeight = face ? std::max(face->GetAscent() + face->GetDescent(), face->GetLineHeight()) : 0;
        if (lineHeight > 0)
        {
            ZeColor guide = GetColor(1);
            // Scales the guide to about a third of the text colour's alpha: 255 gives 256 * 80 /
            // 256 = 80, and 0 stays 0.
            guide.a = static_cast<uint8_t>(((guide.a + 1) * 80) / 256);
            // Marks the first and last pixel row of each text line. With y1 = 4 and a line height
            // of 20 the rows are 4 and 23, then 24 and 43. A last row below the area is left out.
            for (int32_t y = r.y1; y <= r.y2;)
            {
                drawer.FillRectangle(ZeRect{r.x1, y, r.x2, y}, guide, BlendMode::AlphaBlend);
                y += lineHeight;
                if (y - 1 <= r.y2)
                    drawer.FillRectangle(ZeRect{r.x1, y - 1, r.x2, y - 1}, guide, BlendMode::AlphaBlend);
            }
        }
        // Drawn after the guides so that the letters lie on top of them.
        drawer.AlignedTextOut(font, r, ZeString::FromUTF8(kSampleText), 0, GetColor(0), BlendMode::AlphaBlend);
    }
    catch (const ZeException&)
    {
        // The exception may have come in the middle of drawing, so the clip is put back before the
        // message is written.
        drawer.SetClipRect(savedClip);
        if (ZeFont* standard = ZeControl::GetFont())
            drawer.AlignedTextOut(*standard, r, ZeString("Image is not available."),
                                  ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine | 1, GetColor(0),
                                  BlendMode::AlphaBlend);
    }
    drawer.SetClipRect(savedClip);
}

// Writes either the path or the face with its two style flags, never both, since LoadState uses
// the presence of a path to tell the two forms apart.
bool ZeFontSelector::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    const ZeString path = userFontPath->GetText();
    if (!path.IsEmpty())
        element.SetAttribute(Key("path"), ZeVariant(path));
    else
    {
        element.SetAttribute(Key("face"), ZeVariant(fontList->GetSelectedName()));
        element.SetAttribute(Key("bold"), ZeVariant(static_cast<int32_t>(bold)));
        element.SetAttribute(Key("italic"), ZeVariant(static_cast<int32_t>(italic)));
    }
    element.SetAttribute(Key("height"), ZeVariant(height));
    // Zero is LoadState's fallback for width and space, so leaving them out loses nothing and
    // keeps the element short.
    if (std::fabs(width) >= 1e-10)
        element.SetAttribute(Key("width"), ZeVariant(width));
    if (space != 0.0)
        element.SetAttribute(Key("space"), ZeVariant(space));
    return true;
}

void ZeFontSelector::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    const ZeString path = ReadText(element, "path");
    if (!path.IsEmpty())
        userFontPath->SetText(path);
    else
    {
        const ZeString face = ReadText(element, "face");
        // With neither path nor face the element holds no font: the current settings stay
        // untouched and no change event is posted from here.
        if (face.IsEmpty())
            return;
        // The path must go, or GetFont would keep loading the user font and ignore the selected
        // face.
        userFontPath->SetText(ZeString());
        fontList->SelectByKey(face, false);
        bold = ReadFlag(element, "bold");
        italic = ReadFlag(element, "italic");
    }
    // Within the trackers' ranges: an infinite height never finished sizing the preview's font.
    height = ReadWithin(element, "height", 20.0, 1.0, m_maximumSize);
    // A missing attribute gives the default, not the current value. This is what brings back the
    // zero that SaveState left out.
    width = ReadWithin(element, "width", 0.0, 0.0, m_maximumSize);
    space = ReadWithin(element, "space", 0.0, 0.0, 32.0);
    Invalidate();
    // Comes last, so that a listener calling GetFont from the event finds all the loaded values in
    // place.
    OnSettingsChanged();
}
