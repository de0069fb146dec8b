// ZeGuiModule: the module class of programs with a GUI (root window, style, style configuration) and the
// style services through which the control tree reaches the style.
#pragma once

#include "core/ZeColor.h"
#include "core/module/ZeModule.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

class ZeAlphaMask;
class ZeBitmap;
class ZeControl;
class ZeDrawer;
class ZeFont;
class ZeObject;
class ZeResourceLibrary;
class ZeWindowSystem;
class ZeXMLElement;
struct ZePoint;
struct ZeRect;
struct ZeSize;

/// What the control tree asks of the style: the standard look of a control, the fonts, colours,
/// icons and values its contents are measured and painted with, and the making and configuring of
/// the module's style. The style library lies above the control tree, so the control tree owns this
/// interface and the library that knows both (the standard controls) installs the implementation
/// at start-up (ZeRegisterStandardControls). While none is installed, controls paint no look and
/// measure nothing. The installed object is not owned. GUI thread under the GUI lock.
class ZeGuiStyleServices
{
public:
    virtual ~ZeGuiStyleServices() = default;

    /// The installed services, or null.
    static ZeGuiStyleServices* Get() noexcept;
    /// Installs the services (null removes them); the caller keeps ownership.
    static void Set(ZeGuiStyleServices* services) noexcept;

    // Painting and measuring (the control's window's style; answers are null or neutral without one).
    /// Paints the style's look of the control into the drawer at (0, 0); true when the control's
    /// contents are to be painted afterwards.
    virtual bool PaintStandardLook(ZeControl& control, ZeDrawer& drawer) noexcept = 0;
    /// Font index -1 is the control's own font.
    virtual ZeFont* GetFont(ZeControl* control, int32_t index) = 0;
    virtual ZeColor GetColor(ZeControl* control, uint8_t paintState, int32_t index) = 0;
    virtual ZeAlphaMask* GetStandardIcon(ZeControl* control, int32_t index) = 0;
    virtual ZeBitmap* GetStandardBitmap(ZeControl* control, int32_t index) = 0;
    /// One of the style's named values (0 without a style).
    virtual int32_t GetStyleValue(ZeControl* control, int32_t index) = 0;
    /// The alpha (0..255) of the text shadow of the control's type in its style; 0 draws none,
    /// as the base does.
    virtual uint8_t GetTextShadowAlpha(ZeControl* control)
    {
        (void)control;
        return 0;
    }

    /// The style to paint with at a window's display scale: the style itself or a copy it keeps
    /// (not owned by the caller). The base has styles of one scale and answers the style.
    virtual ZeObject* GetForScale(ZeObject& style, double scale)
    {
        (void)scale;
        return &style;
    }
    /// A length in style units as pixels of the style (its resize factor; vertical lengths through
    /// its height scaling). The base scales nothing.
    virtual int32_t ScaleLength(ZeObject& style, int32_t length, bool vertical) noexcept
    {
        (void)style;
        (void)vertical;
        return length;
    }

    // Styles of a module. Every style handed out is owned by the caller.
    /// A style whose definition is the library (it then ignores style files and configurations),
    /// with the configuration's attributes copied onto the library's root when one is given,
    /// prepared for the module. Throws the style's ZeException.
    virtual std::unique_ptr<ZeObject> CreateStyleFromLibrary(std::unique_ptr<ZeResourceLibrary> library,
                                                             const ZeXMLElement* configuration, ZeModule* module) = 0;
    /// A style chosen and set up by the configuration, prepared for the module.
    virtual std::unique_ptr<ZeObject> CreateStyle(ZeXMLElement& configuration, ZeModule* module) = 0;
    /// Lets the style load the configuration and prepares it again for the module.
    virtual void ApplyConfiguration(ZeObject& style, ZeXMLElement& configuration, ZeModule* module) = 0;
    /// Writes the style's configuration attributes into the element.
    virtual void SaveConfiguration(ZeObject& style, ZeXMLElement& configuration) = 0;
    /// A private copy of the style with the same configuration, prepared for the module.
    virtual std::unique_ptr<ZeObject> CopyStyle(ZeObject& style, ZeModule* module) = 0;

    // Frames and captions. Without a style every answer is that of an element without frame.
    /// Attaches, refreshes or hides what the style adds to the control (its caption panel).
    virtual void PrepareControl(ZeControl& control);
    /// Drops what PrepareControl attached.
    virtual void ReleaseControl(ZeControl& control) noexcept;
    /// The outer size of the control around a client size: frame borders, caption strip, and at
    /// least the width its caption row needs.
    virtual ZeSize GetFrameMinimalSize(ZeControl& control, ZeSize client);
    /// A length along one axis of the control's client area as the length of its outer size
    /// (AddBorders) and back (SubtractBorders): twice the frame border on that axis added or taken
    /// away. The length itself without a frame.
    virtual int32_t AddBorders(ZeControl& control, bool vertical, int32_t length);
    virtual int32_t SubtractBorders(ZeControl& control, bool vertical, int32_t length);
    /// The size the control keeps when collapsed (its caption strip); the given size without a caption.
    virtual ZeSize GetCollapsedSize(ZeControl& control, ZeSize current);
    /// The layout border the style gives the control's kind (the least space around it in a layout).
    virtual ZePoint GetLayoutBorder(ZeControl& control);
    /// The frame's inner rectangle and the client rectangle for the control's shown size (left as
    /// they are without a frame).
    virtual void GetFrameRects(ZeControl& control, ZeRect& inner, ZeRect& client);
    /// Whether the style is the one the configuration asks for (same style name).
    virtual bool MatchesConfiguration(ZeObject& style, ZeXMLElement& configuration) = 0;
};

