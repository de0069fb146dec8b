// ZeListItem and ZeMenuItem: the items that menus, list boxes and selectors show.
#pragma once

#include "core/ZeObject.h"
#include "core/ZeString.h"

#include <cstdint>
#include <memory>

class ZeContentPtr;

/// The item interface of menus and lists: five state bytes, a content to show and a text. The base
/// answers the defaults of an item that shows nothing. GUI thread.
class ZeListItem : public ZeObject
{
public:
    /// Kind in bits 0-1; 4, 8, 16 and 32 for the second to fifth state bytes.
    virtual uint8_t GetStateBits() const { return 0x24; }
    virtual ZeContentPtr GetContent() = 0;
    virtual ZeString GetText() const { return ZeString(); }
};

/// A menu row: an optional standard icon and a caption (bold or not) as an STML table row, and a
/// 64-bit value for the menu's owner. The content is shared with whoever copies its handle.
class ZeMenuItem : public ZeListItem
{
public:
    /// iconIndex -1 shows no icon; otherwise an index of the standard icon names.
    ZeMenuItem(const ZeString& caption, int32_t iconIndex, int64_t value, bool bold);
    ~ZeMenuItem() override;
    ZeMenuItem(const ZeMenuItem&) = delete;
    ZeMenuItem& operator=(const ZeMenuItem&) = delete;

    /// The STML row of an item: the icon cell and the escaped caption cell.
    static void BuildRowText(ZeString& out, const ZeString& caption, int32_t iconIndex, bool bold);

    uint8_t GetStateBits() const override;
    ZeContentPtr GetContent() override;

    int64_t GetValue() const noexcept { return m_value; }
    uint8_t kind = 0;
    uint8_t second = 1;
    uint8_t third = 0;
    uint8_t fourth = 0;
    uint8_t fifth = 1;

private:
    int64_t m_value;
    std::unique_ptr<ZeContentPtr> m_content;
};
