// The font pages and the stored form of the standard fonts.
#include "editor/FontSections.h"

#include "controls/ZeStyleConfiguration.h"
#include "controls/edit/ZeEdit.h"
#include "drawing/ZeDrawer.h"
#include "core/ZeException.h"
#include "core/ZeFile.h"
#include "core/ZeVariant.h"
#include "editor/EditorStrings.h"
#include "editor/SectionImageExport.h"
#include "editor/SectionPreviews.h"
#include "editor/StyleEditorWindow.h"
#include "graphics/ZeFont.h"
#include "graphs/ZeFontSelector.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeLayout.h"
#include "io/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

#include <algorithm>

namespace
{
constexpr uint8_t kLabelOption = 24;

ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kLabelOption);
}

// A chooser without a user font file and without a selected family would have nothing to apply:
// it is put on the family a new chooser starts with.
void EnsureFamily(ZeFontSelector& chooser)
{
    if (!chooser.userFontPath->GetText().IsEmpty() || chooser.fontList->GetSelection() >= 0)
        return;
    chooser.fontList->SelectByText(ZeString("DejaVu Sans"), false);
    if (chooser.fontList->GetSelection() < 0 && chooser.fontList->GetItems().GetCount() > 0)
        chooser.fontList->SelectIndex(0, false);
}

// Applies the chooser to the font; a failure goes to the error box and the font keeps whatever
// state the failed application left.
void ApplyToFont(ZeFontSelector& chooser, ZeFont& font)
{
    try
    {
        EnsureFamily(chooser);
        chooser.GetFont(font);
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(chooser.window, ZeContentPtr(failure.GetMessage(), kLabelOption), ZeString());
    }
}

// A chooser as the font pages show it: drawn as a panel, titled, its children's and caption
// switches' states kept with its own.
ZeFontSelector* MakeChooser(ZeControl* page, const char* title)
{
    auto* chooser = new ZeFontSelector(page, ZeString("fontselector"), 100.0);
    chooser->flags.saveSubControlState = true;
    chooser->controlType = 3;
    chooser->SetCaption(ZeString::FromUTF8(title), 2);
    return chooser;
}

ZeCaptionButton* AddSwitch(ZeControl* chooser, const char* id, const char* caption, bool* flag)
{
    auto* button = new ZeCaptionButton(ZeString::FromUTF8(id), Text(caption), false,
                                       flag ? ZeBoolBinding::Outside(flag) : ZeBoolBinding());
    button->savesState = flag != nullptr;
    chooser->AddCaptionButton(button);
    return button;
}

void AddPresetButtons(ZePresetManager& presets, ZeControl* panel)
{
    if (ZeBaseStyleConfiguration::PresetButtonsFactory factory = ZeBaseStyleConfiguration::GetPresetButtonsFactory())
        factory(presets, panel);
}

// The text after the last '\\', else after the last '/', else the whole path.
ZeString FileNameOf(const ZeString& path)
{
    int32_t slash = path.ReverseFindChar(u'\\', path.Length() - 1);
    if (slash < 0)
        slash = path.ReverseFindChar(u'/', path.Length() - 1);
    return path.Mid(slash + 1, path.Length() - slash - 1);
}

// The sizes the font setup tries.
constexpr int32_t kSmallestSize = 5;
constexpr int32_t kLargestSize = 99;

// The font's line height in pixels: the larger of its face's line spacing and ascent plus descent.
int32_t LineHeightOf(const ZeFont& font) noexcept
{
    const ZeFontFace* face = font.GetFace();
    return face ? std::max(face->GetLineHeight(), face->GetAscent() + face->GetDescent()) : 0;
}

bool IsAsciiLetterOrDigit(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}
} // namespace

// [SECTION] One standard font

const char* const FontSection::kFontKeys[kFontCount] = {"normal", "bold",   "italic", "small",
                                                        "large1", "large2", "large3", "large4"};

FontSection::FontSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                         ZeFont& editedFont)
    : TreeItem(entryKey, label, false)
    , font(editedFont)
{
    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->controlType = 0;
    chooser = MakeChooser(editorPage, "Font settings");
    editorPage->SetOverlayControl(chooser);
    chooser->ChangeEvent.AddHandler(editorPage, [this](ZeControlEventArgs&) { ApplyChooser(); });
    ApplyChooser();
    AddSwitch(chooser, "enablesystemfont", "System font", &systemFont);
}

