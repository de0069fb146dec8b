// ZeDocumentationGenerator: control sections, window documentation, the index page and its PDF,
// window screenshots and the control-structure file.
//
// [SECTION] Text helpers
// [SECTION] Marks and names
// [SECTION] Pictures
// [SECTION] Control sections
// [SECTION] Windows and pop-ups
// [SECTION] Page and run
// [SECTION] Screenshots and control structure
// [SECTION] Registration
#include "tools/ZeDocumentationGenerator.h"

#include "controls/panels/ZeCaptionPanel.h"
#include "controls/panels/ZeTabSet.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/module/ZeModule.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeHelpTextToHTML.h"
#include "graphics/ZeBitmap.h"
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

// Keys of extra texts for the index page. WriteIndexPage looks them up through GetText while it
// writes: the first list goes right before the documented window, the second right after it, the
// third after the "Used controls" part. The lists are shared by all runs, so a key stays in force
// for each later page.
ZeArray<ZeString> ZeDocumentationGenerator::TextKeysBeforeMain;
ZeArray<ZeString> ZeDocumentationGenerator::TextKeysAfterMain;
ZeArray<ZeString> ZeDocumentationGenerator::TextKeysAtEnd;

namespace
{
// [SECTION] Text helpers

constexpr uint32_t kHelpRootTag = ZeMakeTag("DHRT");
// Both tags mark a control by the mere presence of a property slot; HasSlot does not look at the
// stored value.
constexpr uint32_t kPluginEditorTag = ZeMakeTag("DPEW");
constexpr uint8_t kMessageTextFlags = 0x18;
/// The pop-up window's control type; with "window", "panel" and "control" the big kinds.
constexpr int32_t kPopupType = 23;
// The trailing blank belongs to the prefix, so that removing it leaves the bare product name
// without a gap in front.
constexpr const char16_t* kCompanyPrefix = u"KorvantaProduction ";

std::string U8(const ZeString& text)
{
    return text.ToUTF8();
}

ZeString FromU8(const std::string& text)
{
    return ZeString::FromUTF8(text.c_str());
}

char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

/// The first place of needle (lower-case ASCII) in text from start, ASCII case ignored.
size_t FindAscii(const std::u16string& text, std::u16string_view needle, size_t start = 0)
{
    if (needle.size() > text.size())
        return std::u16string::npos;
    for (size_t at = start; at + needle.size() <= text.size(); ++at)
    {
        // The text's character is lowered but the needle's is not: a needle with a capital letter
        // would match nothing. That is why RemoveCompanyName lowers its prefix before it searches.
        size_t i = 0;
        while (i < needle.size() && LowerAscii(text[at + i]) == needle[i])
            ++i;
        if (i == needle.size())
            return at;
    }
    return std::u16string::npos;
}

// Removes the prefix wherever it stands, not just at the start. The search goes on at the place of
// the erased text, because a second prefix may have moved up to exactly there.
ZeString RemoveCompanyName(const ZeString& text)
{
    std::u16string work = text.ToUTF16();
    const std::u16string prefix = kCompanyPrefix;
    std::u16string lower = prefix;
    for (char16_t& c : lower)
        c = LowerAscii(c);
    for (size_t at = FindAscii(work, lower); at != std::u16string::npos; at = FindAscii(work, lower, at))
        work.erase(at, prefix.size());
    return ZeString::FromUTF16(std::u16string_view(work));
}

/// The text between the first "<name>" and the next "</name>"; empty without such a pair.
ZeString NameOf(const ZeString& text, bool& found)
{
    // For "<name>Gain</name>" the opening tag is found at 0 and the closing one at 10, so 4
    // characters from place 6 are returned. An empty pair sets found and returns an empty name, so
    // a caller that needs a usable heading has to test both.
    const std::u16string work = text.ToUTF16();
    found = false;
    const size_t open = FindAscii(work, u"<name>");
    if (open == std::u16string::npos)
        return ZeString();
    const size_t close = FindAscii(work, u"</name>", open + 6);
    if (close == std::u16string::npos)
        return ZeString();
    found = true;
    return ZeString::FromUTF16(std::u16string_view(work).substr(open + 6, close - open - 6));
}

/// Replaces every icon tag of the heading by a picture; answers whether there was one.
template <class Picture> bool ReplaceHeadingIcons(ZeString& heading, Picture picture)
{
    std::u16string work = heading.ToUTF16();
    bool had = false;
    for (size_t at = FindAscii(work, u"<img icon"); at != std::u16string::npos; at = FindAscii(work, u"<img icon", at))
    {
        // The erased range includes the ">"; a tag that is not closed takes the rest of the
        // heading with it.
        const size_t close = work.find(u'>', at);
        work.erase(at, close == std::u16string::npos ? std::u16string::npos : close + 1 - at);
        // The callback gives the attributes of the img tag and saves a picture file as it does so,
        // so it must run once for each icon. When it has no picture it gives an empty text and the
        // heading gets a bare "<img/>".
        const std::u16string tag = u"<img" + picture().ToUTF16() + u"/>";
        work.insert(at, tag);
        // The search continues behind the inserted tag, so that the new text is not scanned again.
        at += tag.size();
        had = true;
    }
    heading = ZeString::FromUTF16(std::u16string_view(work));
    return had;
}

ZeString Attribute(ZeXMLElement& element, const char* name)
{
    const ZeHashedString key(ZeString::FromUTF8(name));
    // GetAttribute takes no key: it relies on the HasAttribute call just before it, so the two
    // must stay together in this order.
    return element.HasAttribute(key) ? element.GetAttribute().ToString() : ZeString();
}

// Writes the bytes as they are, without a line end. A context without an output stream is allowed:
// the text is dropped, while pictures, events and hooks go on as usual.
void Write(ZeDocumentationContext& context, const std::string& text)
{
    if (context.output && !text.empty())
        context.output->Write(text.data(), int64_t(text.size()));
}

void WriteLine(ZeStream& stream, const std::string& text)
{
    stream.WriteLine(FromU8(text), true);
}

// The documentation mode. With 0 no documentation events or hooks run and windows are captured as
// they stand. Any other value prepares the windows and runs the hooks. The value 2 also leaves out
// the "Used controls" part and the closing texts and gives the PDF its own name.
int32_t Documentation()
{
    return ZeGetGlobalSettings().doc;
}

// Big controls get a numbered heading and a container of their own in DocumentControl, and they
// get a section even without help text when something below them has help.
bool IsBig(const ZeControl* control)
{
    const int32_t type = control->controlType;
    return type == 2 || type == 3 || type == 4 || type == kPopupType;
}

ZeSize ShownSize(const ZeControl* control)
{
    return control->GetShownSize();
}

/// The control's rectangle in window coordinates, corners inclusive.
ZeRect WindowRect(const ZeControl* control)
{
    // The corners are inclusive: a control at 10 with width 5 covers 10 to 14. A width of 0 gives
    // 10 to 9, which is the form IsEmptyRect recognises.
    const ZeSize s = ShownSize(control);
    return ZeRect{control->windowPosition.x, control->windowPosition.y, control->windowPosition.x + s.width - 1,
                  control->windowPosition.y + s.height - 1};
}

bool IsEmptyRect(const ZeRect& r)
{
    return r.x2 < r.x1 || r.y2 < r.y1;
}

ZeRect Union(const ZeRect& a, const ZeRect& b)
{
    // Takes the outer corners without testing for emptiness: an empty rectangle would still
    // stretch the result to its position.
    return ZeRect{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

bool HasSlot(const ZeControl& control, uint32_t tag)
{
    return control.propertySlots.Find(tag) >= 0;
}

void SetSlot(ZeControl& control, uint32_t tag, bool on)
{
    // Setting a mark that is set, or clearing one that is not, does nothing, so a tag does not get
    // a second slot.
    const int slot = control.propertySlots.Find(tag);
    if (on && slot < 0)
        control.propertySlots.Insert(tag, ZeSlotValue::Plain(1));
    else if (!on && slot >= 0)
        control.propertySlots.Free(slot);
}

/// The free file name in the folder: base ".png", else base and 0 .. 999 (999 is overwritten).
ZeString FreePNGName(const ZeString& folder, const ZeString& base)
{
    // The name is only looked up, not reserved. The caller has to save its picture before the next
    // name is asked for, or both would get the same one.
    ZeString name = base;
    name.Append(ZeString(".png"));
    if (!ZeFile::Exists(ZeFile::CombinePath(folder, name), false))
        return name;
    for (int32_t i = 0; i <= 999; ++i)
    {
        name = base;
        name.Append(ZeString::FromInteger(i));
        name.Append(ZeString(".png"));
        if (!ZeFile::Exists(ZeFile::CombinePath(folder, name), false) || i == 999)
            break;
    }
    return name;
}

/// The picture's file name as the path part of its link: a blank (a control id such as "Tablet
/// mode"), any other control or non-ASCII byte of its UTF-8 and the characters that end or escape
/// an attribute or a path are written as "%" and two hex digits, so that every link finds its file.
std::string LinkPathOf(const ZeString& name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string link;
    for (const char c : U8(name))
    {
        // A plain char may be signed, and then the bytes from 0x80 up would be negative and spoil
        // both the comparison and the digit index. With the cast the UTF-8 bytes C3 BC become
        // "%C3%BC", a blank becomes "%20" and a "%" in the name becomes "%25".
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || std::string_view("\"#%&<>?\\").find(c) != std::string_view::npos)
        {
            link += '%';
            link += kHex[byte >> 4];
            link += kHex[byte & 15];
        }
        else
            link += c;
    }
    return link;
}

// Control ids become parts of picture file names, where a slash would point into a subfolder.
ZeString RemoveSlashes(ZeString text)
{
    text.ReplaceAll(ZeString("/"), ZeString(), true);
    return text;
}

void ShowError(ZeControl* owner, const ZeException& e)
{
    ShowErrorBox(owner, ZeContentPtr(e.GetMessage(), kMessageTextFlags), ZeString());
}
} // namespace

// [SECTION] Marks and names

void ZeDocumentationGenerator::SetHelpRoot(ZeControl& control, bool on)
{
    SetSlot(control, kHelpRootTag, on);
}

bool ZeDocumentationGenerator::IsHelpRoot(const ZeControl& control)
{
    return HasSlot(control, kHelpRootTag);
}

void ZeDocumentationGenerator::SetPluginEditorWindow(ZeControl& control, bool on)
{
    SetSlot(control, kPluginEditorTag, on);
}

bool ZeDocumentationGenerator::IsPluginEditorWindow(const ZeControl& control)
{
    return HasSlot(control, kPluginEditorTag);
}

// DocumentControl writes a section for a marked child by calling itself; an unmarked child just
// gets its documentation hook called.
void ZeDocumentationGenerator::SetOwnSection(ZeControl& control, bool on)
{
    control.flags.documented = on;
}

bool ZeDocumentationGenerator::HasOwnSection(const ZeControl& control)
{
    return control.flags.documented;
}

// Joins the ids from the outermost control down to this one. The walk goes upwards and inserts in
// front; it includes the window and stops there, or before the root. Controls without an id leave
// no gap: window "Main", a nameless panel and button "Play" give "Main_Play". Each id is cut to
// maxPart characters, and a null control gives an empty path.
ZeString ZeDocumentationGenerator::GetPathName(const ZeControl* control, int32_t maxPart)
{
    ZeArray<ZeString> parts;
    for (const ZeControl* c = control; c && !c->flags.isRoot; c = c->parent)
    {
        if (!c->id.IsEmpty())
            parts.Insert(0, c->id.Mid(0, std::min(maxPart, c->id.Length())));
        if (c == c->window)
            break;
    }
    ZeString path;
    for (int32_t i = 0; i < parts.Count(); ++i)
    {
        if (i > 0)
            path.AppendChar(u'_');
        path.Append(parts[i]);
    }
    return path;
}

// Looks at the descendants, not at the control itself, and counts hidden ones too. DocumentControl
// uses it to decide whether a big control without help of its own still needs a heading for the
// sections inside it.
bool ZeDocumentationGenerator::HasHelpInSubtree(const ZeControl* control)
{
    for (const ZeControl* child : control->children)
        if (!child->help.IsEmpty() || HasHelpInSubtree(child))
            return true;
    return false;
}

// [SECTION] Pictures

ZeString ZeDocumentationGenerator::SaveControlImage(ZeControl* control, ZeDocumentationContext& context,
                                                    const ZeString& prefix)
{
    // Cuts the control out of the screenshot in the context, saves it as a PNG in the images
    // folder and returns the attributes for an img tag, with a blank at both ends. Without a
    // usable screenshot, or with an empty rectangle, the result is empty and no file is written.
    const ZeBitmap* shot = context.screenshot;
    if (!shot || shot->GetWidth() == 0 || shot->GetHeight() == 0)
        return ZeString();
    ZeRect r = WindowRect(control);
    if (control->twin)
    {
        // A control and its twin share one picture that covers both; if one of them has no area,
        // the other's rectangle is used alone.
        const ZeRect w = WindowRect(control->twin);
        if (IsEmptyRect(r))
            r = w;
        else if (!IsEmptyRect(w))
            r = Union(r, w);
    }
    else if (control->controlType == 0 && control->children.Count() > 0)
    {
        // A plain container is cut down to the part its children fill: a container from 0 to 99
        // with children at 10 to 39 and 50 to 79 gives 10 to 79. Intersecting with the container's
        // own rectangle keeps children that stick out from enlarging the picture.
        ZeRect u = WindowRect(control->children[0]);
        for (int32_t i = 1; i < control->children.Count(); ++i)
        {
            const ZeRect c = WindowRect(control->children[i]);
            if (!IsEmptyRect(c))
                u = Union(u, c);
        }
        r = ZeRect{std::max(r.x1, u.x1), std::max(r.y1, u.y1), std::min(r.x2, u.x2), std::min(r.y2, u.y2)};
    }
    const int32_t width = std::max(0, r.x2 - r.x1 + 1);
    const int32_t height = std::max(0, r.y2 - r.y1 + 1);
    // An empty rectangle (a container whose children lie outside it) has no picture: a PNG cannot
    // hold one, and the failure would end the whole run.
    if (width == 0 || height == 0)
        return ZeString();
    ZeBitmap picture(width, height);
    // Colour and alpha are copied as they are; what lies outside the screenshot stays as made.
    for (int32_t y = std::max(0, r.y1); y <= std::min(r.y2, shot->GetHeight() - 1); ++y)
    {
        const int32_t x1 = std::max(0, r.x1);
        // Clamping keeps the copy inside the screenshot's rows. The column range is the same for
        // each row, so an empty one ends the whole loop.
        const int32_t x2 = std::min(r.x2, shot->GetWidth() - 1);
        if (x2 < x1)
            break;
        // The target offsets are relative to the unclamped rectangle, so the picture keeps its
        // alignment: for a control that starts at x = -5, screenshot column 0 lands in picture
        // column 5. The end pointer is one past x2 because x2 is inclusive.
        std::copy(shot->GetRow(y) + x1, shot->GetRow(y) + x2 + 1, picture.GetRow(y - r.y1) + (x1 - r.x1));
    }
    ZeString base = prefix;
    base.Append(RemoveSlashes(GetPathName(control, 56)));
    // Limits the path length: folder and base together stay within 250 characters, before the
    // separator, a number and ".png" are added. With a folder of 60 characters the base may have
    // 190. A folder longer than 250 leaves an empty base, and the files are then told apart by
    // number alone.
    base.Truncate(std::max(0, std::min(base.Length(), 250 - context.imagesFolder.Length())));
    const ZeString name = FreePNGName(context.imagesFolder, base);
    picture.SavePNGFile(ZeFile::CombinePath(context.imagesFolder, name));
    // Three quarters of the pixel width, ties to even, at most 800.
    const int64_t shown = std::min<int64_t>(std::llrint(0.75 * width), 800);
    // Just the link is escaped; the file keeps its plain name. A picture 101 pixels wide is shown
    // at 76, one of 1200 pixels at 800 instead of 900.
    return FromU8(" src=\"images/" + LinkPathOf(name) + "\" width=\"" + std::to_string(shown) + "\" ");
}

ZeString ZeDocumentationGenerator::SaveCaptionButtonImage(ZeControl* control, ZeCaptionButton* button,
                                                          ZeDocumentationContext& context, const ZeString& prefix)
{
    // A usable screenshot is required here even for a button that is painted on its own below.
    const ZeBitmap* shot = context.screenshot;
    if (!shot || shot->GetWidth() == 0 || shot->GetHeight() == 0)
        return ZeString();
    // When the caption shows a real control for the button, that control is cut out of the
    // screenshot like any other.
    if (ZeControl* shownButton = ZeCaptionPanel::GetCaptionItemButton(*button))
        return SaveControlImage(shownButton, context, ZeString());
    // A button the style shows no control for: its content painted alone at its natural size.
    ZeBitmap picture;
    if (ZeContent* content = const_cast<ZeContent*>(button->content.Get()))
    {
        // The order matters: the drawer is needed to measure the content, the measured size sets
        // up the bitmap, and the bitmap becomes the target only once it has its size.
        ZeStyledControlDrawer drawer(control, control->GetPaintState());
        int32_t width = 0;
        int32_t height = 0;
        content->ComputeSize(button->content, drawer, width, height);
        // At least one pixel each way, because a PNG cannot hold an empty picture. A button
        // without content gets a single pixel below for the same reason, so its link still finds a
        // file.
        picture.SetSize(std::max(1, width), std::max(1, height));
        drawer.SetTarget(&picture);
        content->Paint(button->content, drawer, ZeRect{0, 0, picture.GetWidth() - 1, picture.GetHeight() - 1}, -1, 255);
    }
    else
        picture.SetSize(1, 1);
    ZeString base = prefix;
    base.Append(RemoveSlashes(GetPathName(control, 56)));
    base.AppendChar(u'_');
    base.Append(button->id);
    const ZeString name = FreePNGName(context.imagesFolder, base);
    picture.SavePNGFile(ZeFile::CombinePath(context.imagesFolder, name));
    return FromU8(" src=\"images/" + LinkPathOf(name) + "\" ");
}

// [SECTION] Control sections

namespace
{
/// The screenshot-only section of a control that has nothing of its own to tell.
void WriteScreenshotOnly(ZeControl* control, ZeDocumentationContext& context, const ZeString& heading,
                         bool& containerOpened)
{
    // Controls whose longer side is 7 pixels or less are left out: 7 by 7 is skipped, 8 by 2 is
    // shown. The return comes before a container is opened, so the caller has nothing to close.
    const ZeSize s = ShownSize(control);
    if (std::max(s.width, s.height) <= 7)
        return;
    // Heading numbers stop at 5, however deep the nesting, because h6 is used for the small
    // controls and the caption buttons.
    const std::string n = std::to_string(std::min(context.level, 5));
    std::string text = "<p></p>\n\n\n";
    if (!context.inContainer)
    {
        // The div stays open on purpose. The flag tells DocumentControl to close it after the
        // children, so that their sections lie inside it.
        text += "<div class=\"container" + n + "\">";
        containerOpened = true;
    }
    if (!heading.IsEmpty())
        text += "\n<h" + n + ">" + U8(heading) + "</h" + n + ">";
    text += "\n<div align=\"center\"><img class=\"mainscreenshot\" " +
            U8(ZeDocumentationGenerator::SaveControlImage(control, context, ZeString())) + "/></div>\n";
    Write(context, text);
}

void WriteCaptionButtons(ZeControl* control, ZeDocumentationContext& context)
{
    if (control->captionType == 0 || !control->flags.documentChildren)
        return;
    for (ZeCaptionButton* button : control->captionButtons)
    {
        if (!button->shown || !button->documented)
            continue;
        // A button without help gets no sub-section but still has its event run below, which can
        // document what the button opens.
        if (!button->help.IsEmpty())
        {
            bool named = false;
            ZeString heading = NameOf(button->help, named);
            if (!named)
                continue; // neither a sub-section nor the event
            const ZeString body = RemoveHelpIcons(HelpTextToHTML(button->help));
            const bool icon = ReplaceHeadingIcons(
                heading,
                [&] { return ZeDocumentationGenerator::SaveCaptionButtonImage(control, button, context, ZeString()); });
            std::string text = "\n\n";
            // If the heading had an icon tag, the picture already stands in its place; otherwise
            // one is put above the heading.
            if (icon)
                text += "<h6>" + U8(heading) + "</h6>";
            else
                text += "<h6><img" +
                        U8(ZeDocumentationGenerator::SaveCaptionButtonImage(control, button, context, ZeString())) +
                        "/><br/>" + U8(heading) + "</h6>";
            if (!body.IsEmpty())
                text += "\n<p>\n" + U8(body) + "\n</p>";
            Write(context, text);
        }
        if (Documentation() != 0)
        {
            // The handler runs before the loop goes on and gets the context, so whatever it writes
            // follows this button's sub-section directly.
            ZeCaptionButtonDocumentArgs args;
            args.control = control;
            args.context = &context;
            button->DocumentationEvent.ExecuteImmediately(args);
        }
    }
}

// Collects one entry for each kind of control named in the help; nothing is written to the page
// yet. WriteIndexPage writes the entries after the whole window has been documented.
void AddUsedControl(ZeControl* control, ZeDocumentationContext& context, ZeXMLElement& help)
{
    const ZeString kind = Attribute(help, "controlname");
    if (kind.IsEmpty())
        return;
    // The first control of a kind supplies the picture and the text. The test comes before the
    // picture is saved, so later ones leave no unused file.
    if (context.controlTypes.Contains(kind))
        return;
    std::string html = "<h3>" + U8(kind) + "</h3>\n\n<div align=\"center\"><img" +
                       U8(ZeDocumentationGenerator::SaveControlImage(control, context, ZeString("CONTROLS_"))) +
                       "/></div>\n\n<div class=\"controltypeinfo\">" + U8(Attribute(help, "control")) +
                       "</div>\n\n<ul>";
    ZeArray<ZeXMLElement*> items;
    help.GetSubItems(ZeString("controlitem"), items);
    for (ZeXMLElement* item : items)
        html += U8(ZeFormatter(ZeString("<li>{0}</li>")).AddVariant(item->GetValue()).GetText()) + "\n";
    html += "</ul>";
    context.controlTypes.Insert(kind, HelpTextToHTML(FromU8(html)));
}
} // namespace

void ZeDocumentationGenerator::DocumentControl(ZeControl* control, ZeDocumentationContext& context,
                                               const ZeString& sectionName, uint8_t flag)
{
    // The depth counts the DocumentControl calls in progress and the level sets the heading
    // number. DocumentWindow uses the depth to tell the page's main window from one documented
    // inside a section. Both are put back at the end, before the control's own hook.
    context.depth += 1;
    const int32_t level = context.level;
    bool containerOpened = false;
    ZeString heading;

    ZeXMLElement help;
    control->GetHelp(help);
    ZeString info = Attribute(help, "info");
    const bool big = IsBig(control);

    // A section is written for a control with help text, and also for a big control without any if
    // something below it has help; otherwise those sections would stand under no heading.
    if (!info.IsEmpty() || (big && HasHelpInSubtree(control)))
    {
        // A section name serves as heading only if it starts with a capital letter from A to Z.
        // Names such as "#" or a lower-case anchor just identify the section, and the heading is
        // then taken from the application name, the help's name, the caption or the id.
        const char16_t first = sectionName.IsEmpty() ? u'\0' : sectionName[0];
        if (first >= u'A' && first <= u'Z')
            heading = sectionName;
        else if (IsPluginEditorWindow(*control))
            heading = control->module ? RemoveCompanyName(control->module->GetApplicationName()) : ZeString();
        else
        {
            bool named = false;
            heading = NameOf(info, named);
            if (!named || heading.IsEmpty())
                heading = !control->GetCaption().IsEmpty() ? control->GetCaption() : control->id;
        }
        // Help that consists of the heading alone has nothing to tell. With the heading "Gain" the
        // info "<name>Gain</name>" counts as such, in any case of letters, and at most a
        // screenshot is written. The comparison needs the raw help, so the conversion to HTML has
        // to come after it.
        ZeString titleOnly("<name>");
        titleOnly.Append(heading);
        titleOnly.Append(ZeString("</name>"));
        // With neither text nor heading nothing is written, not even the screenshot that flag
        // would otherwise ask for.
        if (info.IsEmpty() && heading.IsEmpty())
        {
        }
        else if (info.EqualsNoCase(titleOnly))
        {
            if (flag)
                WriteScreenshotOnly(control, context, heading, containerOpened);
        }
        else
        {
            info = HelpTextToHTML(info);
            // The heading was taken from the raw help, so it may still hold an icon tag. The tag
            // is replaced here by a cut-out of the control itself.
            const bool icon =
                ReplaceHeadingIcons(heading, [&] { return SaveControlImage(control, context, ZeString()); });
            info = RemoveHelpIcons(info);
            std::string text;
            const ZeSize s = ShownSize(control);
            // Big controls and help roots open a container, unless they are at most 7 pixels in
            // size. The number is taken before the level rises: at level 2 the control gets
            // "container2" and h2, and the big controls inside it get h3. Everything else gets an
            // h6 section without a container and leaves the level alone.
            if ((big || IsHelpRoot(*control)) && std::max(s.width, s.height) > 7)
            {
                const std::string n = std::to_string(std::min(context.level, 5));
                context.level += 1;
                if (!context.inContainer)
                {
                    text += "\n\n\n<div class=\"container" + n + "\">";
                    containerOpened = true;
                }
                text += "\n<h" + n + ">" + U8(heading) + "</h" + n + ">";
                text += "\n<div align=\"center\"><img class=\"mainscreenshot\" " +
                        U8(SaveControlImage(control, context, ZeString())) + "/></div>";
            }
            else
            {
                text += "\n\n";
                if (icon)
                    text += "<h6>" + U8(heading) + "</h6>";
                else
                    text += "<h6><img" + U8(SaveControlImage(control, context, ZeString())) + "/><br/>" + U8(heading) +
                            "</h6>";
            }
            if (!info.IsEmpty())
                text += "\n<p>\n" + U8(info) + "\n</p>";
            Write(context, text);
        }
    }
    else if (flag)
        WriteScreenshotOnly(control, context, heading, containerOpened);

    // A container opened by an enclosing sub-window only spares the first section its own.
    context.inContainer = false;

    WriteCaptionButtons(control, context);

    // Limited to controls of windows without an owner, the same condition under which
    // WriteIndexPage writes the collected entries.
    if (control->window && !control->window->ownerWindow)
        AddUsedControl(control, context, help);

    if (control->flags.documentChildren)
    {
        // The children may be deleted or added by the hooks they run: walk a copy.
        ZeArray<ZeControl*> children;
        for (ZeControl* child : control->children)
            children.Add(child);
        for (ZeControl* child : children)
        {
            // Hidden children are left out because a cut-out of them would show whatever else the
            // screenshot has at that place.
            if (child->flags.decoration || !child->IsShown())
                continue;
            // Either way the child's hook runs once: the nested DocumentControl calls it at its
            // end, and for an unmarked child it is called here. Below an unmarked child nothing is
            // documented unless its hook does so.
            if (HasOwnSection(*child))
                DocumentControl(child, context, ZeString(), 0);
            else if (Documentation() != 0)
                child->DocumentationHook(&context);
            const ZeSize s = ShownSize(child);
            if (context.screenshot &&
                (s.width != context.screenshot->GetWidth() || s.height != context.screenshot->GetHeight()))
            {
                // Later cut-outs show the window as the child's documentation left it.
                if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
                    system->CaptureWindow(control->window, *context.screenshot);
            }
        }
    }

    // Closed only after the caption buttons and children are written, which is what nests their
    // sections in this container.
    if (containerOpened)
        Write(context, "</div>");
    // Restored before the hook runs, so that what the hook adds stands beside this section and not
    // inside it.
    context.level = level;
    context.depth -= 1;
    if (Documentation() != 0)
        control->DocumentationHook(&context);
}

// [SECTION] Windows and pop-ups

void ZeDocumentationGenerator::DocumentWindow(ZeControl* w, ZeDocumentationContext& context,
                                              const ZeString& sectionName, int32_t levelMode, uint8_t flag)
{
    // The name "#" means no check for repetition: such a part is documented as often as it is
    // asked for. Any other window is written once per page, under the given name or its id,
    // compared without regard to case.
    ZeString name = sectionName;
    if (!name.EqualsNoCase(ZeString("#")))
    {
        if (name.IsEmpty())
            name = w->id;
        ZeArray<ZeString>& written = context.writtenSections;
        int32_t low = 0;
        int32_t high = written.Count();
        // Binary search in a sorted list; low ends at the place where the name has to go. With
        // "About" and "Mixer" in the list, "Filter" is first compared with "Mixer", then with
        // "About", and is inserted at 1. Insert anywhere else and later searches would miss names.
        while (low < high)
        {
            const int32_t middle = (low + high) / 2;
            const int32_t order = written[middle].CompareNoCase(0, name, 0, 2147483647);
            if (order == 0)
                return;
            if (order < 0)
                low = middle + 1;
            else
                high = middle;
        }
        // Entered before the window is documented, so that a hook that leads back to the same
        // window finds the name and returns instead of recursing without end.
        written.Insert(low, name);
    }

    ZeControl* const previousWindow = ZeWindowSystem::s_documentedWindow;
    ZeBitmap* const previousScreenshot = context.screenshot;
    // A hook can document another window while this one is in progress, so the documented window
    // and the screenshot are saved and put back by the guard below, also when an exception is
    // thrown. Without that the context would keep pointing to this call's local bitmap after it is
    // gone.
    ZeWindowSystem::s_documentedWindow = w->window;
    struct Restore
    {
        ZeControl* window;
        ZeBitmap* screenshot;
        ZeDocumentationContext& context;
        ~Restore()
        {
            ZeWindowSystem::s_documentedWindow = window;
            context.screenshot = screenshot;
        }
    } restore{previousWindow, previousScreenshot, context};

    ZeControl* const window = w->window;
    if (Documentation() != 0)
    {
        // Brings the window into a defined state before the capture: reset, minimal size, layout,
        // then the handlers that prepare it for its picture. The layout comes first so that the
        // handlers work with final positions.
        w->ResetState();
        window->UpdateMinimalSize(false);
        if (window->flags.shown)
        {
            if (window->IsWindow())
                window->LayoutWindow();
            else
            {
                window->Invalidate();
                window->UpdateClipRectsRecursive();
            }
        }
        ZeControlEventArgs args;
        args.control = w;
        ZeWindows::OnDocumentWindow().ExecuteImmediately(args);
        // Resets once more, since the handlers may have changed the state, and then repaints at
        // once so that the capture shows the result and not the earlier picture.
        w->ResetState();
        if (window->flags.shown)
        {
            window->Invalidate();
            if (window->IsNativeWindowVisible())
            {
                window->FlushNativeDirtyRect();
                window->UpdateWindow();
            }
        }
    }

    ZeBitmap screenshot;
    context.screenshot = &screenshot;
    const ZeSize s = ShownSize(w);
    // Tested after the handlers have run, because they may have closed, hidden or shrunk the
    // window. The exception abandons the page and ends in the error box that Run shows.
    if (s.width <= 0 || s.height <= 0 || !w->IsShown() || !w->window || !w->window->flags.shown)
        throw ZeException(ZeString(), ZeString("Window has been unexpectedly closed."), 0);
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system || !system->CaptureWindow(window, screenshot))
        throw ZeException(ZeString(), ZeString("Window has been unexpectedly closed."), 0);

