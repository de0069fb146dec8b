// F1 help: gathering a control's help into one page, showing it, and the page for the browser.
#include "gui/ZeControlHelp.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeHelpTextToHTML.h"
#include "drawing/ZeSTMLDocument.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLEntities.h"
#include "platform/ZeMessageBox.h"

#include <memory>
#include <string>

namespace
{
// Appended to a page only when sub-control help was found. It goes in as markup in both text
// modes, so a "<" or "&" added to this wording would be read by the markup parser.
const ZeString kF1Hint("Move mouse cursor on a control and press F1 to get detailed info about it. If the F1 key is "
                       "captured by another application, try using Ctrl+F1 or Ctrl+H.");
const ZeString kNoHelp("Sorry, no help is defined for this control.");

// Text flags of the messages: single line, vertically centred.
constexpr uint8_t kMessageTextFlags = 0x18;

// Null is a constant initialiser, set before any start-up code runs, so a function installed while
// other units initialise is not overwritten later.
ZeHelpDialogFunction g_builtInHelpDialog = nullptr;
ZeErrorBoxFunction g_builtInErrorBox = nullptr;

ZeString Take(const ZeString& text, ZeHelpTextMode mode)
{
    // Markup mode passes the text through untouched. In plain text mode "<b>" becomes "&lt;b&gt;",
    // so the parser sees characters instead of a tag, and a broken tag in a help text can no
    // longer fail the parse.
    return mode == ZeHelpTextMode::Markup ? text : ZeXMLEntities::GetShared().Escape(text);
}

ZeString AttributeText(ZeXMLElement& element, const char* name)
{
    ZeXMLAttribute* attribute = element.FindAttribute(ZeHashedString(ZeString::FromUTF8(name)));
    // A missing attribute and an empty one both come back as an empty string; callers that must
    // tell them apart ask HasAttribute first.
    return attribute != nullptr ? attribute->GetValue().ToString() : ZeString();
}

bool HasAttribute(ZeXMLElement& element, const char* name)
{
    // Tests presence, not content: an attribute with an empty value still counts as help.
    return element.FindAttribute(ZeHashedString(ZeString::FromUTF8(name))) != nullptr;
}

// The help entries of the control and of the ancestors it defers to; answers the control reached.
ZeControl* GatherEntries(ZeControl* control, ZeXMLElement& entries)
{
    // Climbs while the control asks for its parent's help, and stops at a window or at a control
    // without a parent. For a button in a panel in a window, with the flag set on the button and
    // the panel, GetHelp runs on all three in that order and the window is returned.
    while (!control->IsWindow() && control->flags.useParentHelp && control->parent != nullptr)
    {
        control->GetHelp(entries);
        control = control->parent;
    }
    // The loop gathers only from controls that defer, so the one it stops at still has to add its
    // own entries. All of them write into the same element.
    control->GetHelp(entries);
    return control;
}

std::string Utf8Escaped(const ZeString& text)
{
    return ZeXMLEntities::GetShared().Escape(text).ToUTF8();
}

// A file name made of the id path's letters, digits, '-' and '_'.
ZeString PageFileName(ZeControl* control)
{
    const ZeString path = control->GetIdPath(-1);
    ZeString name;
    for (int32_t i = 0; i < path.Length(); ++i)
    {
        const char16_t c = path[i];
        // Each UTF-16 unit outside the plain set becomes one underscore, so "a/b 1" gives
        // "a_b_1.html", and no path separator from an id can reach the file name.
        const bool plain =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        name.AppendChar(plain ? c : u'_');
        // Tested after the append, so the stem stops at exactly 100 units and the whole name at
        // 105 with its extension.
        if (name.Length() >= 100)
            break;
    }
    // Only an empty id path leads here, because every character of a path yields one character of
    // the name.
    if (name.IsEmpty())
        name = ZeString("Help");
    name.Append(ZeString(".html"));
    return name;
}

void OpenPage(const ZeString& path)
{
    ZeHelpHooks& hooks = GetHelpHooks();
    // An installed hook replaces the opener completely. What it throws is not reworded here and
    // goes straight to the caller.
    if (hooks.openPage)
    {
        hooks.openPage(path);
        return;
    }
    // Only the desktop's opener runs the page; when there is none (or it fails to start), the user
    // is told so instead of the button doing nothing.
    try
    {
        ZeFile::Execute(path, nullptr, ZeString(), false, true);
    }
    catch (const ZeException&)
    {
        throw ZeException(ZeString(), ZeFormatter("The page could not be shown in a web browser: no program to open "
                                                  "it was found (\"xdg-open\" is missing or could not be started). "
                                                  "The page is saved as \"{0}\".")
                                          .AddString(path)
                                          .GetText());
    }
}

// The words of an STML block tree, a line per paragraph.
void AppendBlockText(const ZeSTMLBlock& block, ZeString& out)
{
    // A paragraph gives one line and a block list is walked recursively. A block that is neither
    // adds nothing to the text.
    if (const auto* paragraph = dynamic_cast<const ZeSTMLParagraph*>(&block))
    {
        ZeString line;
        // Runs that carry an item are skipped, since only words can be shown in a message box.
        for (const ZeSTMLRun& run : paragraph->runs)
            if (!run.item)
                line.Append(run.text);
        if (!line.IsEmpty())
        {
            // The line break goes before a line, never after it, so the text has no trailing
            // break. Paragraphs "A", "" and "B" give "A\nB": the empty one leaves no blank line.
            if (!out.IsEmpty())
                out.AppendChar(u'\n');
            out.Append(line);
        }
    }
    else if (const auto* list = dynamic_cast<const ZeSTMLBlockList*>(&block))
    {
        for (const auto& child : list->children)
            AppendBlockText(*child, out);
    }
}

ZeString ContentPlainText(const ZeContentPtr& content)
{
    const ZeContent* c = content.Get();
    if (c == nullptr)
        return ZeString();
    // The document is itself walked as a block, so the same recursion covers its top level. Other
    // kinds of content answer with their display text.
    if (const ZeSTMLDocument* document = c->GetSTML())
    {
        ZeString text;
        AppendBlockText(*document, text);
        return text;
    }
    return content.GetDisplayText();
}

ZeHelpPageWriter g_builtInPageWriter = nullptr;

ZeString WritePage(ZeControl* control)
{
    ZeHelpHooks& hooks = GetHelpHooks();
    // The hook wins over the installed writer, which wins over WriteControlHelpPage. The hook is
    // looked up on each call, so it can be exchanged at any time between two calls.
    if (hooks.writePage)
        return hooks.writePage(control);
    return g_builtInPageWriter ? g_builtInPageWriter(control) : WriteControlHelpPage(control);
}
} // namespace

