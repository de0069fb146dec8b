// ZeCheckBox and ZeRadioGroup: two- and three-state check boxes, and groups that keep one checked.
#pragma once

#include "controls/ZeStatic.h"
#include "core/containers/ZeArray.h"

#include <atomic>
#include <cstdint>

class ZeRadioGroup;
struct ZeStandardLookRequest;

/// How a check box is given its state: an outside byte to share (`target` names it), a value to
/// write into the byte in use (`target` names `value` and `assign` is set), or the box's own byte
/// again (`target` names `value`, `assign` clear). Copying re-points a self reference.
struct ZeCheckStateReference
{
    uint8_t value = 0;
    uint8_t* target = &value;
    bool assign = false;

    ZeCheckStateReference() noexcept = default;
    ZeCheckStateReference(const ZeCheckStateReference& other) noexcept { *this = other; }
    ZeCheckStateReference& operator=(const ZeCheckStateReference& other) noexcept
    {
        value = other.value;
        assign = other.assign;
        target = other.target == &other.value ? &value : other.target;
        return *this;
    }
    /// Shares the byte (not owned; it must outlive the box).
    static ZeCheckStateReference Outside(uint8_t* byte) noexcept
    {
        ZeCheckStateReference r;
        r.target = byte;
        return r;
    }
    static ZeCheckStateReference Value(uint8_t v) noexcept
    {
        ZeCheckStateReference r;
        r.value = v;
        r.assign = true;
        return r;
    }
    static ZeCheckStateReference Own() noexcept { return ZeCheckStateReference(); }
    bool IsOutside() const noexcept { return target != &value; }
};

/// A caption next to a check mark, with a state of 0 (unchecked), 1 (checked) or 2 (third, grayed).
/// The state byte is the box's own or a caller's variable bound to it, so dialogs read and write
/// their settings directly. A box may act as a radio button in a `ZeRadioGroup`. The style paints
/// the mark (control type 10); the box supplies the state, its optional images and its radio look.
///
/// Ownership: the box owns its caption and image contents; a bound byte and the radio group belong
/// to the caller. A box destroyed while in a group leaves the group first. GUI thread.
/// GetImage throws ZeException "Invalid checkbox state to get image to." for a bad state.
class ZeCheckBox : public ZeStatic
{
public:
    ZeCheckBox(ZeControl* parent, const ZeString& id, const ZeContentPtr& caption,
               const ZeCheckStateReference& state = ZeCheckStateReference::Own());
    /// The layout word's form: an empty one-line caption, the state in own storage.
    explicit ZeCheckBox(ZeControl* parent);
    /// A box whose caption is the title in bold followed by a paragraph of description.
    static ZeCheckBox* ZeCheckBox_Described(ZeControl* parent, const ZeString& id, const ZeString& title,
                                            const ZeString& description, const ZeCheckStateReference& state);
    ~ZeCheckBox() override;

    /// Binds or sets the state; a radio member ends checked and unchecks the others.
    void SetState(const ZeCheckStateReference& reference);
    /// The current state (0, 1 or 2).
    uint8_t GetState() const noexcept { return ReadState(); }
    bool IsChecked() const noexcept { return ReadState() != 0; }
    /// Whether the state byte is the box's own.
    bool HasOwnState() const noexcept { return m_state == &m_ownState; }
    void SetImages(const ZeContentPtr& checked, const ZeContentPtr& unchecked, const ZeContentPtr& third);
    /// The image of a state when one was set, else null.
    const ZeContentPtr* GetImage(int32_t state) const;
    /// Advances the state (0, 1, 2 with three states, else 0 and 1) and fires the change event.
    void Toggle();
    /// The right-click behaviour (message may be null): the menu, or the reset to the default.
    void ResetToDefault(const ZeControlMessage* message);
    /// The "Default value" / "Help" menu at the pointer.
    void ShowMenu();
    static void ClearTabStop(ZeControl* control) noexcept;