    // Holds the depth at which the innermost documented window began. It is saved because this
    // method nests through the hooks.
    const int32_t windowDepth = context.windowDepth;
    context.windowDepth = context.depth;
    // Mode 0, or a negative mode with no section in progress, writes a main section at the current
    // level and passes the name on as a possible heading. Everything else is nested: the heading
    // then comes from the control itself. So -1 gives a main section when WriteIndexPage starts
    // the page, but a nested one for a pop-up opened from a caption button.
    if (levelMode == 0 || (levelMode < 0 && context.depth <= 0))
        DocumentControl(w, context, name, flag);
    else if (w->IsWindow())
    {
        const bool deeper = w->controlType != 2;
        if (deeper)
            context.level += 1;
        if (context.output)
            WriteLine(*context.output, "<div class=\"subwindow\">");
        // The "subwindow" div is already open, so the first section inside must not open a
        // container of its own. DocumentControl clears this after that section.
        context.inContainer = true;
        DocumentControl(w, context, ZeString(), flag);
        context.inContainer = false;
        if (context.output)
            WriteLine(*context.output, "</div>");
        if (deeper)
            context.level -= 1;
    }
    else
    {
        context.level += 1;
        DocumentControl(w, context, ZeString(), flag);
        context.level -= 1;
    }
    context.windowDepth = windowDepth;
}

