// ZeProcessorBrowser: building the two tabs of the processor pop-up, the search, and the Paste
// button of the clipboard's processor.
#include "hosting/editors/ZeProcessorBrowser.h"

#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "drawing/ZeContent.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/ZeAudioPluginProcessorHost.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeCategoryColor.h"

#include <algorithm>

namespace
{
// Shared by both tab sets that MakeTabs builds: the outer one with the two views, and the inner
// one with the letters.
constexpr const char* kTabHelp = "<name>Tab selector</name> switches between subsections.";

// The tab shown last, per kind of browser, while the program runs.
int32_t s_catalogueTab = 0;
// Kept apart from the catalogue's value, so a tab change in a browser over plain entries does not
// alter where the next catalogue browser opens. The constructors hand over the variable's address,
// which is why it has to outlive the window.
int32_t s_effectTab = 0;

ZeString BrowserText(const char* text)
{
    return ZeString::FromUTF8(text);
}

// The help text of a processor: the voiced text first when asked for, else the plain one.
ZeString ProcessorHelp(const ZeString& name, bool voiced)
{
    ZeFrameworkGlobals& globals = ZeFrameworkGlobals::Get();
    // For a module "Delay" this tries "VoicedModule_Delay" and falls through to "Module_Delay"
    // when the first text is empty. The second text is returned even when it is empty, and
    // AddEntryButton then sets no help.
    if (voiced)
    {
        ZeString key = BrowserText("VoicedModule_");
        key.Append(name);
        ZeString text = globals.GetText(key);
        if (!text.IsEmpty())
            return text;
    }
    ZeString key = BrowserText("Module_");
    key.Append(name);
    return globals.GetText(key);
}

// A tab set over a page panel "<id>Panel" whose pages share its area.
ZeTabSet* MakeTabs(ZeControl* parent, const ZeString& id, ZeControl*& pages)
{
    // The caller gets the tab set as the result and the page panel through the reference:
    // "Letters" yields a panel with the id "LettersPanel". Pages have to be created under that
    // panel and then registered with AddTab on the returned set.
    auto* tabs = new ZeTabSet(parent, id, false);
    tabs->SetHelp(BrowserText(kTabHelp));
    tabs->SetFont(4);
    ZeString pagesId = id;
    pagesId.Append(BrowserText("Panel"));
    pages = new ZePanel(parent, pagesId, false);
    auto* top = new ZeSideLayout(parent, 2);
    top->AddControl(tabs);
    parent->SetOverlayControl(pages);
    new ZeOverlayLayout(pages);
    return tabs;
}

// A caption with a border of 8 by 2 pixels around its text.
ZeContentPtr PaddedText(const ZeString& text)
{
    ZeContentPtr content(text, 0);
    content.Edit().SetBorder(ZePoint{8, 2});
    return content;
}

// The bucket of a name on the "By name" tab: its first byte as a signed byte, less 'A', clamped.
int32_t LetterBucket(const ZeString& name)
{
    // A nameless entry goes to the first bucket, since reading its first character would be out of
    // range.
    if (name.IsEmpty())
        return 0;
    // Only the low byte of the first character counts. 'D' gives 68 - 65 = 3; the digit '3' gives
    // 51 - 65 = -14 and is clamped to 0; 'a' gives 97 - 65 = 32 and is clamped to 25. A byte from
    // 0x80 up is negative here and lands in bucket 0. The result can therefore index Build's 26
    // buckets without a further check.
    const auto c = static_cast<int8_t>(static_cast<uint8_t>(name[0] & 0xFF));
    return std::clamp(static_cast<int32_t>(c) - 'A', 0, 25);
}
} // namespace

// Has the same effect as a null filter in the constructor over plain entries.
bool AcceptAnyBrowserEntry(const ZeProcessorBrowser::Entry& /*entry*/) noexcept
{
    return true;
}

int32_t CompareEffectEntriesByName(const ZeProcessorBrowser::Entry& a, const ZeProcessorBrowser::Entry& b) noexcept
{
    // Build's sort looks only at whether the result is below zero, so names that differ in case
    // alone count as equal and keep their catalogue order.
    return a.name.CompareNoCase(0, b.name, 0, 2147483647);
}

int32_t CompareCatalogueEntriesByName(const ZeProcessorBrowser::Entry& a, const ZeProcessorBrowser::Entry& b) noexcept
{
    // A catalogue entry carries its type's base name, so the catalogue sorts as the effects do.
    return CompareEffectEntriesByName(a, b);
}

