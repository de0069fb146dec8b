#include "drawing/ZeHelpTextToHTML.h"

#include <string>
#include <string_view>

namespace
{
struct HelpTag
{
    std::u16string_view tag;
    std::u16string_view html;
};

// The conversion's passes, in their order. The escaping tries them at every '<'; no tag is a prefix
// of another, so the order decides nothing there.
constexpr HelpTag kHelpTags[] = {
    {u"<name>", u"<span class=\"name\">"},
    {u"</name>", u"</span>"},
    {u"<shortcut>", u"<span class=\"shortcut\">"},
    {u"</shortcut>", u"</span>"},
    {u"<shortcutnop>", u"<span class=\"shortcutnop\">"},
    {u"</shortcutnop>", u"</span>"},
    {u"<control>", u"<span class=\"control\">"},
    {u"</control>", u"</span>"},
    {u"<value>", u"<span class=\"value\">"},
    {u"</value>", u"</span>"},
    {u"<range>", u"<span class=\"range\">"},
    {u"</range>", u"</span>"},
    {u"<reference>", u"<span class=\"reference\">"},
    {u"</reference>", u"</span>"},
    {u"<symbol>", u"<span class=\"symbol\">"},
    {u"</symbol>", u"</span>"},
    {u"<example>", u"<span class=\"example\">"},
    {u"</example>", u"</span>"},
    {u"<cred>", u"<span class=\"cred\">"},
    {u"</cred>", u"</span>"},
    {u"<cblue>", u"<span class=\"cblue\">"},
    {u"</cblue>", u"</span>"},
    {u"<cgreen>", u"<span class=\"cgreen\">"},
    {u"</cgreen>", u"</span>"},
    {u"<module>", u"<span class=\"module\">"},
    {u"</module>", u"</span>"},
    {u"<p>", u"<br />"},
    {u"</p>", u""},
    {u"<l1>", u"<h3>"},
    {u"</l1>", u"</h3>"},
    {u"<l2>", u"<h2>"},
    {u"</l2>", u"</h2>"},
    {u"<l3>", u"<h2>"},
    {u"</l3>", u"</h2>"},
    {u"<header1>", u"<h3>"},
    {u"</header1>", u"</h3>"},
    {u"<header2>", u"<h2>"},
    {u"</header2>", u"</h2>"},
};

char16_t LowerASCII(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool StartsWithNoCase(std::u16string_view text, size_t at, std::u16string_view tag)
{
    if (text.size() - at < tag.size())
        return false;
    for (size_t k = 0; k < tag.size(); ++k)
        if (LowerASCII(text[at + k]) != tag[k])
            return false;
    return true;
}

bool IsAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

/// The length of an entity reference ("&name;", "&#digits;", "&#xhex;") at at, else 0.
size_t EntityLength(std::u16string_view text, size_t at)
{
    size_t j = at + 1;
    size_t digits = 0;
    if (j < text.size() && text[j] == u'#')
    {
        ++j;
        const bool hex = j < text.size() && (text[j] == u'x' || text[j] == u'X');
        if (hex)
            ++j;
        for (; j < text.size() && digits < 8 && (hex ? IsHex(text[j]) : text[j] >= u'0' && text[j] <= u'9'); ++j)
            ++digits;
    }
    else
        for (; j < text.size() && digits < 32 && IsAlnum(text[j]); ++j)
            ++digits;
    return digits > 0 && j < text.size() && text[j] == u';' ? j + 1 - at : 0;
}
} // namespace

ZeString HelpTextToHTML(ZeString text)
{
    // One pass per tag in the table's order; each pass continues after what it inserted, and no
    // replacement holds a later tag, so the passes do not feed each other.
    for (const HelpTag& t : kHelpTags)
        text.ReplaceAll(ZeString::FromUTF16(t.tag), ZeString::FromUTF16(t.html), false);
    return text;
}

ZeString EscapeHelpTextForHTML(const ZeString& text)
{
    const std::u16string in = text.ToUTF16();
    std::u16string out;
    out.reserve(in.size() + in.size() / 4);
    for (size_t i = 0; i < in.size();)
    {
        const char16_t c = in[i];
        if (c == u'<')
        {
            const HelpTag* found = nullptr;
            for (const HelpTag& t : kHelpTags)
                if (StartsWithNoCase(in, i, t.tag))
                {
                    found = &t;
                    break;
                }
            if (found)
            {
                // Written in lower case, so that the conversion's passes see exactly their tags.
                out += found->tag;
                i += found->tag.size();
                continue;
            }
            out += u"&lt;";
        }
        else if (c == u'&')
        {
            if (const size_t n = EntityLength(in, i))
            {
                out.append(in, i, n);
                i += n;
                continue;
            }
            out += u"&amp;";
        }
        else if (c == u'>')
            out += u"&gt;";
        else if (c == u'"')
            out += u"&quot;";
        else if (c == u'\'')
            out += u"&#39;";
        else
            out += c;
        ++i;
    }
    return ZeString::FromUTF16(std::u16string_view(out));
}

ZeString RemoveHelpIcons(const ZeString& text)
{
    std::u16string work = text.ToUTF16();
    static constexpr std::u16string_view kIcon = u"<img icon";
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    size_t at = 0;
    while (at + kIcon.size() <= work.size())
    {
        bool match = true;
        for (size_t i = 0; i < kIcon.size() && match; ++i)
            match = lower(work[at + i]) == kIcon[i];
        if (!match)
        {
            ++at;
            continue;
        }
        const size_t close = work.find(u'>', at + kIcon.size());
        work.erase(at, close == std::u16string::npos ? std::u16string::npos : close + 1 - at);
        // A sentence that began with the icon keeps a subject: "This" stands where the icon was
        // unless the words that follow start with a capital letter or a digit.
        size_t next = at;
        while (next < work.size() && work[next] <= u' ')
            ++next;
        const bool startsSentence = next < work.size() && ((work[next] >= u'A' && work[next] <= u'Z') ||
                                                           (work[next] >= u'0' && work[next] <= u'9'));
        if (!startsSentence)
        {
            work.insert(at, u"This");
            at += 4;
        }
    }
    return ZeString::FromUTF16(std::u16string_view(work));
}