void ZeDocumentationGenerator::DocumentPopup(ZeControl* popup, ZeDocumentationContext& context,
                                             const ZeString& sectionName, int32_t levelMode)
{
    // Documented this way a pop-up neither runs modally nor overwrites its stored placement.
    popup->flags.modal = false;
    popup->flags.autoSaveState = false;
    // The pop-up has to be on the screen before DocumentWindow, which refuses a hidden window. If
    // its section is already on the page, it just opens and closes again.
    popup->ShowWindow();
    DocumentWindow(popup, context, sectionName, levelMode, 0);
    popup->CloseWindow();
}

// [SECTION] Page and run

void ZeDocumentationGenerator::AppendTexts(const ZeArray<ZeString>& keys, ZeStream& stream)
{
    for (const ZeString& key : keys)
        stream.WriteLine(ZeFrameworkGlobals::Get().GetText(key), true);
}

ZeString ZeDocumentationGenerator::GetOutputFolder()
{
    // The folder from the settings counts only while the test features are on, and then goes
    // before the user's data folder. Without the test features the output goes to the global data
    // folder.
    const ZeGlobalSettings& settings = ZeGetGlobalSettings();
    if (settings.testFeatures)
    {
        if (!settings.documentationFolder.IsEmpty())
            return settings.documentationFolder;
        return ZeModule::GetDataPath_User(ZeString("Documentations/HTML"), false);
    }
    return ZeModule::GetDataPath_Global(ZeString("Documentations/HTML"));
}