ZeProcessorBrowser::ZeProcessorBrowser(ZeControl* parent, std::vector<Entry> entries, int32_t groupsPerRow, bool voiced,
                                       EntryFilter filter)
    : ZePopupWindow(parent, BrowserText("SelectPlugin"))
    , m_entries(std::move(entries))
{
    // One flag per entry, at the same index as in m_entries. A rejected entry is left out of the
    // category tab only; it keeps its index and still appears under its letter.
    std::vector<bool> accepted;
    for (const Entry& entry : m_entries)
        accepted.push_back(filter == nullptr || filter(entry));
    Build(accepted, groupsPerRow, voiced, CompareEffectEntriesByName);
    // Has to follow Build, which creates the tab set and adds both tabs to it.
    m_tabSet->SetSelection(&s_effectTab, s_effectTab, false);
}

ZeProcessorBrowser::ZeProcessorBrowser(ZeControl* parent, const ZeAudioPluginProcessorHost& host, int32_t groupsPerRow,
                                       bool voiced, const Filter& filter)
    : ZePopupWindow(parent, BrowserText("SelectPlugin"))
{
    std::vector<bool> accepted;
    // Entries and flags are appended in step, without skipping a type, so entry k is the type at
    // position k of the host's list. The choice value 10 + k depends on this.
    for (const ZeProcessorType* type : host.GetProcessorTypes())
    {
        m_entries.push_back(Entry{type->category, type->baseName});
        // An empty std::function throws when called, so it is tested first and taken as accepting
        // the type.
        accepted.push_back(!filter || filter(*type));
    }
    Build(accepted, groupsPerRow, voiced, CompareCatalogueEntriesByName);
    m_tabSet->SetSelection(&s_catalogueTab, s_catalogueTab, false);
}

ZeProcessorBrowser::~ZeProcessorBrowser() = default;

ZeButton* ZeProcessorBrowser::AddEntryButton(ZeControl* parent, int32_t index, bool voiced)
{
    // Runs twice for an accepted entry, once per tab. The name becomes the button's id as well as
    // its text, and ApplySearch matches against that id.
    const ZeString& name = m_entries[static_cast<size_t>(index)].name;
    auto* button = new ZeButton(parent, name, PaddedText(name));
    // Entry 0 chooses 10 and entry 3 chooses 13, whichever tab the button is on; 9 stays free for
    // the Paste button.
    button->SetClickTarget(this, kFirstEntryChoice + index);
    const ZeString help = ProcessorHelp(name, voiced);
    if (!help.IsEmpty())
        button->SetHelp(help);
    // Collects the buttons of both tabs, so one search pass covers them together.
    m_buttons.push_back(button);
    return button;
}

