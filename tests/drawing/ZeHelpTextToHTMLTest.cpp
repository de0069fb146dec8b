// Tests of the help text to HTML conversion: every help tag, case, untouched words and text, and the
// escaping that the help page puts before it.
#include "drawing/ZeHelpTextToHTML.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace
{
// Compares help text with the HTML expected for it along two routes that share one tag conversion.
// Converted runs HelpTextToHTML on the raw text, where unknown markup passes through unchanged.
// Html runs EscapeHelpTextForHTML first, which turns unknown markup into visible text and leaves
// the help tags for the conversion. Tables of name, input and expected output drive the fixed
// cases, and a random test searches the escaped route for leftover markup. Removing icon tags is
// tested by itself, without either step.
std::string Converted(const char* help)
{
    return HelpTextToHTML(ZeString::FromUTF8(help)).ToUTF8();
}

// The form the help page writes: escaped first, then converted.
std::string Html(const char* help)
{
    // The order matters: escaping after the conversion would turn the new span, h2 and h3 tags
    // into text as well.
    return HelpTextToHTML(EscapeHelpTextForHTML(ZeString::FromUTF8(help))).ToUTF8();
}
} // namespace

// The conversion alone: the help tags change, everything else stays as it was written.
TEST(ZeHelpTextToHTMLTest, ConversionLeavesOtherTextAsItIs)
{
    struct Case
    {
        const char* name;
        const char* help;
        const char* html;
    };
    // In "<na</p>me>" the name tags have had their turn when </p> is removed, so the "<name>" that
    // forms then stays as it is. Tags are replaced one by one and not in pairs: "<value>5" gives a
    // span that is never closed. Several help tags share one HTML tag, as l1 and header1 both give
    // h3.
    const Case cases[] = {
        {"empty", "", ""},
        {"name", "<name>Gain</name>", "<span class=\"name\">Gain</span>"},
        {"any case", "<NAME>Gain</Name>", "<span class=\"name\">Gain</span>"},
        {"every span tag",
         "<shortcut>a</shortcut><shortcutnop>b</shortcutnop><control>c</control><value>d</value><range>e</range>"
         "<reference>f</reference><symbol>g</symbol><example>h</example><cred>i</cred><cblue>j</cblue>"
         "<cgreen>k</cgreen><module>l</module>",
         "<span class=\"shortcut\">a</span><span class=\"shortcutnop\">b</span><span class=\"control\">c</span>"
         "<span class=\"value\">d</span><span class=\"range\">e</span><span class=\"reference\">f</span>"
         "<span class=\"symbol\">g</span><span class=\"example\">h</span><span class=\"cred\">i</span>"
         "<span class=\"cblue\">j</span><span class=\"cgreen\">k</span><span class=\"module\">l</span>"},
        {"closing paragraph joins the texts", "one</p>two", "onetwo"},
        {"paragraph alone", "<p>", "<br />"},
        {"levels and headers", "<L1>a</l1><l2>b</L2><l3>c</l3><Header1>d</header1><header2>e</HEADER2>",
         "<h3>a</h3><h2>b</h2><h2>c</h2><h3>d</h3><h2>e</h2>"},
        {"unbalanced", "x <value>5", "x <span class=\"value\">5"},
        {"words are not tags", "the name and value of a range", "the name and value of a range"},
        {"other tags stay", "<b>bold</b><i>x</i><center><hline><l4>y</l4>",
         "<b>bold</b><i>x</i><center><hline><l4>y</l4>"},
        {"tags with attributes stay", "<p singleline=1>x<img icon=collapse>", "<p singleline=1>x<img icon=collapse>"},
        {"special characters stay", "a & b < c > d \"e\"", "a & b < c > d \"e\""},
        {"a removed closing paragraph joins a tag later passes do not see", "<na</p>me>", "<name>"},
        {"accented letters are not case variants", "<n\xC3\xA4me>", "<n\xC3\xA4me>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Converted(c.help), c.html);
    }
}

// The page's form: escaped, then converted.
TEST(ZeHelpTextToHTMLTest, Conversions)
{
    struct Case
    {
        const char* name;
        const char* help;
        const char* html;
    };
    // Here "<na</p>me>" first becomes "&lt;na</p>me&gt;", so removing </p> leaves plain text and
    // no tag. An '&' stays when it begins a complete reference such as &#x41; and becomes &amp;
    // otherwise, as in "&#xZ;". The literal ending in \x9F is split before the letter e because a
    // hex escape would take that e in as another digit.
    const Case cases[] = {
        {"empty", "", ""},
        {"name", "<name>Gain</name>", "<span class=\"name\">Gain</span>"},
        {"any case", "<NAME>Gain</Name>", "<span class=\"name\">Gain</span>"},
        {"shortcut and its nop form", "<shortcut>F1</shortcut><shortcutnop>F2</SHORTCUTNOP>",
         "<span class=\"shortcut\">F1</span><span class=\"shortcutnop\">F2</span>"},
        {"paragraphs", "one<p>two</p>three", "one<br />twothree"},
        {"levels and headers", "<l1>a</l1><l2>b</l2><l3>c</l3><header1>d</header1><header2>e</header2>",
         "<h3>a</h3><h2>b</h2><h2>c</h2><h3>d</h3><h2>e</h2>"},
        {"unbalanced", "<value>5", "<span class=\"value\">5"},
        {"words are not tags", "the name and value of a range", "the name and value of a range"},
        {"other STML tags are text", "<b>bold</b><hline><l4>x</l4>",
         "&lt;b&gt;bold&lt;/b&gt;&lt;hline&gt;&lt;l4&gt;x&lt;/l4&gt;"},
        {"tags with attributes are text", "<p singleline=1>x<img icon=\"yes\">",
         "&lt;p singleline=1&gt;x&lt;img icon=&quot;yes&quot;&gt;"},
        {"markup cannot be injected", "<script>alert('x')</script><a href=\"javascript:1\">",
         "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&lt;a href=&quot;javascript:1&quot;&gt;"},
        {"special characters", "a & b < c > d", "a &amp; b &lt; c &gt; d"},
        {"entity references stay", "&lt;&amp;&#65;&#x41;&nbsp;", "&lt;&amp;&#65;&#x41;&nbsp;"},
        {"broken references are text", "&bogus &#; &#xZ; &", "&amp;bogus &amp;#; &amp;#xZ; &amp;"},
        {"tag between brackets", "<<name>>", "&lt;<span class=\"name\">&gt;"},
        {"a removed tag does not join a tag", "<na</p>me>", "&lt;name&gt;"},
        {"other letters",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Html(c.help), c.html);
    }

    // Each span tag runs alone, so a failure names the tag. As shortcut is the beginning of
    // shortcutnop, the conversion has to tell whole tag names apart.
    for (const char* tag : {"name", "shortcut", "shortcutnop", "control", "value", "range", "reference", "symbol",
                            "example", "cred", "cblue", "cgreen", "module"})
    {
        SCOPED_TRACE(tag);
        const std::string help = std::string("<") + tag + ">x</" + tag + ">";
        EXPECT_EQ(Html(help.c_str()), std::string("<span class=\"") + tag + "\">x</span>");
    }
}

// Whatever the help text, the only markup in the result is what the help tags turn into.
TEST(ZeHelpTextToHTMLTest, RandomTextGivesNoOtherMarkup)
{
    // Besides whole tags there are fragments that may join into one, such as "<p" and ">" or "<",
    // "name" and ">". The length of 16 holds the longest piece, "</value>", with its terminator.
    const char pieces[][16] = {"<",  ">", "&", "\"", "'", "name", "<p", "</",   "<name>", "</value>",
                               "p>", "a", " ", "=",  "#", ";",    "lt", "<l1>", "script"};
    // A new piece that can complete another help tag needs its HTML added here, or the check below
    // fails on correct output.
    const std::string allowed[] = {
        "<span class=\"name\">", "<span class=\"value\">", "</span>", "<br />", "<h3>", "</h3>"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated. Each text has
    // 0 to 11 pieces.
    std::mt19937 rng(5);
    for (int run = 0; run < 2000; ++run)
    {
        std::string help;
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i)
            help += pieces[rng() % (sizeof(pieces) / sizeof(pieces[0]))];
        std::string html = Html(help.c_str());
        // After each erase the search starts from the front again until the tag is gone. An erase
        // shortens the text, so the loop ends.
        for (const std::string& a : allowed)
            for (size_t at; (at = html.find(a)) != std::string::npos;)
                html.erase(at, a.size());
        // '&' is not looked for, since escaped text such as &lt; rightly contains it. The message
        // prints the help text that failed.
        ASSERT_EQ(html.find_first_of("<>\"'"), std::string::npos) << help;
    }
}

// Icons leave the text; a sentence that began with an icon gets "This" as its subject, unless
// what follows already starts with a capital letter or a digit.
TEST(ZeHelpTextToHTMLTest, RemoveHelpIconsKeepsSentencesWhole)
{
    struct Case
    {
        const char* name;
        const char* help;
        const char* cleaned;
    };
    // Blanks after an icon stay in the result and are skipped just to find the character that
    // decides. In "a <img icon=a> b <img icon=b> C" the first icon is followed by b and becomes
    // "This", while the second is followed by C and vanishes, leaving two spaces. The end of the
    // text counts as no capital, so a final or unclosed tag becomes "This" too. No space is added,
    // hence "Thisknob".
    const Case cases[] = {
        {"lower-case word after the icon", "<img icon=help> buttons are everywhere.", "This buttons are everywhere."},
        {"capital after the icon", "<img icon=help> Help opens the page.", " Help opens the page."},
        {"digit after the icon", "<img icon=x>3 bands", "3 bands"},
        {"blanks and control characters skipped", "<img icon=x> \t\r\n Go", " \t\r\n Go"},
        {"upper-case tag", "<IMG ICON=help>knob", "Thisknob"},
        {"two icons", "a <img icon=a> b <img icon=b> C", "a This b  C"},
        {"inside a name", "<name><img icon=enable> Enable</name> button", "<name> Enable</name> button"},
        {"nothing after the icon", "x <img icon=a>", "x This"},
        {"unclosed tag removes the rest", "x <img icon=a no end", "x This"},
        {"other images stay", "<img src=a> text", "<img src=a> text"},
        {"accented capital is no capital", "<img icon=a>\xc3\x89t\xc3\xa9", "This\xc3\x89t\xc3\xa9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RemoveHelpIcons(ZeString::FromUTF8(c.help)).ToUTF8(), c.cleaned);
    }
}
