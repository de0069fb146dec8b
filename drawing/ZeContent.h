// ZeContent: what a control shows (text, picture, both, STML or owner drawing), and its shared handle ZeContentPtr.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "core/containers/ZeRefCounted.h"
#include "core/text/ZeString.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class ZeDrawer;
class ZeImage;
class ZeSTMLDocument;
class ZeVariant;
class ZeXMLElement;
class ZeContentPtr;

/// An object that paints and measures a content itself. Owned by the content when it says so.
class ZeContentOwnerDraw
{
public:
    virtual ~ZeContentOwnerDraw() = default;
    virtual std::unique_ptr<ZeContentOwnerDraw> Clone() const = 0;
    virtual void Paint(const ZeContentPtr& handle, ZeDrawer& drawer, ZeRect rect, uint8_t alpha) = 0;
    virtual void ComputeSize(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t& width, int32_t& height) = 0;
    virtual bool DependsOnWidth(const ZeContentPtr& handle) = 0;
    virtual int32_t GetWidthForHeight(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t height) = 0;
    virtual int32_t GetHeightForWidth(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t width, int32_t& widest) = 0;
    virtual int32_t GetMinimumWidth(const ZeContentPtr& handle, ZeDrawer& drawer) = 0;
    virtual int32_t GetNaturalHeight(const ZeContentPtr& handle, ZeDrawer& drawer) = 0;
};

/// The description of what a control shows and how it is placed, coloured and faded. Owns its STML
/// document and, when flagged, its owner-draw object; an owned picture is held by reference count,
/// so a copy and its source keep it alive together and neither deletes it under the other.
/// GUI thread.
class ZeContent
{
public:
    using TextCallback = std::function<ZeString(const ZeContentPtr&)>;
    using PictureCallback = std::function<ZeImage*(const ZeContentPtr&, ZeDrawer&)>;
    using OwnerDrawCallback = std::function<void(const ZeContentPtr&, ZeDrawer&, ZeRect, uint8_t)>;

    static constexpr uint16_t kHasText = 0x01;
    static constexpr uint16_t kHasPicture = 0x02;
    static constexpr uint16_t kOwnerDrawn = 0x04;
    static constexpr uint16_t kSTML = 0x08;
    static constexpr uint16_t kOwnerDrawOwned = 0x10;
    static constexpr uint16_t kOwnBorderX = 0x20;
    static constexpr uint16_t kOwnBorderY = 0x40;
    /// Marks a content used as a control's caption (a bit of its own: 0x10 says the owner-draw
    /// object is owned).
    static constexpr uint16_t kCaption = 0x80;

    ZeContent();
    ZeContent(const ZeContent& other);
    ZeContent& operator=(const ZeContent&) = delete;
    virtual ~ZeContent();

    void Clear();
    void SetText(const ZeString& text);
    void SetTextCallback(TextCallback callback);
    void SetBitmap(ZeImage* picture);
    void SetTintedBitmap(ZeImage* picture, int32_t colorIndex);
    void SetIcon(int32_t icon);
    void SetStdBitmap(int32_t index);
    void SetBitmapCallback(PictureCallback callback);
    void SetOwnerDrawCallback(OwnerDrawCallback callback);
    /// The object is owned (deleted with the content) when owned is set; else borrowed.
    void SetOwnerDraw(ZeContentOwnerDraw* object, bool owned);
    /// Parses the markup into a new document; throws what the parser throws (the content is then
    /// an STML content holding the blocks read before the fault).
    void SetSTMLText(const ZeString& text);
    void SetSTML(std::unique_ptr<ZeSTMLDocument> document);
    /// Keeps a picture alive for the content and shows it as a plain picture (kind 0).
    void SetOwnedBitmap(ZeImage* picture);
    void SetBorder(ZePoint border);
    void SetBorderX(int32_t x);
    void SetBorderY(int32_t y);
    void UseStyleBorder() noexcept { flags &= static_cast<uint16_t>(~(kOwnBorderX | kOwnBorderY)); }
    int32_t GetBorderX(ZeDrawer& drawer) const;
    int32_t GetBorderY(ZeDrawer& drawer) const;
    int32_t GetTextImageSpacing(ZeDrawer& drawer) const;

