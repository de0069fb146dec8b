// ZeFont: fonts, shared font faces with their glyph caches, the system font list and text measures.
#pragma once

#include "core/ZeObject.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "graphics/ZeAlphaMask.h"
#include "io/ZeMemoryStream.h"

#include <atomic>
#include <cstdint>
#include <memory>

struct FT_FaceRec_;
class ZeStream;
class ZeXMLElement;
struct ZeStoreContext;
class ZeFontFace;

/// What a font asks for: a face name as the system font list names it, the styles, whether another
/// file of that name may stand in when none has the styles, and the size (see ZeFontFace::SetSize).
/// A plain record copied by value.
struct ZeFontDescription
{
    ZeString name;
    bool bold = false;
    bool italic = false;
    bool fallback = true;
    double height = 0.0;
    double width = 0.0;
};

/// One cached glyph of a face. Records never move while their face lives, so callers keep pointers.
struct ZeFontGlyph
{
    bool rendered = false;              ///< set by the first lookup, whether or not a glyph came out
    uint32_t glyphIndex = 0;            ///< 0 when the font has no glyph for the character
    int32_t advance = 0;                ///< horizontal advance in 1/64 pixel, after the face's transform
    int32_t verticalAdvance = 0;        ///< whole pixels
    int32_t left = 0;                   ///< pixels from the pen to the image's left column
    int32_t top = 0;                    ///< pixels from the baseline up to the image's top row
    std::unique_ptr<ZeAlphaMask> image; ///< coverage, or null for an empty glyph
};

/// A font file and the face it holds: path, face name and styles. The system font list holds one
/// per font file; a request fills one to say which file to open (AcquireFace).
///
/// Any thread for the value members; AcquireFace takes the process-wide face-list lock. Throws
/// ZeException as documented at each member.
class ZeFontDescriptor
{
public:
    ZeFontDescriptor() = default;
    ZeFontDescriptor(const ZeFontDescriptor&) = default;
    ZeFontDescriptor& operator=(const ZeFontDescriptor&) = default;
    virtual ~ZeFontDescriptor() = default;

    const ZeString& GetPath() const noexcept { return m_path; }
    void SetPath(const ZeString& path) { m_path = path; }
    const ZeString& GetFaceName() const noexcept { return m_faceName; }
    void SetFaceName(const ZeString& name) { m_faceName = name; }
    bool IsItalic() const noexcept { return m_italic; }
    void SetItalic(bool italic) noexcept { m_italic = italic; }
    bool IsBold() const noexcept { return m_bold; }
    void SetBold(bool bold) noexcept { m_bold = bold; }

    /// A shared face for this descriptor's face name and styles at the size, with one new
    /// reference the caller gives back with ZeFontFace::Release: an equal face of the face list
    /// (name ignoring case, equal styles, sizes within 1e-4), or a new one opened from the path,
    /// given the synthetic styles and sized. Throws "Could not acquire lock.", the file stream's
    /// errors, the face's open errors (code 256) and "Unable to accept required font size.".
    ZeFontFace* AcquireFace(double height, double width) const;

    /// Face name and styles from face 0 of an open FreeType face: the family name, plus a blank
    /// and the style name unless that is empty, "regular", "italic" or "bold" (ignoring case) or
    /// the face is the family's upright face of regular weight and normal width (DejaVu's "Book").
    /// Throws "Invalid font family name." when the face has no family name.
    void SetFromFace(FT_FaceRec_* face);
    /// Path, face name, italic and bold.
    void CopyFrom(const ZeFontDescriptor& other);
    /// Order of the system font list: face names ignoring case, then upright before italic, then
    /// regular before bold.
    int32_t Compare(const ZeFontDescriptor& other) const noexcept;
    /// Saves ("Path", "Face", "I" and "B" when set) into or loads from the context's element.
    void Store(ZeStoreContext& context);
    /// The name-cache key: letters and digits of the face name, then 'B' or '0', then 'I' or '0'.
    ZeString GetCacheKey() const { return MakeCacheKey(m_faceName, m_bold, m_italic); }
    static ZeString MakeCacheKey(const ZeString& faceName, bool bold, bool italic);

protected:
    ZeString m_path;
    ZeString m_faceName;
    bool m_italic = false;
    bool m_bold = false;
};

/// A FreeType face opened from a whole font file held in memory, set to one size, with its glyph
/// cache. Shared faces live in the process-wide face list and are counted; private ones belong to
/// one ZeFont.
///
/// Thread: glyph lookups take the face's own lock, so one face may serve several threads; the
/// metrics and the rendered records do not change after creation and are read without it.
/// Throws ZeException: code 256 "Invalid file contents. Unknown font file format." / "... Invalid
/// font file format." for data FreeType cannot open, "Unable to accept required font size." for a
/// size it refuses, "Could not acquire lock." from the locks.
class ZeFontFace final : public ZeFontDescriptor
{
public:
    ZeFontFace();
    /// Deletes the glyph images, closes the FreeType face, then frees the font data.
    ~ZeFontFace() override;
    ZeFontFace(const ZeFontFace&) = delete;
    ZeFontFace& operator=(const ZeFontFace&) = delete;

