// ZeProcessorBrowser: the pop-up "Select plugin" from which a module or an effect is picked, by
// category, by initial letter or by search, and its variant that offers the processor on the
// clipboard.
#pragma once

#include "gui/windowing/ZePopupWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZeAudioPluginProcessorHost;
class ZeButton;
class ZeControl;
class ZeEdit;
class ZeTabSet;
class ZeXMLElement;
struct ZeProcessorType;

/// Every processor of a catalogue twice, on two tabs: grouped by category ("By category") and by
/// initial letter ("By name"). The search field disables the buttons whose name does not contain
/// the search text. A processor button chooses 10 + its catalogue index; the caller creates the
/// processor from the window's ItemChosenEvent. The catalogue is copied. GUI thread.
class ZeProcessorBrowser : public ZePopupWindow
{
public:
    struct Entry
    {
        ZeString category;
        ZeString name;
    };
    using Filter = std::function<bool(const ZeProcessorType&)>;
    /// Which plain entries the category tab lists.
    using EntryFilter = bool (*)(const Entry&);
    /// Orders a letter's entries on the "By name" tab: negative, zero or positive.
    using EntryComparison = int32_t (*)(const Entry&, const Entry&);

    /// A browser over plain entries (the effect pipeline's effects); the filter decides which
    /// entries the category tab lists.
    ZeProcessorBrowser(ZeControl* parent, std::vector<Entry> entries, int32_t groupsPerRow, bool voiced,
                       EntryFilter filter);
    /// A browser over a host's catalogue: category and base name of each type; the filter (none:
    /// every type) decides which types the category tab lists.
    ZeProcessorBrowser(ZeControl* parent, const ZeAudioPluginProcessorHost& host, int32_t groupsPerRow, bool voiced,
                       const Filter& filter);
    ~ZeProcessorBrowser() override;

    /// Enables every button whose text contains the search text (case ignored), all of them for
    /// an empty search, and repaints.
    void ApplySearch();

    ZeEdit* GetSearchField() const noexcept { return m_search; }
    const std::vector<ZeButton*>& GetButtons() const noexcept { return m_buttons; }
    ZeControl* GetTabsPanel() const noexcept { return m_tabsPanel; }
    /// The letters that got a tab on the "By name" page, in tab order.
    const std::vector<char16_t>& GetLetters() const noexcept { return m_letters; }

    /// The choice values: 9 the processor on the clipboard, 10 + k catalogue entry k.
    static constexpr int64_t kPasteChoice = 9;
    static constexpr int64_t kFirstEntryChoice = 10;

protected:
    ZeControl* m_tabsPanel = nullptr;
    ZeTabSet* m_tabSet = nullptr;

private:
    void Build(const std::vector<bool>& accepted, int32_t groupsPerRow, bool voiced, EntryComparison compare);
    ZeButton* AddEntryButton(ZeControl* parent, int32_t index, bool voiced);

    std::vector<Entry> m_entries;
    ZeEdit* m_search = nullptr;
    std::vector<ZeButton*> m_buttons;
    std::vector<char16_t> m_letters;
};

/// The entry filter that accepts every entry (the effect pipeline's browser lists every effect).
bool AcceptAnyBrowserEntry(const ZeProcessorBrowser::Entry& entry) noexcept;
/// The "By name" order of a browser over plain effect entries: their names, case ignored.
int32_t CompareEffectEntriesByName(const ZeProcessorBrowser::Entry& a, const ZeProcessorBrowser::Entry& b) noexcept;
/// The "By name" order of a browser over a host's catalogue: the types' base names, case ignored.
int32_t CompareCatalogueEntriesByName(const ZeProcessorBrowser::Entry& a, const ZeProcessorBrowser::Entry& b) noexcept;

/// A processor taken from clipboard text: "type name;" and the module's stored settings.
struct ZeProcessorClipboardText
{
    /// The text's type name (before the first ';'), empty when the text holds none that may be
    /// one: only letters, digits, blanks, ',', '-' and '.'.
    static ZeString TypeNameOf(const ZeString& text);
    /// The text's type name replaced by the host's alias for it when there is one (the name the
    /// Paste button shows).
    static ZeString AliasedTypeNameOf(const ZeAudioPluginProcessorHost& host, const ZeString& text);
    /// The host's type named by the text (through its aliases), null when there is none.
    static const ZeProcessorType* FindType(const ZeAudioPluginProcessorHost& host, const ZeString& text);
    /// Reads the settings after the ';' into the element, without its "FullName" attribute (so that
    /// the new module takes a fresh name). Throws the reader's ZeException when they do not parse.
    static void ReadSettings(const ZeString& text, ZeXMLElement& settings);
};

/// The catalogue browser of a host with a "Paste {0}" button when the clipboard holds a processor
/// text that names one of the host's types; that button chooses 9.
class ZeProcessorPasteBrowser : public ZeProcessorBrowser
{
public:
    ZeProcessorPasteBrowser(ZeControl* parent, const ZeAudioPluginProcessorHost& host, bool voiced,
                            const Filter& filter);
    ~ZeProcessorPasteBrowser() override;

    /// The clipboard text read at construction and the type it names (null: no Paste button).
    const ZeString& GetClipboardText() const noexcept { return m_clipboard; }
    const ZeProcessorType* GetPasteType() const noexcept { return m_pasteType; }
    ZeButton* GetPasteButton() const noexcept { return m_pasteButton; }

private:
    ZeString m_clipboard;
    int32_t m_separator = -1;
    const ZeProcessorType* m_pasteType = nullptr;
    ZeButton* m_pasteButton = nullptr;
};