void ZeProcessorBrowser::Build(const std::vector<bool>& accepted, int32_t groupsPerRow, bool voiced,
                               EntryComparison compare)
{
    // m_entries must be filled before this runs, and accepted must be at least as long. It is
    // meant to run once per window, because it appends to m_buttons and m_letters without clearing
    // them.
    SetCaption(BrowserText("Select plugin"), 2);

    // The search row.
    m_search = new ZeEdit(this, BrowserText("Search"), ZeString(), false);
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(BrowserText("Search"), 0), m_search);
    m_search->SetHelp(BrowserText("<name>Search</name> filters the list of available processors to those "
                                  "containing the keywords in their name."));
    m_search->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ApplySearch(); });
    auto* clear = new ZeButton(this, BrowserText("Clear"), ZeContentPtr(BrowserText("Clear"), 0));
    clear->SetHelp(BrowserText("<name>Clear</name> button deletes all text in the search field."));
    clear->ClickEvent.AddHandler(this,
                                 [this](ZeControlEventArgs&)
                                 {
                                     // The search is applied explicitly after the field is
                                     // emptied, so the buttons are enabled again whether or not
                                     // SetText raises ChangeEvent.
                                     m_search->SetText(ZeString());
                                     ApplySearch();
                                 });
    // The Clear button joins whichever layout is last at this moment, so that it sits beside the
    // search field. A layout added to the window between the field and this step would receive the
    // button instead.
    if (!layouts.IsEmpty())
        layouts[layouts.Count() - 1]->AddControl(clear);

    // The two tabs.
    m_tabsPanel = new ZePanel(this, BrowserText("Tabs"), false);
    SetOverlayControl(m_tabsPanel);
    ZeControl* pages = nullptr;
    ZeTabSet* tabs = MakeTabs(m_tabsPanel, BrowserText("Tabs"), pages);
    m_tabSet = tabs;

    // By category: a group per run of entries of one category, groupsPerRow groups to a row.
    auto* byCategory = new ZePanel(pages, BrowserText("ByCategory"), false);
    ZeString current;
    // Needed for a first entry with an empty category: it would equal the empty current, no group
    // would be made, and the button would be added through a null groupButtons.
    bool first = true;
    int32_t groupsInRow = 0;
    ZeSideLayout* row = nullptr;
    ZeControl* group = nullptr;
    ZeLineLayout* groupButtons = nullptr;
    // Zero or a negative number is treated as one group per row.
    const int32_t perRow = std::max(1, groupsPerRow);
    for (size_t j = 0; j < m_entries.size(); ++j)
    {
        // A skipped entry does not touch current, so it does not split a run: EQ, a rejected
        // Delay, EQ still form one group.
        if (!accepted[j])
            continue;
        const Entry& entry = m_entries[j];
        // Compares with the previous accepted entry only, so the order of the entries matters. EQ,
        // EQ, Delay, EQ give three groups, the last a second EQ group; with two groups to a row,
        // it starts the second row.
        if (first || !entry.category.EqualsNoCase(current))
        {
            if (row == nullptr || groupsInRow >= perRow)
            {
                row = new ZeSideLayout(byCategory, 2);
                groupsInRow = 0;
            }
            ++groupsInRow;
            first = false;
            current = entry.category;
            group = new ZePanel(byCategory, entry.category, true);
            group->SetCaption(entry.category, 2);
            // The group wears its category's colour, lightly, as the device lists show it.
            ZeColor tint = ZeColor::FromUInt32(GetCategoryColor(entry.category));
            tint.a = 75;
            group->colorize = tint;
            row->AddControl(group);
            auto* header = new ZeStatic(group, BrowserText("header"), PaddedText(entry.category));
            header->SetFont(5);
            auto* headerRow = new ZeSideLayout(group, 2);
            headerRow->AddControl(header);
            // The group's processors one under another, below its header.
            groupButtons = ZeLineLayout::ZeLineLayout_Vertical(group);
        }
        // The index passed on is the entry's position in m_entries, not its position among the
        // accepted ones, so the choice value stays right when entries are filtered out.
        groupButtons->AddControl(AddEntryButton(group, static_cast<int32_t>(j), voiced));
    }
    tabs->AddTab(ZeContentPtr(BrowserText("By category"), 0), byCategory, 0);

    // By name: every entry by its initial, each letter a page of its own.
    auto* byName = new ZePanel(pages, BrowserText("ByName"), false);
    ZeControl* letterPages = nullptr;
    ZeTabSet* letters = MakeTabs(byName, BrowserText("Letters"), letterPages);
    // Holds indices instead of entries, so sorting a letter leaves m_entries and the choice values
    // untouched. The accepted flags are not consulted here.
    std::vector<int32_t> buckets[26];
    for (size_t j = 0; j < m_entries.size(); ++j)
        buckets[LetterBucket(m_entries[j].name)].push_back(static_cast<int32_t>(j));
    for (int32_t b = 0; b < 26; ++b)
    {
        std::vector<int32_t>& bucket = buckets[b];
        // A letter without entries gets no tab, so tab positions do not match bucket numbers. With
        // names under A and D only, the second tab is D, and m_letters records that order.
        if (bucket.empty())
            continue;
        std::stable_sort(bucket.begin(), bucket.end(),
                         [this, compare](int32_t x, int32_t y)
                         { return compare(m_entries[static_cast<size_t>(x)], m_entries[static_cast<size_t>(y)]) < 0; });
        const char16_t letter = static_cast<char16_t>(u'A' + b);
        ZeString letterText;
        letterText.AppendChar(letter);
        auto* page = new ZePanel(letterPages, letterText, false);
        ZeLineLayout* column = ZeLineLayout::ZeLineLayout_Vertical(page);
        for (int32_t index : bucket)
            column->AddControl(AddEntryButton(page, index, voiced));
        letters->AddTab(ZeContentPtr(letterText, 0), page, 0);
        m_letters.push_back(letter);
    }
    tabs->AddTab(ZeContentPtr(BrowserText("By name"), 0), byName, 0);
}

void ZeProcessorBrowser::ApplySearch()
{
    // Buttons that do not match are disabled and stay in place, so the layout does not move while
    // typing. A match may start anywhere, at position 0 too: "ver" keeps "Reverb" enabled.
    const ZeString text = m_search->GetText();
    for (ZeButton* button : m_buttons)
        button->SetEnabled(text.IsEmpty() || button->id.FindNoCase(text) >= 0);
    Invalidate();
}