const ZeString& GetHelpPageTagSets()
{
    static const ZeString tagSets("<tagset name=\"name\"><l1><cred></tagset>"
                                  "<tagset name=\"shortcut\"><p><cgreen></tagset>"
                                  "<tagset name=\"shortcutnop\"><cgreen></tagset>"
                                  "<tagset name=\"control\"><cgreen></tagset>"
                                  "<tagset name=\"value\"><cgreen></tagset>"
                                  "<tagset name=\"reference\"><cred><i></tagset>"
                                  "<tagset name=\"symbol\"><cgreen></tagset>"
                                  "<tagset name=\"example\"><i></tagset>"
                                  "<tagset name=\"range\"><cgreen></tagset>"
                                  "<tagset name=\"module\"><b><cred></tagset>");
    return tagSets;
}

ZeHelpHooks& GetHelpHooks() noexcept
{
    // Created on the first call and shared from then on. Callers get a reference, so assigning a
    // member through it changes the behaviour for the whole process.
    static ZeHelpHooks hooks;
    return hooks;
}

ZeString CollectSubControlHelp(ZeControl* control, ZeHelpTextMode mode)
{
    ZeString text;
    // The flag is tested again at each level of the recursion: a child with helpFromChildren but
    // without showSubControlHelp adds nothing.
    if (control == nullptr || !control->flags.showSubControlHelp)
        return text;
    for (const ZeCaptionButton* button : control->captionButtons)
    {
        if (button->shown && button->help.Length() > 0)
        {
            text.Append(ZeString("<p><s/><left>"));
            text.Append(Take(button->help, mode));
        }
    }
    for (int32_t i = 0; i < control->children.Count(); ++i)
    {
        ZeControl* child = control->children[i];
        if (!child->flags.visible)
            continue;
        // This flag takes precedence over helpCountsForParent. Such a child is replaced by what
        // its own buttons and children offer, and its own "info" text is not used.
        if (child->flags.helpFromChildren)
        {
            text.Append(CollectSubControlHelp(child, mode));
        }
        else if (child->flags.helpCountsForParent)
        {
            // A fresh element for each child keeps its entries apart from those of its siblings
            // and of the page's control.
            ZeXMLElement entries;
            child->GetHelp(entries);
            if (HasAttribute(entries, "info"))
            {
                text.Append(ZeString("<p><s/><left>"));
                text.Append(Take(AttributeText(entries, "info"), mode));
            }
        }
    }
    return text;
}