    bool IsRadio() const noexcept { return (options & kRadioLook) != 0 || radioGroup != nullptr; }
    bool IsThreeState() const noexcept { return (options & kThreeState) != 0; }
    void SetThreeState(bool on) noexcept;
    /// Fills the style's request with the state, radio look and own image (measured with drawer).
    void FillLookRequest(ZeStandardLookRequest& request, ZeDrawer& drawer);

    void LoadProperties(ZeXMLElement& element) override;
    /// The caption, right of the box column that the style reserves.
    void PaintContents(ZeDrawer& drawer) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override
    {
        (void)point;
        (void)cursor;
        return 4;
    }
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;
    void LoadDefaultState() override;

    static constexpr uint8_t kRadioLook = 1;
    static constexpr uint8_t kThreeState = 2;

    bool stateTouched = true;
    /// Set by ZeRadioGroup::Add; cleared when the group goes.
    ZeRadioGroup* radioGroup = nullptr;
    uint8_t options = 0;
    int32_t defaultState = 0;

private:
    friend class ZeRadioGroup;
    /// Writes a state into the current target, marks it touched and repaints when it changed.
    void AssignQuietly(uint8_t state);
    static uint8_t Normalise(int32_t state) noexcept;
    /// The state byte, read and written whole: an outside byte may be the option of an object that
    /// another thread (an audio thread) reads or writes at the same time.
    uint8_t ReadState() const noexcept { return std::atomic_ref<uint8_t>(*m_state).load(std::memory_order_relaxed); }
    void WriteState(uint8_t state) noexcept
    {
        std::atomic_ref<uint8_t>(*m_state).store(state, std::memory_order_relaxed);
    }

    uint8_t m_ownState = 0;
    uint8_t* m_state = &m_ownState;
    ZeContentPtr m_checkedImage;
    ZeContentPtr m_uncheckedImage;
    ZeContentPtr m_thirdImage;
    bool m_hasCheckedImage = false;
    bool m_hasUncheckedImage = false;
    bool m_hasThirdImage = false;
};

/// The check box of one on/off option byte of its owner (0 or 1): the box shares the byte, so a
/// click writes the option at once and a paint shows it as it stands, after a preset load too. The
/// byte must outlive the box. GUI thread.
class ZeOptionCheckBox : public ZeCheckBox
{
public:
    ZeOptionCheckBox(ZeControl* parent, const ZeString& id, const ZeContentPtr& caption, uint8_t* option);
};

/// Keeps at most one of its check boxes checked. It does not own its members; members point back to
/// it. A member destroyed first leaves the group; a group destroyed first clears every member's
/// pointer to it. GUI thread.
class ZeRadioGroup
{
public:
    ZeRadioGroup() = default;
    ~ZeRadioGroup();
    ZeRadioGroup(const ZeRadioGroup&) = delete;
    ZeRadioGroup& operator=(const ZeRadioGroup&) = delete;

    /// Appends the box; a checked newcomer becomes the selection unless the group has one, in which
    /// case it is unchecked.
    void Add(ZeCheckBox* box);
    /// Checks the box (null: none) and unchecks every other member.
    void Select(ZeCheckBox* box);
    void SetEnabled(bool enable);
    /// Answers whether any member changed.
    bool SetVisible(bool show);
    /// Forgets the members (their back pointers are cleared too, so none points at a group that
    /// no longer lists it).
    void Clear() noexcept;
    /// Takes the box out of the group (the box's destructor calls it).
    void Remove(ZeCheckBox* box) noexcept;

    int32_t Count() const noexcept { return m_items.Count(); }
    ZeCheckBox* Get(int32_t index) const noexcept { return m_items[index]; }
    ZeCheckBox* GetSelected() const noexcept { return m_selected; }

private:
    ZeArray<ZeCheckBox*> m_items;
    ZeCheckBox* m_selected = nullptr;
};