ZeString ZeDocumentationGenerator::GetWindowName(const ZeControl* control)
{
    // A window is named by its id; a control that is not a window prefers its caption, if it has
    // one.
    ZeString name = control->id;
    if (!control->IsWindow() && !control->GetCaption().IsEmpty())
        name = control->GetCaption();
    std::u16string work = RemoveCompanyName(name).ToUTF16();
    // Trimmed after the company name is removed, so that blanks left around the name go too.
    // Control characters count as blanks here, so a caption " Mixer" with a line break at its end
    // gives "Mixer".
    while (!work.empty() && work.back() <= u' ')
        work.pop_back();
    size_t start = 0;
    while (start < work.size() && work[start] <= u' ')
        ++start;
    return ZeString::FromUTF16(std::u16string_view(work).substr(start));
}

ZeString ZeDocumentationGenerator::WriteIndexPage(ZeControl* control)
{
    const ZeString folder = GetOutputFolder();
    const ZeString name = GetWindowName(control);
    // The name comes from an id or a caption: it must stay one folder below the output folder.
    if (name.IsEmpty() || name.FindChar(u'/') >= 0 || name.EqualsNoCase(ZeString("..")) || name == ZeString("."))
        throw ZeException(ZeString(),
                          ZeFormatter("\"{0}\" cannot name a documentation folder.").AddString(name).GetText(), 0);
    const ZeString pageFolder = ZeFile::CombinePath(folder, name);
    ZeFile::CreatePath(pageFolder);
    const ZeString page = ZeFile::CombinePath(pageFolder, ZeString("index.htm"));
    ZeFileStream stream(page, ZeFileStream::kWrite | ZeFileStream::kCreate);

    ZeDocumentationContext context;
    context.output = &stream;
    context.imagesFolder = ZeFile::CombinePath(pageFolder, ZeString("images"));
    // Pictures of an earlier run of the same window never linger; failures show at the first write.
    try
    {
        if (ZeFile::DirectoryExists(context.imagesFolder, false))
            ZeFile::DeleteDirectory(context.imagesFolder);
    }
    catch (const ZeException&)
    {
    }
    // If the old folder could not be deleted, creating it may fail too, which does no harm: the
    // new pictures then get free numbered names beside the old ones.
    try
    {
        ZeFile::CreateDirectory(context.imagesFolder);
    }
    catch (const ZeException&)
    {
    }

    const int32_t doc = Documentation();
    // The page's framing texts depend on the mode. "DBEGIN" comes first in any mode but 0. For a
    // plug-in editor "DBEGINMAIN" stands before the window in mode 1 and near the end in mode 0,
    // and mode 2 has neither it nor the two closing texts.
    const bool pluginEditor = IsPluginEditorWindow(*control);
    auto text = [&](const char* key)
    { stream.WriteLine(ZeFrameworkGlobals::Get().GetText(ZeString::FromUTF8(key)), true); };
    WriteLine(stream, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
    WriteLine(stream, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">");
    WriteLine(stream, "<head>");
    WriteLine(stream, "<title>" + U8(name) + "</title>");
    text("DTAGS");
    WriteLine(stream, "</head>");
    WriteLine(stream, "<body>");
    if (doc != 0)
    {
        text("DBEGIN");
        if (doc == 1 && pluginEditor)
            text("DBEGINMAIN");
    }
    AppendTexts(TextKeysBeforeMain, stream);
    // Must run before the "Used controls" part below, because it is this call that fills the list
    // of control types. The empty section name lets the window's id stand in for it.
    DocumentWindow(control, context, ZeString(), -1, 0);
    AppendTexts(TextKeysAfterMain, stream);
    if (doc != 2 && control->window && !control->window->ownerWindow)
    {
        for (int i = 0; i < 4; ++i)
            WriteLine(stream, "");
        WriteLine(stream, "<div class=\"container1\"><h2>Used controls</h2>");
        WriteLine(stream, "");
        WriteLine(stream,
                  "<p>Here we discuss the general properties of all application controls. As a most important rule "
                  "you should note, that you can always use any question mark button or F1 (or Ctrl+F1 or Ctrl+H) key "
                  "with the mouse cursor over a specified control to get detailed information about what it does and "
                  "how to use it.</p>");
        context.controlTypes.ForEach(
            [&stream](const ZeString&, const ZeString& entry)
            {
                stream.WriteLine(entry, true);
                WriteLine(stream, "");
                WriteLine(stream, "");
            });
        WriteLine(stream, "</div>");
    }
    AppendTexts(TextKeysAtEnd, stream);
    if (doc == 0 && pluginEditor)
        text("DBEGINMAIN");
    if (doc != 2 && pluginEditor)
    {
        text("DENDMAIN");
        text("DEND");
    }
    WriteLine(stream, "</body>");
    // Closed here and not left to the end of the scope's life, since the converter reads the file
    // from the disk as soon as the path is returned.
    stream.Close();
    return page;
}

ZeString ZeDocumentationGenerator::ConvertPageToPDF(ZeControl* control, const ZeString& page,
                                                    ZeProcessingDialog* dialog)
{
    // The PDF goes one folder above the HTML output, into "Documentations" for the default paths.
    // It is named by the control's id, while the page's folder takes its name from GetWindowName,
    // so the two can differ.
    const ZeString pdfFolder = ZeFile::GetDirectory(GetOutputFolder());
    ZeFile::CreatePath(pdfFolder);
    ZeString pdfName = RemoveCompanyName(control->id);
    // A name of its own keeps the introduction of mode 2 from overwriting the full document.
    pdfName.Append(ZeString::FromUTF8(Documentation() == 2 ? "_intro.pdf" : ".pdf"));
    const ZeString pdf = ZeFile::CombinePath(pdfFolder, pdfName);
    // The converter reads the page by its file name from the page's folder, so that the
    // pictures' relative paths resolve.
    ZeFile::SetCurrentDirectory(ZeFile::GetDirectory(page));
    if (dialog)
    {
        ZeString info("Converting output to ");
        info.Append(pdf);
        dialog->SetText(ZeContentPtr(info, 24), 0, true);
    }
    // Each argument is an entry of its own, so blanks in the page's or the PDF's path do not split
    // it.
    ZeArray<ZeString> arguments;
    arguments.Add(ZeString("--zoom"));
    arguments.Add(ZeString("2"));
    // Without it the converter refuses to read the page's pictures from the disk.
    arguments.Add(ZeString("--enable-local-file-access"));
    arguments.Add(ZeFile::GetFileName(page));
    arguments.Add(pdf);
    ZeFile::Execute(ZeString("wkhtmltopdf"), &arguments, ZeString(), true, false);
    return pdf;
}

void ZeDocumentationGenerator::Run(ZeControl* control)
{
    // The range of 2 stands for two steps, the page and the PDF, and each advances the bar by 1.
    auto dialog = std::make_unique<ZeProcessingDialog>(
        control->window, ZeContentPtr(ZeString("Generating documentation"), 24), 0.0, 2.0, 0.0, false, 1, ZeString());
    try
    {
        dialog->Show();
        const ZeString page = WriteIndexPage(control);
        dialog->AdvanceProgress(1.0, 0, true);
        const ZeString pdf = ConvertPageToPDF(control, page, dialog.get());
        dialog->AdvanceProgress(1.0, 0, true);
        // The desktop's opener ("xdg-open", an argument vector) shows the PDF; it is not waited for.
        ZeFile::Execute(pdf, nullptr, ZeString(), false, true);
        dialog.reset();
    }
    catch (const ZeException& e)
    {
        // The dialog is taken down first, so that it is not still on the screen while the error
        // box waits for an answer.
        dialog.reset();
        ShowError(control, e);
    }
}

// [SECTION] Screenshots and control structure

void ZeDocumentationGenerator::CaptureWindow(ZeControl* control, ZeBitmap& bitmap)
{
    ZeWaitCursorGuard wait;
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system || !control->window || !system->CaptureWindow(control->window, bitmap))
        throw ZeException(ZeString(), ZeString("Window has been unexpectedly closed."), 0);
}