    bool IsEmpty(const ZeContentPtr& handle) const;
    /// A non-empty text and nothing else: no picture, drawing or markup, and no border of its own.
    bool IsPlainText(const ZeContentPtr& handle) const;
    bool DependsOnWidth(const ZeContentPtr& handle) const;
    void ComputeSize(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t& width, int32_t& height);
    int32_t GetHeight(const ZeContentPtr& handle, ZeDrawer& drawer);
    int32_t GetHeightForWidth(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t width, int32_t& widest);
    int32_t GetWidthForHeight(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t height);
    int32_t GetMinimumWidth(const ZeContentPtr& handle, ZeDrawer& drawer);
    /// alignment -1: the content's own.
    void Paint(const ZeContentPtr& handle, ZeDrawer& drawer, ZeRect rect, int32_t alignment, uint8_t alpha);
    void PaintImage(ZeDrawer& drawer, ZeRect rect, ZeImage& picture, uint8_t fit, uint8_t alpha);
    /// Reads "stml", "text", "icon", "bitmap", "font", "alignment", "borderx", "bordery" and
    /// "spacebetweentextandbitmap".
    void Load(const ZeXMLElement& element);

    ZeSTMLDocument* GetSTML() const noexcept { return m_document.get(); }
    ZeImage* GetOwnedPicture() const noexcept { return m_ownedPicture.Get(); }

    uint16_t flags = 0;
    ZeString text;
    uint8_t textFlags = 0x08;
    uint8_t textAlpha = 255;
    int32_t textColorIndex = 0;
    ZeColor textColor = ZeColor::FromRGBA(255, 255, 255, 255);
    TextCallback textCallback;
    int32_t fontIndex = -1;
    uint8_t pictureFit = 0;
    uint8_t pictureAlpha = 255;
    int32_t tintIndex = 1;
    int32_t pictureKind = 0;
    ZeImage* picture = nullptr;
    int32_t pictureIndex = 0;
    PictureCallback pictureCallback;
    int32_t arrangement = 1;
    int32_t minimumSpacing = 0;
    OwnerDrawCallback ownerDrawCallback;
    uint16_t borderX = 0;
    uint16_t borderY = 0;
    uint8_t alignment = 5;

private:
    /// Owner-drawn through a callback: such a content measures 0 in every measurement.
    bool IsDrawnByCallback() const noexcept;

    ZeContentOwnerDraw* m_ownerDraw = nullptr;
    std::unique_ptr<ZeSTMLDocument> m_document;
    ZeRefPtr<ZeImage> m_ownedPicture;
};

/// The shared handle of a content: copies share one content; a change through the handle first
/// makes the content its own (copy on write). The last handle deletes the content. GUI thread
/// (the count itself is atomic).
class ZeContentPtr
{
public:
    ZeContentPtr() noexcept = default;
    /// A text content with the text flags.
    ZeContentPtr(const ZeString& text, uint8_t textFlags);
    /// An STML content taking over the document.
    explicit ZeContentPtr(std::unique_ptr<ZeSTMLDocument> document);
    ZeContentPtr(const ZeContentPtr& other) noexcept;
    ZeContentPtr& operator=(const ZeContentPtr& other) noexcept;
    ~ZeContentPtr();

    static ZeContentPtr TintedImage(ZeImage* picture, int32_t tintIndex, uint8_t fit);
    static ZeContentPtr FromVariant(const ZeVariant& value, uint8_t textFlags);

    /// The shared content (may be null); read only.
    const ZeContent* Get() const noexcept { return m_block != nullptr ? &m_block->content : nullptr; }
    /// The content made this handle's own (created when there is none).
    ZeContent& Edit();

    ZeString GetText() const;
    ZeString GetDisplayText() const;
    /// Replaces every " # " (any case) by one space.
    static void CleanText(ZeString& text);
    void SetText(const ZeString& text);
    ZeImage* GetPicture(ZeDrawer& drawer) const;
    void Load(const ZeXMLElement& element) { Edit().Load(element); }
    bool IsEmpty() const { return m_block == nullptr || m_block->content.IsEmpty(*this); }
    ZeString Describe() const;
    int32_t GetReferenceCount() const noexcept { return m_block != nullptr ? m_block->count.load() : 0; }

private:
    struct Block
    {
        Block() = default;
        explicit Block(const ZeContent& c)
            : content(c)
        {
        }
        std::atomic<int32_t> count{1};
        ZeContent content;
    };
    void Release() noexcept;

    Block* m_block = nullptr;
};