ZeControlHelpPage BuildControlHelpPage(ZeControl* control, ZeHelpTextMode mode)
{
    ZeControlHelpPage page;
    // The tag sets come first so that the help texts after them can use tags such as "<name>". The
    // text is therefore never empty, and hasHelp is what tells whether there is anything to show.
    page.text = GetHelpPageTagSets();
    if (control == nullptr)
        return page;
    ZeXMLElement entries;
    // From here on the control is the one reached through the ancestors. Sub-control help is
    // collected from it and not from the control the caller passed.
    control = GatherEntries(control, entries);
    page.control = control;
    const ZeString sub = CollectSubControlHelp(control, mode);

    ZeString body;
    // Either source is enough. With sub-control help alone the body starts directly with the
    // entries of the buttons and children, and the F1 hint follows them.
    if (HasAttribute(entries, "info") || !sub.IsEmpty())
    {
        if (HasAttribute(entries, "info"))
        {
            body = ZeString("<p><s/>");
            body.Append(Take(AttributeText(entries, "info"), mode));
        }
        body.Append(sub);
        if (!sub.IsEmpty())
        {
            body.Append(ZeString("<p/><p><i><cgreen>"));
            body.Append(kF1Hint);
            body.Append(ZeString("</cgreen></i>"));
        }
        page.hasHelp = true;
    }

    ZeArray<ZeXMLElement*> items;
    entries.GetSubItems(ZeString("controlitem"), items);
    if (HasAttribute(entries, "control") || items.Count() > 0)
    {
        // The "Control meaning" heading is put in front only once a usage section is known to
        // follow, so a page with just the first part carries no headings.
        if (!body.IsEmpty())
        {
            ZeString headed("<center invert=1 singleline=1><l2>Control meaning</l2></center><left>");
            headed.Append(body);
            body = headed;
        }
        // At this point hasHelp still means that the first part exists, so the test has to come
        // before the flag is set below. Otherwise a page with usage alone would start with an
        // empty paragraph.
        if (page.hasHelp)
            body.Append(ZeString("<p/>"));
        page.hasHelp = true;
        body.Append(ZeString("<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><left>"));
        if (HasAttribute(entries, "control"))
            body.Append(Take(AttributeText(entries, "control"), mode));
        for (int32_t i = 0; i < items.Count(); ++i)
        {
            ZeFormatter item(ZeString("<li>{0}</li>"));
            item.AddString(Take(items[i]->GetValue().ToString(), mode));
            body.Append(item.GetText());
        }
        body.Append(ZeString("</td></tr>"));
    }
    page.text.Append(body);
    return page;
}