    /// Copies the whole stream from its position into the font data and opens it.
    void LoadFromStream(ZeStream& stream);
    /// Opens face 0 of the font data (which must be this face's own data, alive as long as the
    /// face); fills the descriptor part from it and zeroes the metrics.
    void OpenMemoryFace(const uint8_t* data, int64_t size);
    /// Gives the face a synthetic bold (25 % wider) and/or italic (shear 0.25) where it lacks them.
    void ApplySyntheticStyle(bool bold, bool italic);
    /// Sets the size: height and width >= 0 are points at 72 dpi (width 0: as the height), a
    /// negative height selects pixel sizes. A refused size is retried at 0.9 of the height while
    /// that stays above 1. An infinite or NaN height or width is refused at once (a reduction
    /// would never end), and a height too large to hand to FreeType is reduced without asking it.
    void SetSize(double height, double width);
    /// The cached record of a character, rendered on first use. Never null. A glyph whose coverage
    /// would pass 4096 x 4096 pixels is refused as FreeType refuses one past 32767 pixels a side:
    /// advance 0 and no image.
    const ZeFontGlyph* GetGlyph(char16_t code);

    /// Gives back one reference of a shared face (deleting it at the last one) or deletes a
    /// private face. The pointer must not be used afterwards.
    void Release();

    int32_t GetAscent() const noexcept { return m_ascent; }
    int32_t GetDescent() const noexcept { return m_descent; }
    int32_t GetLineHeight() const noexcept { return m_lineHeight; }
    double GetHeight() const noexcept { return m_height; }
    double GetWidth() const noexcept { return m_width; }
    bool IsShared() const noexcept { return m_shared; }
    int32_t GetReferenceCount() const noexcept { return m_references.load(std::memory_order_relaxed); }
    /// How many characters FreeType was asked to render for this face (each at most once).
    int32_t GetRenderCount() const noexcept { return m_renderCount.load(std::memory_order_relaxed); }

private:
    friend class ZeFontDescriptor;
    friend class ZeFont;
    struct GlyphMap;

    void RenderGlyph(char16_t code, ZeFontGlyph& glyph);

    std::atomic<int32_t> m_references{0};
    bool m_shared = false;
    FT_FaceRec_* m_face = nullptr;
    ZeCriticalSectionLock m_lock;
    ZeMemoryStream m_data;
    double m_height = 0.0;
    double m_width = 0.0;
    ZeFontGlyph m_table[256];
    std::unique_ptr<GlyphMap> m_map;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    int32_t m_lineHeight = 0;
    std::atomic<int32_t> m_renderCount{0};
};

/// One face name of the system font list with the styles its files offer.
struct ZeFontFamily
{
    ZeString faceName;
    /// The path of the family's first file in the system font list; valid while that list lives.
    const ZeString* path = nullptr;
    bool hasBold = false;
    bool hasItalic = false;
};

/// The framework's font: a description, text-styling values and one face (shared through the face
/// list, or private when read from a stream or a named file).
///
/// Fonts are embedded by value in controls and drawers; one thread uses a font at a time (its face
/// may be shared with other threads). Throws ZeException from the face and lookup services as each
/// member says; the destructor never throws.
class ZeFont : public ZeObject
{
public:
    ZeFont() = default;
    ~ZeFont() override;
    ZeFont(const ZeFont&) = delete;
    ZeFont& operator=(const ZeFont&) = delete;

    // ---- Faces (ZeFont.cpp) ---------------------------------------------------------------------

    /// The largest height or width, in pixels either way, that a face takes: FreeType keeps the
    /// pixels per em in 16 bits. Readers of stored sizes keep them within it.
    static constexpr double kMaxSize = 65535.0;
    /// A font size read from a file within -kMaxSize..kMaxSize; NaN gives fallback.
    static double LimitSize(double size, double fallback) noexcept;

    /// Applies a description: nothing when the font has a face and the description is equal (name
    /// ignoring case, styles, fallback, sizes within 1e-10). Otherwise the description is stored,
    /// the system font list names the file, and the face is replaced by a shared face of it with
    /// the requested styles (synthetic where the file lacks them). A failed lookup leaves the old
    /// face; a failure after that leaves the font empty. Throws the lookup's "Font {0} was not
    /// found in the system." and the face errors.
    void SetDescription(const ZeFontDescription& description);
    /// Replaces the face by a shared face of the descriptor at the size.
    void SetFace(const ZeFontDescriptor& descriptor, double height, double width);
    /// Replaces the face by a private face read from the stream, styled and sized.
    void LoadFaceFromStream(ZeStream& stream, bool bold, bool italic, double height, double width);
    /// Releases the face; the font is empty afterwards.
    void Clear() noexcept;
    /// The glyph of a character; with the capitals flag 'a'..'z' become 'A'..'Z' (in c as well).
    /// The font must have a face. Throws "Could not acquire lock.".
    const ZeFontGlyph* GetGlyph(char16_t& c);