ZeString ZeDocumentationGenerator::SaveWindowScreenshot(ZeControl* control)
{
    try
    {
        ZeWaitCursorGuard wait;
        ZeBitmap bitmap;
        CaptureWindow(control, bitmap);
        // Names both the folder and the files. A control without a module gives an empty name, and
        // the files are then called "00.png" and so on.
        const ZeString module = RemoveCompanyName(control->module ? control->module->GetApplicationName() : ZeString());
        const ZeString folder = ZeFile::CombinePath(ZeModule::GetDataPath_User(ZeString("SCREENSHOTS"), false), module);
        ZeFile::CreatePath(folder);
        ZeString path;
        // Two digits are used, so the application "EQ" gets "EQ00.png" to "EQ99.png". When all
        // hundred exist, the loop ends with the last path and that file is written again.
        for (int32_t i = 0; i <= 99; ++i)
        {
            ZeString name = module;
            name.Append(ZeString::FromInteger(i, 10, 2, u'0'));
            name.Append(ZeString(".png"));
            path = ZeFile::CombinePath(folder, name);
            if (!ZeFile::Exists(path, false))
                break;
        }
        bitmap.SavePNGFile(path);
        return path;
    }
    catch (const ZeException& e)
    {
        ShowError(control, e);
    }
    // Reached after a failure that has already been shown to the user; an empty path means that no
    // screenshot was saved.
    return ZeString();
}