void ShowControlHelp(bool asked, ZeControl* control)
{
    if (control == nullptr)
        return;
    ZeControlHelpPage page = BuildControlHelpPage(control);
    // A control that is not null always yields a page control, so the window can be read without a
    // further test.
    ZeControl* window = page.control->window;
    if (!page.hasHelp)
    {
        // Help requested by other means than the caption button ends silently when there is none.
        if (asked)
            ShowHelpMessage(window, ZeContentPtr(kNoHelp, kMessageTextFlags));
        return;
    }
    ZeContentPtr content;
    auto document = std::make_unique<ZeSTMLDocument>();
    try
    {
        document->Parse(page.text);
    }
    catch (const ZeException&)
    {
        // A help text with broken markup: the same page with every help text as plain text, so the
        // user still reads what the help says and the help keys never see the parse error.
        page = BuildControlHelpPage(control, ZeHelpTextMode::PlainText);
        // A new document replaces the one whose parse threw, so nothing it had already taken in
        // can reach the dialog.
        document = std::make_unique<ZeSTMLDocument>();
        try
        {
            document->Parse(page.text);
        }
        catch (const ZeException& e)
        {
            // Characters the markup reader refuses in any text: the reader's own message instead.
            document.reset();
            content = ZeContentPtr(e.GetMessage(), kMessageTextFlags);
        }
    }
    // The document is null only when both parses failed. The content then already holds the
    // reader's message and must be kept.
    if (document)
        content = ZeContentPtr(std::move(document));
    // False covers both a closed dialog and the message box fallback; in either case no page is
    // written or opened.
    if (!ShowHelpDialog(window, content, ZeString("Help"), true))
        return;
    // One handler covers writing and opening, so a folder that cannot be created and a missing
    // browser both end in the error box. Only ZeException is caught.
    try
    {
        OpenPage(WritePage(page.control));
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(page.control, ZeContentPtr(e.GetMessage(), kMessageTextFlags), ZeString());
    }
}

bool ShowHelpMessage(ZeControl* window, const ZeContentPtr& content)
{
    return ShowHelpDialog(window, content, ZeString("Help"), true);
}

void SetBuiltInHelpPageWriter(ZeHelpPageWriter writer) noexcept
{
    g_builtInPageWriter = writer;
}

void SetBuiltInHelpDialog(ZeHelpDialogFunction function) noexcept
{
    g_builtInHelpDialog = function;
}

bool ShowHelpDialog(ZeControl* owner, const ZeContentPtr& content, const ZeString& title, bool frameButtons)
{
    ZeHelpHooks& hooks = GetHelpHooks();
    // The order is hook, installed dialog, message box. The first one present decides the answer,
    // and the later ones are not tried.
    if (hooks.showHelpDialog)
        return hooks.showHelpDialog(owner, content, title, frameButtons);
    if (g_builtInHelpDialog)
        return g_builtInHelpDialog(owner, content, title, frameButtons);
    // Without a dialog of the window system the help is read as a message box: its text only, and
    // no way to the browser page.
    ZeMessageBoxRequest request;
    request.text = ContentPlainText(content).ToUTF8();
    request.caption = title.IsEmpty() ? std::string("Information") : title.ToUTF8();
    request.icon = ZeMessageBoxIcon::Information;
    ZeMessageBox::Show(request);
    return false;
}

void SetBuiltInErrorBox(ZeErrorBoxFunction function) noexcept
{
    g_builtInErrorBox = function;
}

void ShowErrorBox(ZeControl* owner, const ZeContentPtr& message, const ZeString& title)
{
    ZeHelpHooks& hooks = GetHelpHooks();
    if (hooks.showErrorBox)
    {
        hooks.showErrorBox(owner, message, title);
        return;
    }
    // The framework's own box needs a current window system to appear in. When message-box hooks
    // are installed it is passed over, so that they receive the error through ZeMessageBox::Show
    // below.
    if (g_builtInErrorBox && ZeWindowSystem::GetCurrent() && !ZeMessageBox::HasHooks())
    {
        g_builtInErrorBox(owner, message, title);
        return;
    }
    ZeMessageBoxRequest request;
    request.text = message.GetDisplayText().ToUTF8();
    request.caption = title.IsEmpty() ? std::string("Error") : title.ToUTF8();
    request.icon = ZeMessageBoxIcon::Error;
    ZeMessageBox::Show(request);
}