/// The module of every program with a GUI: it keeps the root window (the parent of all the
/// module's windows), the module's current style and the style configuration "StyleSettingsV13.cfg".
/// Its constructor makes sure the GUI manager `ZeWindows` exists and holds a reference on it; the
/// last module with a GUI deletes it again.
///
/// Styles come from the shared style list of `ZeWindows`: the module holds one reference on its
/// style, so modules (and their windows) whose configurations match paint with one style object,
/// and the module's end releases it.
///
/// Ownership: the module owns its root window and its pop-up window; its style belongs to the
/// style list. Main/GUI thread.
/// InitializeGUI shows "Could not initialize the GUI subsystem.\n\nError: " and the message when
/// the GUI cannot start, and throws the failure on.
class ZeWindowsModule : public ZeModule
{
public:
    ZeWindowsModule();
    ~ZeWindowsModule() override;

    /// Starts the window system (null makes the real one), creates the root window and the style
    /// (the given one, handed to the shared style list, else CreateStyle with the configuration).
    void InitializeGUI(ZeXMLElement* configuration, std::unique_ptr<ZeObject> style,
                       std::unique_ptr<ZeWindowSystem> windowSystem);
    /// Closes the module's windows still open and destroys their native windows (owned windows
    /// before their owners), then deletes the root window and releases the module's reference on
    /// its style. The window controls stay with their owners.
    void CloseZeWindows() noexcept;

    /// "StyleSettingsV13.cfg" in the per-user data folder of the module (perApplication) or of
    /// the user's data root.
    ZeString GetStyleSettingsPath(bool perApplication) const;
    /// Reads the configuration file into the element; true exactly when the common file was read
    /// while a per-application file was wanted. A missing or damaged file throws.
    bool LoadStyleConfiguration(ZeXMLElement& element);
    /// Writes the style's configuration: where < 0 as the per-application option says, 0 the
    /// common file, 1 the per-application file. The old file is replaced only when the new one is
    /// complete. Nothing happens without a style.
    void SaveStyleConfiguration(int32_t where);
    /// Makes the module's style: the built-in "zestyle" resource, else a shared style for the
    /// configuration file, else for the configuration given (or the defaults). A module that has a
    /// style already makes it unique and loads the configuration into it. Throws "No style couldn't
    /// be created. ..." when none can be made.
    void CreateStyle(ZeXMLElement* configuration);
    /// Deletes the per-application configuration file and creates the style again.
    void ResetStyle(ZeXMLElement* configuration);
    /// Deletes "StyleSettingsV13.cfg" in every sub-folder of the user's data root; failures ignored.
    static void DeleteStyleSettingsFiles();
    /// Renames the element "StyleConfiguration" and writes the style's configuration into it.
    void WriteStyleConfiguration(ZeXMLElement& element);
    /// Shrinks the style's size factor in steps of 0.2 until the window fits the primary work area
    /// (with the extra size), at last trying "Charcoal" with its default colours; false when even
    /// that does not fit or adjusting fails. With save, the configuration is saved afterwards, unless
    /// only the default style fitted: the user's own file is never overwritten with the defaults.
    bool EnsureWindowFitsTheScreen(ZeControl* window, bool save, int32_t extraWidth, int32_t extraHeight);
    /// With null (or the module's own style): a shared module style is replaced by a private copy,
    /// which the module's windows that painted with the shared one take over; a style of its own
    /// stays. Another style given only has the windows painting with it release its resources.
    void MakeStyleUnique(ZeObject* style);
    /// Applies the style (null: the module's) to every window painted with it: relayout and repaint.
    void UpdateStyle(ZeObject* style);

    ZeControl* GetRootWindow() const noexcept { return m_rootWindow.get(); }
    /// The module's open pop-up (the help menu); a new one deletes the previous one.
    void SetPopupWindow(std::unique_ptr<ZeControl> popup) noexcept;
    ZeControl* GetPopupWindow() const noexcept { return m_popupWindow.get(); }
    ZeObject* GetStyle() const noexcept { return m_style; }

    /// 1 the configuration came from the per-application file, 0 from the common file (or none
    /// read yet), -1 reading it failed.
    int32_t configurationSource = 0;
    /// While set, only this window accepts input.
    ZeControl* exclusiveWindow = nullptr;
    bool perApplicationConfiguration = true;
    bool saveMissingConfiguration = false;
    /// Switches EnsureWindowFitsTheScreen off (developer tools).
    static bool s_disableWindowFitting;

private:
    /// Makes the style (whose reference the caller hands over) the module's; the module's windows
    /// that painted with the previous one take it.
    void SetModuleStyle(ZeObject* style) noexcept;
    /// Closes every open window of the module and destroys its native window.
    void CloseModuleWindows() noexcept;
    /// Drops the module's style and its reference.
    void ReleaseModuleStyle() noexcept;
    /// Loads the configuration into the module's style, or takes a shared one for it.
    void TakeConfiguration(ZeXMLElement& configuration);

    std::unique_ptr<ZeControl> m_rootWindow;
    /// One reference in the style list of ZeWindows.
    ZeObject* m_style = nullptr;
    std::unique_ptr<ZeControl> m_popupWindow;
};