namespace
{
// Counts all levels below the control and not the control itself: two children, one of which has a
// child, give 3.
int32_t CountDescendants(const ZeControl* control)
{
    int32_t count = 0;
    for (const ZeControl* child : control->children)
        count += 1 + CountDescendants(child);
    return count;
}

void SetText(ZeXMLElement& element, const char* name, const ZeString& value)
{
    element.SetAttribute(ZeHashedString(ZeString::FromUTF8(name)), ZeVariant(value));
}

void SetFlag(ZeXMLElement& element, const char* name, bool value)
{
    SetText(element, name, ZeString::FromUTF8(value ? "1" : "0"));
}

ZeString Pair(int32_t a, int32_t b)
{
    return ZeFormatter(ZeString("{0.6},{1.6}")).AddInteger(a).AddInteger(b).GetText();
}
} // namespace

void ZeDocumentationGenerator::StoreControlStructure(ZeControl* control, ZeXMLElement& element)
{
    // Writes the control and, by recursion, the whole tree below it. Most flags are written only
    // when they differ from the usual state, so a missing attribute means the usual value and a
    // reader of the file has to know the defaults.
    SetText(element, "ID", control->id);
    SetText(element, "SUBCONTROLS", ZeString::FromInteger(CountDescendants(control)));
    if (!control->IsShown())
        SetFlag(element, "Visible", false);
    if (!control->flags.visible)
        SetFlag(element, "VisibleControl", false);
    if (!control->IsEnabledUpToRoot())
        SetFlag(element, "Enabled", false);
    if (control->flags.plastic)
        SetFlag(element, "Plastic", true);
    if (control->flags.useParentHelp)
        SetFlag(element, "UseParentHelp", true);
    if (IsHelpRoot(*control))
        SetFlag(element, "HelpRoot", true);
    if (!control->flags.showSubControlHelp)
        SetFlag(element, "ShowSubControlHelp", false);
    if (!control->flags.childrenEnabled)
        SetFlag(element, "EnabledSubControls", false);
    if (control->IsCollapsed())
        SetFlag(element, "Collapsed", true);
    // Bit 0 stands for the width and bit 1 for the height: a value of 1 writes just "ResizableY"
    // as 0.
    const uint8_t resize = control->GetResizeFlags();
    if ((resize & 1) == 0)
        SetFlag(element, "ResizableX", false);
    if ((resize & 2) == 0)
        SetFlag(element, "ResizableY", false);
    // "Pos" is relative to the parent, while "TotalPos" below is in window coordinates.
    const ZePoint position = control->GetPositionInParent();
    SetText(element, "Pos", Pair(position.x, position.y));
    SetText(element, "MinSize", Pair(control->minimalSize.width, control->minimalSize.height));
    const ZeSize shown = ShownSize(control);
    SetText(element, "Size", Pair(shown.width, shown.height));
    SetText(element, "TotalPos", Pair(control->windowPosition.x, control->windowPosition.y));
    SetText(element, "LayoutRatio", Pair(control->layoutRatio.x, control->layoutRatio.y));
    for (ZeLayout* layout : control->layouts)
    {
        // A layout is stored as the ids of its controls, with a separator after the last one too:
        // "A, B, ". Controls without an id show up as an empty entry.
        ZeString members;
        for (ZeControl* member : layout->controls)
        {
            members.Append(member->id);
            members.Append(ZeString(", "));
        }
        element.AddSubItem(ZeString("layout"))->SetValue(ZeVariant(members));
    }
    for (ZeControl* child : control->children)
        StoreControlStructure(child, *element.AddSubItem(ZeString("control")));
}