FontSection::~FontSection() = default;

void FontSection::ApplyChooser()
{
    ApplyToFont(*chooser, font);
    if (page)
        page->Invalidate();
}

void FontSection::OnChanged()
{
    EnsureFamily(*chooser);
}

ZeString FontSection::FontIdOfPath(const ZeString& path)
{
    const ZeString fileName = FileNameOf(path);
    const int32_t dot = fileName.ReverseFindChar(u'.', fileName.Length() - 1);
    const ZeString base = dot < 0 ? fileName : fileName.Mid(0, dot);
    ZeString id("font");
    for (int32_t i = 0; i < base.Length(); ++i)
        if (IsAsciiLetterOrDigit(base[i]))
            id.AppendChar(base[i]);
    return id;
}

void FontSection::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    // The font follows the chooser once more; the chooser always has a family to give.
    EnsureFamily(*chooser);
    chooser->GetFont(font);

    ZeXMLElement* own = element.AddSubItem(key);
    ZeFontFace* face = font.GetFace();
    const ZeString path = face ? face->GetPath() : ZeString();
    if (!path.IsEmpty())
    {
        const ZeString id = FontIdOfPath(path);
        const ZeString fileName = FileNameOf(path);
        own->SetAttribute(ZeHashedString("id"), ZeVariant(id));
        const ZeString relative = Concat(ZeString("fonts/"), fileName);
        ZeFile::CreateDirectory(Concat(outputFolder, ZeString("/fonts")));
        if (!systemFont)
            AddResourceEntry(relative, element, id);
        ZeFile::CopyFile(path, Concat(outputFolder, ZeString("/"), relative));
    }
    own->SetAttribute(ZeHashedString("width"), ZeVariant(chooser->width));
    own->SetAttribute(ZeHashedString("height"), ZeVariant(chooser->height));
    if (font.GetCharacterSpacing() != 0)
        own->SetAttribute(ZeHashedString("spacebetweenchars"),
                          ZeVariant(static_cast<float>(font.GetCharacterSpacing()) / 64.0f));
    if (font.GetVerticalShift() != 0)
        own->SetAttribute(ZeHashedString("verticalshift"), ZeVariant(font.GetVerticalShift()));
    if (font.GetVerticalSpace() != 0)
        own->SetAttribute(ZeHashedString("verticalspace"), ZeVariant(font.GetVerticalSpace()));
    if (chooser->bold)
        own->SetAttribute(ZeHashedString("bold"), ZeVariant(true));
    if (chooser->italic)
        own->SetAttribute(ZeHashedString("italic"), ZeVariant(true));
    if (systemFont)
    {
        ZeXMLElement* faceElement = own->AddSubItem(ZeString("face"));
        faceElement->SetAttribute(ZeHashedString("name"), ZeVariant(face ? face->GetFaceName() : ZeString()));
        if (chooser->bold)
            faceElement->SetAttribute(ZeHashedString("bold"), ZeVariant(true));
        if (chooser->italic)
            faceElement->SetAttribute(ZeHashedString("italic"), ZeVariant(true));
    }
}

// [SECTION] The "Fonts" page

FontsSection::FontsSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                           EditedStyleSettings& settings)
    : KeyedTreeItem(entryKey, label, false)
    , presets(std::make_unique<ZePresetManager>())
    , templateFont(std::make_unique<ZeFont>())
{
    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->controlType = 3;
    editorPage->SetCaptionType(2);
    presets->SetupWithFiles(this, ZeString("ZeVellumar_Fonts"), editorPage, ZeString("Standard fonts"),
                            ZeString("zestdfonts"), ZeString("Load the standard fonts"),
                            ZeString("Save the standard fonts"), ZeString());
    AddPresetButtons(*presets, editorPage);

    for (int32_t i = 0; i < FontSection::kFontCount; ++i)
    {
        const char* word = FontSection::kFontKeys[i];
        fonts[i] = new FontSection(ZeString::FromUTF8(word), Text(word), editorWindow, *settings.fonts[i]);
        Add(fonts[i]);
    }

    templateChooser = MakeChooser(editorPage, "Automatic font face setup");
    (new ZeSideLayout(editorPage, 3))->AddControl(templateChooser);
    templateChooser->ChangeEvent.AddHandler(editorPage, [this](ZeControlEventArgs&)
                                            { ApplyToFont(*templateChooser, *templateFont); });
    ApplyToFont(*templateChooser, *templateFont);
    AddSwitch(templateChooser, "enablesystemfont", "System font", &templateSystemFont);
    AddSwitch(templateChooser, "setup", "Setup all fonts", nullptr)
        ->ClickEvent.AddHandler(editorPage, [this](ZeControlEventArgs&) { SetupAllFonts(); });
}