    /// Reads the stored attributes; a readable "filename" gives a private face, else the "face"
    /// name goes through SetDescription (whose failures propagate). The sizes are read within
    /// kMaxSize (NaN gives the default).
    void LoadFromXML(ZeXMLElement& element);
    /// Writes the face's values. The font must have a face.
    void SaveToXML(ZeXMLElement& element) const;

    bool HasFace() const noexcept { return m_face != nullptr; }
    ZeFontFace* GetFace() const noexcept { return m_face; }
    const ZeFontDescription& GetDescription() const noexcept { return m_description; }
    /// Added to every character's advance, in 1/64 pixel.
    int32_t GetCharacterSpacing() const noexcept { return m_characterSpacing; }
    void SetCharacterSpacing(int32_t spacing) noexcept { m_characterSpacing = spacing; }
    /// Pixels every glyph is raised by when drawn.
    int32_t GetVerticalShift() const noexcept { return m_verticalShift; }
    void SetVerticalShift(int32_t shift) noexcept { m_verticalShift = shift; }
    /// Pixels added to the advance of lines that use the font.
    int32_t GetVerticalSpace() const noexcept { return m_verticalSpace; }
    void SetVerticalSpace(int32_t space) noexcept { m_verticalSpace = space; }
    /// 'a'..'z' measured and drawn as 'A'..'Z'.
    bool GetCapitals() const noexcept { return m_capitals; }
    void SetCapitals(bool capitals) noexcept { m_capitals = capitals; }

    /// Start and end of the FreeType library; the module calls them once each on the main thread.
    /// The last release also empties the system font list and deletes every shared face.
    static void InitializeLibrary();
    static void ReleaseLibrary();
    /// Lets every module created from now on take and give back the library (the core cannot call
    /// the raster layer itself). A program calls it once before its module is created.
    static void InstallModuleHooks() noexcept;

    // ---- System font list and caches (ZeFont_SystemFonts.cpp) -----------------------------------

    /// Builds the system font list from the font folders, the scan cache "SystemFonts11all.cache"
    /// and FreeType for files the cache does not know. Never throws.
    static void ReScanSystemFonts();
    /// ReScanSystemFonts once per process (until ReleaseLibrary); a scan made before the library
    /// starts is made again once it runs.
    static void EnsureSystemFontsScanned();
    /// Fills descriptor with the file for a face name and styles, through the name cache
    /// "SystemFonts11.cache" or the system font list. Throws "Font {0} was not found in the
    /// system." and, without fallback, "Font {0} was not found in the system with correct styles.".
    static void GetSystemFontDescriptor(const ZeString& name, bool bold, bool italic, bool fallback,
                                        ZeFontDescriptor& descriptor);
    /// Appends one record per face name of the system font list (scanning first if needed).
    static void GetSystemFontFamilies(ZeArray<ZeFontFamily>& families);
    /// True when the file lies directly in a font folder of the system or of the framework.
    static bool IsFontFolder(const ZeString& filePath);
    /// Turns the name cache off for the rest of the process (the font chooser's choice).
    static void DisableNameCache() noexcept;
    /// The system font list (sorted after a scan); entries live until ReleaseLibrary.
    static const ZeArray<std::unique_ptr<ZeFontDescriptor>>& GetSystemFontList() noexcept;
    /// How many font files the last scan opened with FreeType (files the scan cache did not hold).
    static int32_t GetLastScanOpenCount() noexcept;

    // ---- Text measures (ZeFont_Measure.cpp) -----------------------------------------------------

    /// Width of a character in whole pixels: (advance + spacing) / 64 truncated; 0 without a face.
    int32_t GetCharWidth(char16_t c);
    /// The sum of the widths of all characters (line feeds and control characters counted).
    int32_t GetTextWidth(const ZeString& text);
    /// Widest line and total height of the text laid out without a width limit.
    void GetTextExtent(const ZeString& text, int32_t& width, int32_t& height);
    /// Characters to take for a line of at most width pixels, broken after whitespace where
    /// possible (a line feed is consumed with its line); fittedWidth receives their width.
    int32_t FitWords(const ZeString& text, int32_t width, int32_t& fittedWidth);
    /// Characters that fit in width, stopping before a line feed; fittedWidth receives their width.
    int32_t FitCharacters(const ZeString& text, int32_t width, int32_t& fittedWidth);
    /// Lines the text takes when wrapped by FitWords at width; 1 when a piece of nothing occurs.
    int32_t CountWrappedLines(const ZeString& text, int32_t width);
    /// The text on one line into the mask, sized to the text's extent.
    void RenderText(const ZeString& text, ZeAlphaMask& mask);
    /// The text on one line turned a quarter: upward reads from bottom to top, else top to bottom.
    void RenderVerticalText(const ZeString& text, ZeAlphaMask& mask, bool upward);

private:
    ZeFontFace* m_face = nullptr;
    int32_t m_characterSpacing = 0;
    int32_t m_verticalShift = 0;
    int32_t m_verticalSpace = 0;
    bool m_capitals = false;
    ZeFontDescription m_description;
};

/// Index of a standard font of the style for its keyword: "normal" 0, "bold" 1, "italic" 2,
/// "small" 3, "large1" 4 to "large4" 7, ignoring case; 0 for any other text.
int32_t StringToStdFont(const ZeString& text);
