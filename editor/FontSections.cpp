// The font pages and the stored form of the standard fonts.
#include "editor/FontSections.h"

#include "controls/ZeStyleConfiguration.h"
#include "controls/edit/ZeEdit.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "drawing/ZeDrawer.h"
#include "editor/EditorStrings.h"
#include "editor/SectionImageExport.h"
#include "editor/SectionPreviews.h"
#include "editor/StyleEditorWindow.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/special/ZeFontSelector.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLKeywords.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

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

// The text after the last '\\', else after the last '/', else the whole path.
ZeString FileNameOf(const ZeString& path)
{
    int32_t slash = path.ReverseFindChar(u'\\', path.Length() - 1);
    if (slash < 0)
        slash = path.ReverseFindChar(u'/', path.Length() - 1);
    return path.Mid(slash + 1, path.Length() - slash - 1);
}

// Whether both paths name one existing file.
bool IsSameFile(const ZeString& first, const ZeString& second)
{
    std::error_code failure;
    return std::filesystem::equivalent(std::filesystem::path(first.ToUTF8()), std::filesystem::path(second.ToUTF8()),
                                       failure) &&
           !failure;
}

// Whether two files hold the same bytes.
bool HaveSameBytes(const ZeString& first, const ZeString& second)
{
    std::ifstream a(first.ToUTF8(), std::ios::binary);
    std::ifstream b(second.ToUTF8(), std::ios::binary);
    if (!a || !b)
        return false;
    return std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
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

namespace
{
// The id and path below the output folder of a font file in the running save: the ones it already
// got when another role wrote the same file (answers true: nothing to copy), else the proposed ones,
// each numbered from 2 on while another file holds it.
bool TakeFontFileName(std::vector<FontsSection::SavedFontFile>& saved, const ZeString& source, ZeString& id,
                      ZeString& relative)
{
    // The same file, or a copy of it (a system font beside one imported from a style), is written once.
    for (const FontsSection::SavedFontFile& file : saved)
        if (file.source == source || (file.id == id && HaveSameBytes(file.source, source)))
        {
            id = file.id;
            relative = file.relativePath;
            return true;
        }
    const auto idTaken = [&](const ZeString& candidate)
    {
        for (const FontsSection::SavedFontFile& file : saved)
            if (file.id == candidate)
                return true;
        return false;
    };
    const auto pathTaken = [&](const ZeString& candidate)
    {
        for (const FontsSection::SavedFontFile& file : saved)
            if (file.relativePath == candidate)
                return true;
        return false;
    };
    const ZeString baseId = id;
    const int32_t dot = relative.ReverseFindChar(u'.', relative.Length() - 1);
    const int32_t slash = relative.ReverseFindChar(u'/', relative.Length() - 1);
    const bool hasExtension = dot > slash;
    const ZeString stem = hasExtension ? relative.Mid(0, dot) : relative;
    const ZeString extension = hasExtension ? relative.Mid(dot, relative.Length() - dot) : ZeString();
    for (int32_t number = 2; idTaken(id); ++number)
        id = Concat(baseId, ZeString::FromInteger(number));
    for (int32_t number = 2; pathTaken(relative); ++number)
        relative = Concat(stem, ZeString::FromInteger(number), extension);
    saved.push_back({source, id, relative});
    return false;
}
} // namespace

// [SECTION] One standard font

static_assert(FontSection::kFontCount == kZeStdFontCount, "one section per standard font");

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

void FontSection::OnValuesChanged()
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
    // A font file chosen in the chooser is read through a stream, so its face knows no path: the
    // chooser's path is the file to write.
    ZeString path = chooser->userFontPath->GetText();
    if (path.IsEmpty() && face)
        path = face->GetPath();
    if (!path.IsEmpty())
    {
        ZeString id = FontIdOfPath(path);
        ZeString relative = Concat(ZeString("fonts/"), FileNameOf(path));
        bool written = false;
        if (auto* owner = dynamic_cast<FontsSection*>(GetParentItem()); owner && owner->savedFonts)
            written = TakeFontFileName(*owner->savedFonts, path, id, relative);
        own->SetAttribute(ZeHashedString("id"), ZeVariant(id));
        ZeFile::CreateDirectory(Concat(outputFolder, ZeString("/fonts")));
        if (!systemFont)
            AddResourceEntry(relative, element, id);
        const ZeString target = Concat(outputFolder, ZeString("/"), relative);
        // A font chosen from the style's own "fonts" folder is already in place: copying a file onto
        // itself would empty it.
        if (!written && !IsSameFile(path, target))
            ZeFile::CopyFile(path, target);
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
    // The page is titled with its section's name.
    editorPage->SetCaption(label.GetText(), 2);
    presets->SetupWithFiles(this, ZeString("ZeVellumar_Fonts"), editorPage, ZeString("Standard fonts"),
                            ZeString("zestdfonts"), ZeString("Load the standard fonts"),
                            ZeString("Save the standard fonts"), ZeString());
    AddSectionPresetButtons(*presets, editorPage);

    for (int32_t i = 0; i < FontSection::kFontCount; ++i)
    {
        const char* word = kZeStdFontNames[i];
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

void FontsSection::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    std::vector<SavedFontFile> written;
    savedFonts = &written;
    try
    {
        KeyedTreeItem::Save(outputFolder, element);
    }
    catch (...)
    {
        savedFonts = nullptr;
        throw;
    }
    savedFonts = nullptr;
}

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