FontsSection::~FontsSection() = default;

void FontsSection::SetupAllFonts()
{
    // Fonts 1 and 3 to 7 bold, 2 italic, 0 regular.
    static constexpr bool kBold[FontSection::kFontCount] = {false, true, false, true, true, true, true, true};
    static constexpr bool kItalic[FontSection::kFontCount] = {false, false, true, false, false, false, false, false};
    try
    {
        EnsureFamily(*templateChooser);
        templateChooser->GetFont(*templateFont);
        ZeFontFace* templateFace = templateFont->GetFace();
        const ZeString typeface = templateFace ? templateFace->GetFaceName() : templateFont->GetDescription().name;
        const double templateHeight = templateChooser->height;
        const double ratio = templateHeight > 0.0 ? templateChooser->width / templateHeight : 0.0;
        for (int32_t k = 0; k < FontSection::kFontCount; ++k)
        {
            ZeFont& font = fonts[k]->font;
            ZeFontDescriptor typefaceFile;
            ZeFont::GetSystemFontDescriptor(typeface, kBold[k], kItalic[k], true, typefaceFile);
            typefaceFile.SetBold(kBold[k]);
            typefaceFile.SetItalic(kItalic[k]);
            // The smallest size whose lines are as tall as the template's height; comparing with the
            // candidate size itself would stop at 5 for nearly every face.
            for (int32_t size = kSmallestSize; size <= kLargestSize; ++size)
            {
                font.SetFace(typefaceFile, size, size * ratio);
                font.SetCharacterSpacing(templateFont->GetCharacterSpacing());
                font.SetVerticalShift(templateFont->GetVerticalShift());
                font.SetVerticalSpace(templateFont->GetVerticalSpace());
                if (LineHeightOf(font) >= templateHeight)
                    break;
            }
            fonts[k]->chooser->SetFont(font);
        }
    }
    catch (const ZeException& failure)
    {
        // The fonts set up so far keep their new settings.
        ShowErrorBox(templateChooser->window, ZeContentPtr(failure.GetMessage(), kLabelOption), ZeString());
    }
    if (page)
        page->RequestRepaint();
}

// [SECTION] The fonts preview

const char* const FontsSection::kSampleSentence =
    "The quick brown fox jumps over the lazy dog while five boxing wizards jump quickly, and a jovial sphinx of black "
    "quartz judges my vow as a gentle zephyr drifts over the quiet meadows at sunset.";

ZeRect FontsSection::PaintPreview(TreeItemEditor& editorPage, ZeDrawer& drawer, ZeRect rect)
{
    (void)editorPage;
    constexpr uint8_t kOneLineTopLeft = ZeDrawer::kAlignOneLine;
    const ZeColor white = ZeColor::FromRGBA(255, 255, 255, 255);
    for (FontSection* entry : fonts)
    {
        if (!entry || !entry->font.HasFace())
            continue;
        const int32_t height = PreviewFontHeight(&entry->font);
        const ZeString pattern =
            Concat(ZeString("'"), entry->key,
                   ZeString("' : ABCDEFGHIJKLMNOPQRSTUVWXYZ, Some numbers : 0123456789, !@#$%&^*()[]{},."));
        drawer.AlignedTextOut(entry->font, rect, pattern, kOneLineTopLeft, white, BlendMode::AlphaBlend);
        rect.y1 += height;
        drawer.AlignedTextOut(entry->font, rect, ZeString::FromUTF8(kSampleSentence), kOneLineTopLeft, white,
                              BlendMode::AlphaBlend);
        rect.y1 += height + 20;
    }
    return rect;
}
