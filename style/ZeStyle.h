// ZeStyle: the abstract style interface (reference count, owning module, style queries with neutral answers).
#pragma once

#include "core/ZeColor.h"
#include "core/ZeObject.h"
#include "core/containers/ZeTaggedSlots.h"
#include "core/text/ZeString.h"
#include "style/ZeForward.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ZeAlphaMask;
class ZeBitmap;
class ZeFont;
class ZeModule;
class ZeResourceLibrary;
class ZeStream;
class ZeXMLElement;
template <class T> class ZeArray;

/// The control types, in the order of every per-kind table of a style.
enum class ZeControlType : int32_t
{
    Empty = 0,
    NoBackground,
    Window,
    Panel,
    Control,
    Display,
    Editor,
    Static,
    Button,
    CaptionButton,
    CheckBox,
    Tracker,
    VTracker,
    Rotator,
    Knob,
    HScrollBar,
    VScrollBar,
    Edit,
    Switcher,
    Value,
    Selector,
    ProgressBar,
    TabSet,
    Menu,
    MenuBar
};

/// Number of control types (and of entries in every per-kind table).
inline constexpr int32_t kControlTypeCount = 25;

/// The name of a control type 0 to 24 ("empty" ... "menubar").
const char* ZeControlTypeName(int32_t type) noexcept;

/// Paint-state flag bits handed to the colour queries.
inline constexpr uint8_t kPaintStateEnabled = 1;
inline constexpr uint8_t kPaintStateFocused = 2;
inline constexpr uint8_t kPaintStateHighlighted = 4;
inline constexpr uint8_t kPaintStateClicked = 8;

/// What the style reads of a control when it answers a query for it: its type, its background
/// and capitals options, its colorize colour, the value-control settings and its paint state. The
/// control tree fills one per query; a plain value.
struct ZeStyleTarget
{
    int32_t controlType = static_cast<int32_t>(ZeControlType::Control);
    bool bright = false;         ///< the control's background counts as bright
    bool invertedColors = false; ///< the control inverts the brightness test
    bool capitals = true;        ///< the control lets its font draw capitals
    uint8_t paintState = kPaintStateEnabled;
    ZeColor colorize;            ///< the control's colorize colour (alpha 0: none)
    int16_t colorizeAmount = -1; ///< value controls and selectors: -1 takes the style value
    int16_t alpha = 0;           ///< value controls and selectors: text alpha setting
    int32_t placement = 2;       ///< knobs and rotators: the type of the frame around them (picks the variant)
};

/// One mouse cursor of a style: the image (null until unpacked), its hotspot, the alpha below which
/// a pixel is transparent, and slots in which the window system keeps its own cursor object.
struct ZeStyleCursor
{
    std::unique_ptr<ZeBitmap> bitmap;
    int16_t hotspotX = 0;
    int16_t hotspotY = 0;
    int32_t alphaThreshold = 50;
    ZeTaggedSlots<8> slots;

    ZeStyleCursor();
    ~ZeStyleCursor();
    ZeStyleCursor(const ZeStyleCursor&) = delete;
    ZeStyleCursor& operator=(const ZeStyleCursor&) = delete;
};

/// The abstract style: every window and control gets its look through one. Holds a reference count
/// (changed atomically by the window system's style list), the owning module (not owned) and an
/// optional styles-folder override. Operations that a concrete style does not replace answer
/// neutrally (unchanged sizes, cleared colours, style value 255, a resize factor of 1).
///
/// GUI thread under the global GUI lock. Clone throws "Service \"Clone style\" is not implemented."
/// (code 1) unless a derived style replaces it.
class ZeStyle : public ZeObject
{
public:
    ZeStyle() noexcept;
    ~ZeStyle() override;
    ZeStyle(const ZeStyle&) = delete;
    ZeStyle& operator=(const ZeStyle&) = delete;

    std::atomic<int32_t>& ReferenceCount() noexcept { return m_referenceCount; }
    ZeModule* GetModule() const noexcept { return m_module; }
    void SetModule(ZeModule* module) noexcept { m_module = module; }
    const ZeString& GetStylesFolderOverride() const noexcept { return m_stylesFolder; }
    void SetStylesFolderOverride(const ZeString& folder) { m_stylesFolder = folder; }

    /// The window system's GUI scale, which every style multiplies its resize by (1.0 until the
    /// window system sets another).
    static double GetGUIScale() noexcept;
    static void SetGUIScale(double scale) noexcept;

    // Definitions, settings and copies.
    virtual void LoadDefinition(ZeStream& stream) = 0;
    /// The style that paints at windowScale: this one, unless a derived style keeps scaled copies.
    virtual ZeStyle* GetForScale(double windowScale);
    /// Takes ownership of the library.
    virtual void SetDefinition(std::unique_ptr<ZeResourceLibrary> library) = 0;
    virtual void SaveDefinition(ZeStream& stream) = 0;
    /// "ZeStyles" under the global data path.
    virtual ZeString GetStylesFolder();
    virtual void ListStyles(ZeArray<ZeString>& names) = 0;
    virtual void LoadSettings(ZeXMLElement&) {}
    virtual void SaveSettings(ZeXMLElement&) {}
    virtual bool MatchesSettings(ZeXMLElement&) { return false; }
    /// A new, empty style of the same class (the caller owns it).
    virtual ZeStyle* Clone();
    /// Records the owning module.
    virtual void PrepareElements(ZeModule* module);

    // Pictures and fonts (owned by the style).
    virtual ZeAlphaMask* GetStandardIcon(int32_t index) = 0;
    virtual ZeBitmap* GetBitmap(int32_t index) = 0;
    virtual ZeFont* GetFont(int32_t index, const ZeStyleTarget* target) = 0;
    virtual ZeStyleCursor* GetCursor(int32_t index) = 0;

    // Colours and values.
    virtual ZeColor GetColor(int32_t index, const ZeStyleTarget* target, uint8_t paintState);
    virtual ZeColor GetHalfTintColor(ZeColor color) { return color; }
    /// The colour laid over content to dim it; 0 in all four bytes here.
    virtual ZeColor GetOverlayColor() { return ZeColor{}; }
    virtual ZeColor GetReadableColor(ZeColor color, const ZeStyleTarget* target, uint8_t paintState);
    /// The colour adapted to the style and paint state; the base gives it back unchanged.
    virtual ZeColor AdjustColor(ZeColor color, uint8_t paintState, uint32_t flags);
    virtual int32_t GetStyleValue(int32_t index);
    /// The text-shadow alpha of the target's kind; fully opaque (255) here.
    virtual uint8_t GetTextShadowAlpha(const ZeStyleTarget* target);
    virtual bool IsBackgroundBright(const ZeStyleTarget* target, uint8_t paintState);

    // Scaling of style units to pixels.
    virtual int32_t ScaleX(int32_t length) { return length; }
    virtual int32_t ScaleY(int32_t length) { return length; }
    virtual double GetResizeFactor() { return 1.0; }

private:
    std::atomic<int32_t> m_referenceCount{0};
    ZeModule* m_module = nullptr;
    ZeString m_stylesFolder;
};
