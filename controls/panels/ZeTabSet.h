// ZeTabSet and ZeTabItem: the row of tabs that switches pages, with scrolling, reordering by drag,
// pop-out windows for pages, enable switches and buttons inside tabs.
#pragma once

#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"
#include "gui/ZeDetachedControlGuard.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeButton;
class ZeLayout;
class ZeRepeaterButton;
class ZeValueBinding;

/// One tab: its caption (and a dimmed copy shown while its enable flag is off), its page, colours,
/// and what the tab may carry: an enable flag of the owner, a pop-out window for the page, and a
/// container of small buttons. Owned by its tab set; the page and the enable flag are the owner's.
class ZeTabItem
{
public:
    virtual ~ZeTabItem();

    ZeControl* page = nullptr;
    ZeContentPtr content;
    ZeContentPtr dimmedContent;
    /// 0: the style's colours; a value above 0xFFFFFF (with alpha) is used.
    uint32_t color = 0;
    uint32_t selectedColor = 0;
    int32_t naturalWidth = 0;
    /// The owner's enable flag; null: the tab has no switch.
    bool* enableFlag = nullptr;
    /// Active while the page is shown in its own window.
    ZeDetachedControlGuard popOut;
    ZeControl* container = nullptr;
    ZeLayout* containerLayout = nullptr;
    std::vector<ZeControl*> buttons;
    /// Posted with the tab set as sender when the tab's switch is used.
    ZeControlEvent EnableEvent;
    ZeButton* enableButton = nullptr;
};

/// Switches between pages: each tab shows a content and may own a page; selecting a tab shows its
/// page and hides the others. The tabs fit the width (option `kFit`) or keep their widths and
/// scroll with a "Left" and a "Right" button and a menu of all tabs on the right button. An owner's
/// order map lets the user drag tabs into another order. Layout word "tabset".
///
/// Ownership: the tab items are owned; pages, the order map, enable flags and a bound selection
/// int are the owner's and must outlive the tab set. GUI thread.
class ZeTabSet : public ZeControl
{
public:
    static constexpr uint8_t kFit = 0x01;
    static constexpr uint8_t kEqualWidths = 0x02;
    static constexpr uint8_t kPopOut = 0x04;
    static constexpr uint8_t kVertical = 0x08;
    static constexpr uint8_t kRecomputeMinimalSizes = 0x10;
    static constexpr uint8_t kEnableSwitches = 0x20;

    ZeTabSet(ZeControl* parent, const ZeString& id, bool fit);
    ~ZeTabSet() override;

    virtual void PaintTab(ZeDrawer& drawer, int32_t position, ZeRect rect, uint8_t state);
    virtual void ShowMenu();

    /// Appends a tab; its page is made visible only when it is the first tab.
    ZeTabItem* AddTab(const ZeContentPtr& content, ZeControl* page, int32_t size);
    /// One tab per choice of the binding; the selection from its value (the first tab without a
    /// binding or with fewer than two choices).
    void SetTabsFromBinding(ZeValueBinding* binding);
    /// Binds the selection to an outside int (outside not null) or assigns a value, then shows the
    /// selected page; with notify the change event is posted.
    void SetSelection(int32_t* outside, int32_t value, bool notify);
    void SetSelection(int32_t value, bool notify) { SetSelection(nullptr, value, notify); }
    /// Binds the selection to an outside int (null: own storage again) without any other effect.
    void BindSelection(int32_t* outside) noexcept { m_selection = outside ? outside : &m_ownSelection; }
    /// The selected position clamped to the tabs.
    int32_t GetSelection() const noexcept;
    void SetPlainLook(bool plain) noexcept { controlType = plain ? 1 : 22; }
    int32_t GetTabCount() const noexcept { return static_cast<int32_t>(m_tabs.size()); }
    /// The tab shown at a display position.
    ZeTabItem* GetTab(int32_t position) const noexcept;
    int32_t TabAtPoint(int32_t x, int32_t y);
    ZeRect GetTabRect(int32_t position);
    ZeRect GetTabContentRect(ZeRect tabRect);
    void ScrollToTab(int32_t position);
    void ArrangeTabs();
    void OnLeftButton();
    void OnRightButton();
    int32_t GetScrollOffset() const noexcept { return m_scrollOffset; }

    // Pop-outs, enable switches and tab buttons.
    void EnsureTabContainer(ZeTabItem& tab);
    void AttachTabButton(ZeTabItem& tab, ZeControl* control, bool withSpacer);
    ZeButton* AddTabButton(ZeTabItem& tab, const ZeString& id, const ZeContentPtr& content, bool withSpacer);
    /// Shows the tab's page in a window of its own (or that window again); false without option
    /// `kPopOut` or without a page.
    bool PopOutTab(int32_t position);
    void CloseTabWindow(int32_t position);
    void CloseAllTabWindows();
    /// The old parent of popped-out pages is being destroyed: those pages go back into it first.
    void OnPageParentDestroyed(ZeControl* home);
    void OnTabEnableClicked(int32_t position);

    void LoadProperties(ZeXMLElement& element) override;
    /// The owner is going: every popped-out page goes home first, while its old parent still
    /// stands (it may be a sibling made before the tab set, and so deleted before it).
    void OnParentDestroying() override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return (options & kFit) ? 0 : 3; }
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    void Actualise() override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    /// Selects each tab with a page in turn and hands the page to `s_documentPage` (the
    /// documentation run's context passes through); the last of them stays selected.
    void DocumentationHook(void* argument) override;
    /// Documents one shown page inline; installed by the documentation tools (null: pages are not
    /// documented).
    static void (*s_documentPage)(ZeControl* page, void* context);
    /// Offers key presses and releases to the selected tab's page first: a key its shortcuts
    /// (the key filters of its key event) take is posted there and consumed.
    int32_t PreviewMessage(ZeControl* hitChild, ZeControlMessage& message) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    /// Display position p shows tab index (*orderMap)[p]; null: position = index. The owner's.
    std::vector<int32_t>* orderMap = nullptr;
    int32_t hovered = -1;
    int32_t dragged = -1;
    ZeRepeaterButton* leftButton = nullptr;
    ZeRepeaterButton* rightButton = nullptr;
    /// Posted with the tab index (code) when a tab's enable switch is used.
    ZeControlEvent TabEnableEvent;
    /// Executed at once when a dragged tab moves: point = (old position, new position).
    ZeControlEvent ReorderEvent;
    uint8_t options = kEnableSwitches;

private:
    int32_t TabIndex(int32_t position) const noexcept;
    int32_t Metric(int32_t index);
    int32_t ExtraWidth(ZeTabItem& tab);
    void ShowPage(ZeControl* page, bool show);
    void RelayoutWindow();
    void OnPageWindowClosed(ZeControl* page);
    void EnsureEnableButton(ZeTabItem& tab, int32_t position);

    std::vector<std::unique_ptr<ZeTabItem>> m_tabs;
    int32_t m_ownSelection = 0;
    int32_t* m_selection = &m_ownSelection;
    int32_t m_scrollOffset = 0;
    int32_t m_actualiseDepth = 0;
};