void ZeDocumentationGenerator::SaveControlStructure(ZeControl* control)
{
    try
    {
        ZeWaitCursorGuard wait;
        const ZeString folder = ZeFile::GetSpecialPath(ZeSpecialPath::UserTemp);
        ZeFile::CreatePath(folder);
        ZeString name("ControlStructure_");
        name.Append(control->id);
        name.Append(ZeString(".xml"));
        // The id names a file in the folder: it must not lead out of it.
        if (control->id.FindChar(u'/') >= 0)
            throw ZeException(
                ZeString(),
                ZeFormatter("\"{0}\" cannot name a control-structure file.").AddString(control->id).GetText(), 0);
        ZeXMLElement element(ZeString("ControlStructure"));
        StoreControlStructure(control, element);
        element.SaveXMLToFile(ZeFile::CombinePath(folder, name), false);
    }
    catch (const ZeException& e)
    {
        ShowError(control, e);
    }
}

// [SECTION] Registration

namespace
{
// Acts on clicks with Ctrl and Shift held; for any other click the answer is false and nothing is
// done. Adding Alt on the help button runs the documentation, provided the mode is not 0. Alt in
// all other cases saves the control structure, and without Alt a screenshot is saved.
bool DeveloperClick(ZeControl* control, bool helpButton, uint8_t modifiers)
{
    if ((modifiers & (kModifierControl | kModifierShift)) != (kModifierControl | kModifierShift))
        return false;
    ZeControl* window = control->window ? control->window : control;
    const bool alt = (modifiers & kModifierAlt) != 0;
    if (helpButton && alt && Documentation() != 0)
        ZeDocumentationGenerator::Run(window);
    else if (alt)
        ZeDocumentationGenerator::SaveControlStructure(window);
    else
        ZeDocumentationGenerator::SaveWindowScreenshot(window);
    return true;
}

void DocumentTabPage(ZeControl* page, void* context)
{
    // The name "#" lets a page be documented without the check for repetition and keeps the
    // heading to the page's own name. Mode 0 puts it at the level of the section in progress. A
    // null context means that no documentation is running. The cast is unchecked, so the tab set
    // must hand on the very context it was given.
    if (context)
        ZeDocumentationGenerator::DocumentWindow(page, *static_cast<ZeDocumentationContext*>(context), ZeString("#"), 0,
                                                 0);
}

void DocumentEnvelopeMenu(ZeControl& popup, void* record, const ZeString& anchor, int32_t level)
{
    if (record)
        ZeDocumentationGenerator::DocumentPopup(&popup, *static_cast<ZeDocumentationContext*>(record), anchor, level);
}

// A pop-up of a caption button: nested in the section in progress, named by its id.
void DocumentCaptionPopup(ZeControl& popup, ZeDocumentationContext& context)
{
    // This runs while a section is in progress, so -1 gives a nested section one level deeper.
    ZeDocumentationGenerator::DocumentPopup(&popup, context, ZeString(), -1);
}

// A pop-up made for the page under a name its builder chooses.
void DocumentNamedPopup(ZeControl& popup, ZeDocumentationContext& context, const ZeString& anchor, int32_t levelMode)
{
    ZeDocumentationGenerator::DocumentPopup(&popup, context, anchor, levelMode);
}

// A window or page documented as it is shown.
void DocumentShownWindow(ZeControl& window, ZeDocumentationContext& context, const ZeString& anchor, int32_t levelMode,
                         uint8_t flag)
{
    ZeDocumentationGenerator::DocumentWindow(&window, context, anchor, levelMode, flag);
}
} // namespace

void ZeDocumentationGenerator::Register()
{
    // Connects the generator to the places in the interface code that call it through function
    // pointers. The functions hold no state of a run; it reaches them as the context argument.
    SetBuiltInHelpPageWriter(&WriteIndexPage);
    ZeCaptionPanel::s_developerClick = &DeveloperClick;
    ZeEnvelopeGraphMenu::s_popupDocumenter = &DocumentEnvelopeMenu;
    ZeTabSet::s_documentPage = &DocumentTabPage;
    ZeSetPopupDocumenter(&DocumentCaptionPopup);
    ZeSetNamedPopupDocumenter(&DocumentNamedPopup);
    ZeSetWindowDocumenter(&DocumentShownWindow);
}