ZeString ZeProcessorClipboardText::TypeNameOf(const ZeString& text)
{
    const int32_t p = text.FindChar(u';');
    // Covers both a text without ';' (-1) and one that starts with it (0), which would give an
    // empty name.
    if (p <= 0)
        return ZeString();
    // A single character outside the set rejects the whole name, which keeps ordinary clipboard
    // text that happens to contain a ';' from being looked up. "Delay 2;..." gives "Delay 2",
    // while "a=b;" gives an empty string.
    for (int32_t i = 0; i < p; ++i)
    {
        const char16_t c = text[i];
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                             c == u' ' || c == u',' || c == u'-' || c == u'.';
        if (!allowed)
            return ZeString();
    }
    return text.Mid(0, p);
}

ZeString ZeProcessorClipboardText::AliasedTypeNameOf(const ZeAudioPluginProcessorHost& host, const ZeString& text)
{
    ZeString name = TypeNameOf(text);
    if (name.IsEmpty())
        return name;
    // An unknown alias is not an error: the name from the text is then returned unchanged.
    if (const ZeString* alias = host.FindTypeAlias(name))
        name = *alias;
    return name;
}

const ZeProcessorType* ZeProcessorClipboardText::FindType(const ZeAudioPluginProcessorHost& host, const ZeString& text)
{
    const ZeString name = AliasedTypeNameOf(host, text);
    // An empty name is answered here, without asking the host.
    return name.IsEmpty() ? nullptr : host.FindTypeWithAliases(name);
}

void ZeProcessorClipboardText::ReadSettings(const ZeString& text, ZeXMLElement& settings)
{
    const int32_t p = text.FindChar(u';');
    // Parsed into a scratch element first: text that does not parse leaves the settings as they were.
    ZeXMLElement parsed{ZeString("Settings")};
    // In "Delay;<Settings/>" the ';' is at 5, so parsing starts at 6. A text without ';' hands the
    // parser an empty string.
    parsed.LoadFromString(p < 0 ? ZeString() : text.Mid(p + 1, 2147483647));
    parsed.RemoveAttribute("FullName");
    settings.Assign(parsed);
}

ZeProcessorPasteBrowser::ZeProcessorPasteBrowser(ZeControl* parent, const ZeAudioPluginProcessorHost& host, bool voiced,
                                                 const Filter& filter)
    : ZeProcessorBrowser(parent, host, host.m_maxModules, voiced, filter)
{
    // A clipboard that cannot be read must not keep the browser from opening. The text is then
    // empty, FindType answers null and the window simply has no Paste button.
    try
    {
        m_clipboard = ZeClipboard::GetText();
    }
    catch (...)
    {
        m_clipboard = ZeString();
    }
    m_separator = m_clipboard.FindChar(u';');
    m_pasteType = ZeProcessorClipboardText::FindType(host, m_clipboard);
    // The base class has already built the complete browser, so leaving here gives a usable window
    // with m_pasteButton still null.
    if (m_pasteType == nullptr)
        return;
    ZeString caption = BrowserText("Paste ");
    // Shows the name after alias replacement, so a text that carries an aliased name is offered
    // under the name the host uses.
    caption.Append(ZeProcessorClipboardText::AliasedTypeNameOf(host, m_clipboard));
    m_pasteButton = new ZeButton(m_tabsPanel, BrowserText("Paste"), ZeContentPtr(caption, 0));
    m_pasteButton->SetClickTarget(this, kPasteChoice);
    m_pasteButton->SetFont(4);
    m_pasteButton->minimalClientSize.width = 150;
    m_pasteButton->SetHelp(BrowserText("<name>Paste</name> button loads a processor from clipboard including its "
                                       "settings."));
    auto* pasteRow = new ZeSideLayout(m_tabsPanel, 1);
    pasteRow->AddControl(m_pasteButton);
    // The Paste row docks first, before the tab set's row.
    ZeArray<ZeLayout*>& rows = m_tabsPanel->layouts;
    ZeLayout* last = rows[rows.Count() - 1];
    // The layout just created is taken from the end of the list and put back at the front, so the
    // removal has to leave the object alive. No other layout may be added to the panel in between,
    // or that one would be moved instead.
    rows.RemoveAt(rows.Count() - 1, true, false);
    rows.Insert(0, last);
}

ZeProcessorPasteBrowser::~ZeProcessorPasteBrowser() = default;