ZeString WriteControlHelpPage(ZeControl* control)
{
    ZE_ASSERT(control != nullptr && "help page of no control");
    ZeXMLElement entries;
    control = GatherEntries(control, entries);
    // Taken from the window of the control reached, falling back to the window's id, so that the
    // page title and heading are not blank for a window without a caption.
    ZeString title = control->window->GetCaption();
    if (title.IsEmpty())
        title = control->window->id;

    // The page is assembled as UTF-8 bytes to match the declared charset, so every ZeString has to
    // pass through ToUTF8 or Utf8Escaped before it is added.
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    html += Utf8Escaped(title);
    // The style classes bear the names of the ten tag sets in GetHelpPageTagSets, with red and
    // green in the same roles. A change to a tag set there needs its counterpart here.
    html += "</title>\n<style>\n"
            "body { font-family: sans-serif; max-width: 50em; margin: 2em auto; line-height: 1.4; }\n"
            ".name, .reference, .module { color: #b00000; }\n"
            ".name { font-size: 1.2em; } .module { font-weight: bold; } .reference, .example { font-style: italic; }\n"
            ".shortcut, .shortcutnop, .control, .value, .symbol, .range { color: #007000; }\n"
            "</style>\n</head>\n<body>\n<h1>";
    html += Utf8Escaped(title);
    html += "</h1>\n";
    // Help texts carry markup, so they take the escape and convert pair in this order. The title
    // is plain text and is only escaped.
    if (HasAttribute(entries, "info"))
        html += "<p>" + HelpTextToHTML(EscapeHelpTextForHTML(AttributeText(entries, "info"))).ToUTF8() + "</p>\n";
    if (control->flags.showSubControlHelp)
    {
        // Collected apart from the page, so that the list tags are written only when at least one
        // child has an entry.
        std::string sub;
        for (int32_t i = 0; i < control->children.Count(); ++i)
        {
            ZeControl* child = control->children[i];
            // Looks at direct children only, without the recursion and the caption buttons of
            // CollectSubControlHelp.
            if (!child->flags.visible || !child->flags.helpCountsForParent)
                continue;
            ZeXMLElement childEntries;
            child->GetHelp(childEntries);
            if (HasAttribute(childEntries, "info"))
                sub += "<li>" + HelpTextToHTML(EscapeHelpTextForHTML(AttributeText(childEntries, "info"))).ToUTF8() +
                       "</li>\n";
        }
        if (!sub.empty())
            html += "<ul>\n" + sub + "</ul>\n";
    }
    ZeArray<ZeXMLElement*> items;
    entries.GetSubItems(ZeString("controlitem"), items);
    if (HasAttribute(entries, "control") || items.Count() > 0)
    {
        html += "<h2>General control usage</h2>\n";
        if (HasAttribute(entries, "control"))
            html +=
                "<p>" + HelpTextToHTML(EscapeHelpTextForHTML(AttributeText(entries, "control"))).ToUTF8() + "</p>\n";
        // The section may exist for the "control" text alone, and this test then avoids an empty
        // list.
        if (items.Count() > 0)
        {
            html += "<ul>\n";
            for (int32_t i = 0; i < items.Count(); ++i)
                html += "<li>" + HelpTextToHTML(EscapeHelpTextForHTML(items[i]->GetValue().ToString())).ToUTF8() +
                        "</li>\n";
            html += "</ul>\n";
        }
    }
    html += "</body>\n</html>\n";

    ZeString folder = ZeFile::GetSpecialPath(ZeSpecialPath::UserData);
    folder.Append(ZeString("/Help"));
    // The folder must exist before the stream below opens a file in it.
    ZeFile::CreatePath(folder);
    ZeString path = folder;
    path.AppendChar(u'/');
    // Named after the control reached, so controls that defer to the same ancestor share one path.
    path.Append(PageFileName(control));
    ZeFileStream stream(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    // The size is in bytes, not characters: "é" counts as two here.
    stream.Write(html.data(), static_cast<int64_t>(html.size()));
    // Closed before the path is returned, since the caller hands it to another program to read.
    stream.Close();
    return path;
}
