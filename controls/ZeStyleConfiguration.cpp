// ZeStyleConfiguration: the style configuration window base, the colour settings window, the colour
// scheme selector and the re-application of a changed style to the windows.
#include "controls/ZeStyleConfiguration.h"

#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeException.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeWindows.h"
#include "io/resources/ZeResourceLibrary.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shared by the whole program and read once, while a colour settings window is being built.
// Installing or removing a factory therefore changes only windows constructed afterwards; null
// simply leaves their colour panel without preset buttons.
ZeBaseStyleConfiguration::PresetButtonsFactory g_presetButtonsFactory = nullptr;

constexpr int32_t kSchemePreviewLimit = 8;

// Runs parallel to kResizePercents: the selector shows a name from here and stores its index in
// m_resizeIndex, and ApplySettings looks up the percentage at the same index. Index 5 must be
// "120%" here and 120 there, so insert, remove or reorder entries in both arrays together.
const char* const kResizeNames[ZeColorSettingsWindow::kResizeCount] = {"60%",  "70%",  "80%",  "90%",  "100%", "120%",
                                                                       "140%", "160%", "180%", "200%", "250%", "300%"};

// The position matters: label i stands beside the button that edits m_colors[i], which is saved
// under the key MainColorKey(i). Reordering the labels alone would name the wrong colours.
const char* const kMainColorLabels[ZeXMLStyle::kMainColorCount] = {"Background", "Title & border", "Text & shapes",
                                                                   "Highlights", "Inactive window overlay"};

const char kColorsHelp[] =
    "<name>Color settings panel</name> contains additional visual settings for the selected style, mainly colors. "
    "This way you can alter the appearance of the selected style. The presets available here are the color schemes "
    "(palettes) available for the style. You can organise them into folders, manage them, export and import them. "
    "<p>When you first look at the schemes for a particular style you will see 8 color schemes contained in the Root "
    "folder. There may be more or there may be some in sub-folders. These first 8 (remember that they run across, "
    "then down) have a special use. When the default style is selected for a plugin then the color scheme to be used "
    "is chosen from these 8 presets, depending on the category into which the software falls (with one or two "
    "exceptions).The recommended conventions for the color schemes are:<p>Blue - dynamics<p>Green - equalization, "
    "filtering<p>Brown - reverb, delay<p>Grey/blue - modulation<p>Red - limiting, saturation, distortion<p>Cyan/yellow "
    "- stereo<p>Purple/pink - time, pitch, unison...<p>Grey - utilities, tools<p>in that order. For some styles (e.g. "
    "Momentum) the distinguishing color is the Background color (the first of the 4 or 5); for others (e.g. "
    "Bakelite) it is the Highlights color (the fourth of the 4 or 5) and for others (e.g. Ozone) both are used.";

// Answers null for a null style as well as for a style whose module is not a GUI module. Callers
// read null as "no module shares this style" and then skip both the private copy and the
// module-wide update.
ZeWindowsModule* GuiModuleOf(ZeStyle* style) noexcept
{
    return style ? dynamic_cast<ZeWindowsModule*>(style->GetModule()) : nullptr;
}

// Windows are built under the root pseudo-control of the module: the parent's, else the style's.
ZeControl* RootFor(ZeControl* parent, ZeStyle* style) noexcept
{
    // The walk starts at the parent itself, so passing the root pseudo-control returns it
    // unchanged. The module lookups below serve only a chain without a root.
    for (ZeControl* c = parent; c; c = c->parent)
        if (c->flags.isRoot)
            return c;
    if (parent)
        if (auto* module = dynamic_cast<ZeWindowsModule*>(parent->module); module && module->GetRootWindow())
            return module->GetRootWindow();
    // The last resort, also taken when there is no parent at all. The result is still null when
    // the style has no GUI module or that module has no root window.
    ZeWindowsModule* module = GuiModuleOf(style);
    return module ? module->GetRootWindow() : nullptr;
}

ZeString MainColorKey(int32_t index)
{
    // Index 2 gives "MainColor2". The index is part of the stored attribute name, so the order of
    // the main colours is part of the settings format.
    ZeString key("MainColor");
    key.Append(ZeString::FromInteger(index));
    return key;
}

// Puts a label and the control into the next two cells of the grid.
void AddLabelled(ZeLayoutGrid& grid, ZeControl* parent, const char* text, ZeControl* control)
{
    auto* label = new ZeLabel(parent, ZeString(), ZeContentPtr(ZeString::FromUTF8(text), 24), false);
    grid.AddControl(label);
    grid.AddControl(control);
}

ZeButton* MakeBottomButton(ZeControl* parent, const char* id, const char* text, int32_t icon, const char* help)
{
    auto* button = new ZeButton(parent, ZeString::FromUTF8(id), ZeContentPtr_LiteralIcon(text, icon, 1, 24));
    button->minimalClientSize.height = 24;
    button->SetHelp(ZeString::FromUTF8(help));
    return button;
}
} // namespace

// ---- ZeBaseStyleConfiguration ------------------------------------------------------------------------

ZeBaseStyleConfiguration::ZeBaseStyleConfiguration(ZeControl* parent, ZeVellumar* style)
    : ZeControl(RootFor(parent, style), ZeString("ZeBaseStyleConfiguration"))
    , m_presets(style)
    , m_style(style)
{
    controlType = 2;
    SetCaption(ZeString("Style configuration"), 1);
    // A window is owned only when it was opened from a control inside another real window; the
    // root pseudo-control does not count as an owner. The link is made in both directions, here
    // and in the owner's list.
    if (parent && !parent->flags.isRoot && parent->window && parent->window != this)
    {
        ownerWindow = parent->window;
        ownerWindow->ownedWindows.Add(this);
    }
    // GetEditedStyle asks for the window's own style before it falls back to m_style, so the style
    // is assigned to the window as well. The parameter hides the member, hence the explicit this.
    this->style = style;
    // The snapshot is taken before any handler or control exists that could change the style, so
    // it holds the state Cancel has to return to.
    m_savedSettings.SetName(ZeString("Style"));
    if (style)
        style->SaveSettings(m_savedSettings);
    // The call is virtual: by the time a preset can be loaded the derived window is complete, so
    // its ApplySettings runs. The arguments mean that nothing the window shows is written to the
    // style; the window reads the style back instead.
    m_presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { ApplySettings(false, true); });
    if (ZeWindows* windows = ZeWindows::Get(); windows && !windows->IsRegisteredWindow(this))
        windows->AddWindow(this);
}

ZeBaseStyleConfiguration::~ZeBaseStyleConfiguration()
{
    if (ZeWindows* windows = ZeWindows::Get())
        windows->RemoveWindow(this);
}

ZeVellumar* ZeBaseStyleConfiguration::GetEditedStyle() const noexcept
{
    // The window's own style comes first because making a module's style unique deletes the shared
    // object and gives its windows the copy. m_style may still point to the old object until
    // MakeModuleStyleUnique refreshes it.
    if (auto* own = dynamic_cast<ZeVellumar*>(GetStyle()))
        return own;
    return m_style;
}

ZeBaseStyleConfiguration::PresetButtonsFactory
ZeBaseStyleConfiguration::SetPresetButtonsFactory(PresetButtonsFactory factory) noexcept
{
    // Returns the previous factory so that a caller can install one temporarily and put the old
    // one back. There is no lock around the exchange.
    const PresetButtonsFactory previous = g_presetButtonsFactory;
    g_presetButtonsFactory = factory;
    return previous;
}

ZeBaseStyleConfiguration::PresetButtonsFactory ZeBaseStyleConfiguration::GetPresetButtonsFactory() noexcept
{
    return g_presetButtonsFactory;
}

// The element is taken by non-const reference, so callers pass one they can spare: ApplySettings
// builds a fresh one, and OnCancel passes a copy to keep m_savedSettings intact.
void ZeBaseStyleConfiguration::ApplySettingsToStyle(ZeVellumar& style, ZeXMLElement& settings)
{
    // The built-in style ignores configurations; its colours, flags and size still follow the
    // window, taken onto its own definition.
    if (style.IsDefinitionFixed())
        style.ZeXMLStyle::LoadSettings(settings);
    else
        style.LoadSettings(settings);
}

// Any style pointer fetched before this call may be dangling after it; callers must ask
// GetEditedStyle again, as ApplySettings does.
void ZeBaseStyleConfiguration::MakeModuleStyleUnique()
{
    // Only the module's own style is copied before a change: a style of its own (a test window's)
    // is changed in place, and the module's windows keep the style they paint with.
    ZeWindowsModule* module = GuiModuleOf(GetEditedStyle());
    if (module && module->GetStyle() && module->GetStyle() == GetEditedStyle())
        module->MakeStyleUnique(nullptr);
    // Refreshes the cached pointers after the possible copy. In the other order m_style and the
    // presets would keep the shared style that was just deleted.
    m_style = GetEditedStyle();
    m_presets.SetStyle(m_style);
}

// ---- The re-application of a changed style ---------------------------------------------------------------

void ZeBaseStyleConfiguration::ApplyStyleChange(bool makeUnique)
{
    // Without a ZeXMLStyle nothing is re-applied, and the changed flag stays as it was.
    auto* s = dynamic_cast<ZeXMLStyle*>(GetStyle());
    if (!s)
        return;
    ZeWindowsModule* module = GuiModuleOf(s);
    if (makeUnique && module && module->GetStyle() && module->GetStyle() == s)
    {
        module->MakeStyleUnique(nullptr);
        // Making the module's style unique deletes the shared one and hands the windows that
        // painted with it the copy; this window's style is that copy now.
        s = dynamic_cast<ZeXMLStyle*>(GetStyle());
        if (!s)
            return;
    }
    // The colour scheme window the user picks from keeps its size through the re-styling and
    // stays in front; without one the configuration window is brought forward.
    ZeSize schemesSize{0, 0};
    // The size is remembered only while the window is visible and not empty. Otherwise it stays 0
    // by 0, which has no effect in the maximum taken further down.
    if (const ZeControl* schemes = GetPresets().GetPresetWindow())
        if (schemes->size.width > 0 && schemes->size.height > 0 && schemes->IsVisibleWithParents(true))
            schemesSize = schemes->size;
    // The style's elements are prepared from the new settings first, because the update that
    // follows makes the windows use them.
    s->PrepareElements(s->GetModule());
    changed = true;
    if (module)
        module->UpdateStyle(s);
    else
    {
        // With no GUI module to reach the other windows, this window refreshes just itself: cached
        // resources go first, then layout and painting run with the new style.
        ReleaseStyleResources();
        RequestLayout();
        Invalidate();
    }
    if (ZeControl* schemes = GetPresets().GetPresetWindow(); schemes && schemes->IsVisibleWithParents(true))
    {
        // Each dimension takes the larger of the old and the new value, so re-styling can enlarge
        // the window but not shrink it. With 400 by 300 remembered and 380 by 320 now, it becomes
        // 400 by 320.
        schemes->SetSize(ZeSize{std::max(schemes->size.width, schemesSize.width),
                                std::max(schemes->size.height, schemesSize.height)});
        schemes->ActivateWindow();
    }
    else
        ActivateWindow();
}

// ---- ZeColorSettingsWindow -----------------------------------------------------------------------------

const int32_t ZeColorSettingsWindow::kResizePercents[kResizeCount] = {60,  70,  80,  90,  100, 120,
                                                                      140, 160, 180, 200, 250, 300};

// A factor between two steps moves up: 1.05 becomes 105 and selects 120%, index 5. 0.5 selects
// 60%, index 0, while 3.5 passes every entry and falls back to index 4, which is 100%. Rounding
// keeps a product a hair above 70 from selecting 80%.
int32_t ZeColorSettingsWindow::ResizeIndexOf(double resize) noexcept
{
    const double percent = std::nearbyint(resize * 100.0);
    for (int32_t i = 0; i < kResizeCount; ++i)
        if (kResizePercents[i] >= percent)
            return i;
    return 4;
}

int32_t ZeColorSettingsWindow::StyleColumnsFor(int32_t names) noexcept
{
    // The whole part of the square root keeps the grid roughly square, limited to 1 to 4 columns:
    // 10 names give 3, 30 names give 4 instead of 5, and no names still give 1. A negative count
    // is treated as 0 before the root.
    const int32_t root = static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(std::max(0, names)))));
    return std::max(1, std::min(4, root));
}

ZeColorSettingsWindow::ZeColorSettingsWindow(ZeControl* parent, ZeVellumar* style)
    : ZeBaseStyleConfiguration(parent, style)
{
    // These whites remain only when there is no style, since CopyFromStyle then returns without
    // touching the colours.
    for (ZeColor& c : m_colors)
        c = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeSideLayout* buttonsRow = new ZeSideLayout(this, 3);
    ZeLineLayout* content = new ZeLineLayout(this, 1);

    // The style files, as a grid of names.
    if (style)
        style->ListStyles(m_styleNames);
    m_stylesSelector = new ZeSelector(this, ZeString("Styles"), nullptr, false, false);
    m_stylesSelector->options |= ZeSelector::kGridMode;
    m_stylesSelector->columns = StyleColumnsFor(m_styleNames.Count());
    m_stylesSelector->minimalClientSize = ZeSize{300, 200};
    m_stylesSelector->SetFont(5);
    // Items are added in the order of m_styleNames, so a selection index is also an index into
    // that array. GetSelectedStyleName depends on this; sorting or filtering one of them alone
    // would select the wrong style.
    for (const ZeString& name : m_styleNames)
        m_stylesSelector->AddItem(ZeContentPtr(name, 24));
    const ZeString ownName = style ? style->GetStyleName() : ZeString();
    for (int32_t i = 0; i < m_styleNames.Count(); ++i)
        if (m_styleNames[i].EqualsNoCase(ownName))
        {
            m_stylesSelector->SetSelection(i, false);
            break;
        }
    // Attached after the initial selection is made, so that marking the style in use cannot be
    // taken for a user's choice and reset its colours.
    m_stylesSelector->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnStyleChosen(); });
    content->AddControl(m_stylesSelector);

    // Size.
    ZePanel* sizePanel = ZePanel::ZePanel_Caption(this, ZeString("size"), ZeString("Size"), 2);
    auto* sizeGrid = new ZeLayoutGrid(sizePanel, 2);
    // Set before the binding is created, so the selector starts from the style's present size. The
    // binding refers to the member itself, which ApplySettings reads later.
    m_resizeIndex = ResizeIndexOf(style ? style->GetResize() : 1.0);
    auto* resizeBinding = new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m_resizeIndex), kResizeNames, kResizeCount);
    auto* resize = new ZeSelector(sizePanel, ZeString("Resize"), resizeBinding, true, true);
    resize->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ApplySettings(false, false); });
    AddLabelled(*sizeGrid, sizePanel, "Resize", resize);
    content->AddControl(sizePanel);

    // Colours.
    ZePanel* colors = ZePanel::ZePanel_Caption(this, ZeString("colors"), ZeString("Color settings"), 2);
    colors->SetHelp(ZeString::FromUTF8(kColorsHelp));
    if (g_presetButtonsFactory)
        g_presetButtonsFactory(m_presets, colors);
    // A second handler beside the one the base attached: that one re-applies the style and
    // refreshes the fields, this one tells the window's own listeners that something changed.
    m_presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { FireChangeEvent(); });
    // Must precede the editors below, which are bound to the addresses of these fields and should
    // start with the style's values.
    CopyFromStyle();
    auto* colorGrid = new ZeLayoutGrid(colors, 4);
    for (int32_t i = 0; i < ZeXMLStyle::kMainColorCount; ++i)
    {
        ZeString id("maincoloreditor");
        id.Append(ZeString::FromInteger(i));
        ZeColorSelectButton* button = ZeColorSelectButton::ZeColorSelectButton_Bound(colors, id, &m_colors[i]);
        button->minimalClientSize.height = 32;
        button->SetHelp(ZeString("<name>Color</name> button shows a color editor to configure particular color."));
        button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ApplySettings(false, false); });
        AddLabelled(*colorGrid, colors, kMainColorLabels[i], button);
    }
    AddFlagButton(colors, "InvertColors", "Invert", &m_invert,
                  "<name>Invert</name> button toggles between the normal and inverted state, where bright colors "
                  "become dark and vice versa.");
    AddFlagButton(colors, "EnableUpperCase", "Upper-case", &m_upperCase,
                  "<name>Upper-case</name> button enables the upper-case transformation, which makes most labels "
                  "displayed in upper-case.");
    content->AddControl(colors);

    // Ok and Cancel.
    ZeButton* ok = MakeBottomButton(this, "ok", "Ok", kZeIconOk,
                                    "<name><img icon=ok> Ok</name> button accepts the settings and closes the window.");
    // Nothing is left to apply here, because each edit has already reached the running style.
    // Closing with 1 just omits the restoration that OnCancel performs.
    ok->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { EndModal(1); });
    ZeButton* cancel = MakeBottomButton(this, "cancel", "Cancel", kZeIconCancel,
                                        "<name><img icon=cancel> Cancel</name> button cancels any changes.");
    cancel->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnCancel(); });
    buttonsRow->AddControl(ok);
    buttonsRow->AddControl(cancel);

    // Comes last because the preset name is derived from the selection in the styles grid, which
    // has to exist and be filled.
    LoadColorSchemes();
}

ZeColorSettingsWindow::~ZeColorSettingsWindow() = default;

void ZeColorSettingsWindow::AddFlagButton(ZeControl* panel, const char* id, const char* text, bool* flag,
                                          const char* help)
{
    auto* button = new ZeCaptionButton(ZeString::FromUTF8(id), ZeContentPtr(ZeString::FromUTF8(text), 24), false,
                                       ZeBoolBinding::Outside(flag));
    button->switchable = true;
    button->SetHelp(ZeString::FromUTF8(help));
    button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ApplySettings(false, false); });
    panel->AddCaptionButton(button);
}

ZeString ZeColorSettingsWindow::GetSelectedStyleName() const
{
    // The early return also protects the clamp, whose upper bound would be -1 for an empty list.
    // With names present, an index of -1 yields the first name.
    if (m_styleNames.IsEmpty() || !m_stylesSelector)
        return ZeString();
    const int32_t i = std::clamp(m_stylesSelector->GetSelection(), 0, m_styleNames.Count() - 1);
    return m_styleNames[i];
}

void ZeColorSettingsWindow::CopyFromStyle()
{
    ZeVellumar* style = GetEditedStyle();
    if (!style)
        return;
    for (int32_t i = 0; i < ZeXMLStyle::kMainColorCount; ++i)
        m_colors[i] = style->GetConfiguredMainColor(i);
    m_invert = style->GetInvertColors();
    m_upperCase = style->GetUpperCase();
}

// Works in three ways. (false, false) writes the window's fields to the style after an edit.
// (true, false) follows a change of style: the window's colours are left out and the style's
// defaults requested. (false, true) follows a loaded preset: nothing is taken from the window. The
// last two then read the fields back from the style.
void ZeColorSettingsWindow::ApplySettings(bool setDefaultColors, bool refreshOnly)
{
    ZeVellumar* style = GetEditedStyle();
    if (!style)
        return;
    ZeXMLElement settings;
    settings.SetName(ZeString("Style"));
    // Starting from the style's complete settings preserves the attributes this window does not
    // edit; only those set below are replaced.
    style->SaveSettings(settings);
    if (!refreshOnly)
    {
        settings.SetAttribute(ZeHashedString("Style"), ZeVariant(GetSelectedStyleName()));
        if (!setDefaultColors)
            for (int32_t i = 0; i < ZeXMLStyle::kMainColorCount; ++i)
                settings.SetAttribute(ZeHashedString(MainColorKey(i)), ZeVariant(m_colors[i]));
        // The clamp keeps the table access in range whatever the binding stored. Index 5 reads 120
        // and is saved as the factor 1.2.
        const int32_t index = std::clamp(m_resizeIndex, 0, kResizeCount - 1);
        settings.SetAttribute(ZeHashedString("Resize"), ZeVariant(kResizePercents[index] * 0.01));
        settings.SetAttribute(ZeHashedString("InvertColors"), ZeVariant(m_invert));
        settings.SetAttribute(ZeHashedString("EnableUpperCase"), ZeVariant(m_upperCase));
        if (setDefaultColors)
            settings.SetAttribute(ZeHashedString("SetDefaultColors"), ZeVariant(true));
    }
    MakeModuleStyleUnique();
    // The pointer fetched at the top may belong to the shared style that was just deleted, so it
    // is fetched again before use.
    style = GetEditedStyle();
    ApplySettingsToStyle(*style, settings);
    // False because the private copy was already made above, before the settings were loaded into
    // it.
    ApplyStyleChange(false);
    if (setDefaultColors || refreshOnly)
    {
        CopyFromStyle();
        RequestRepaint();
    }
    LoadColorSchemes();
}

void ZeColorSettingsWindow::OnStyleChosen()
{
    ZeVellumar* style = GetEditedStyle();
    if (!style)
        return;
    // A style file that cannot be read is reported and the style stays as it is: applying it would
    // quietly fall back to another style.
    try
    {
        const ZeString name = GetSelectedStyleName();
        const ZeString path = style->FindStyleFile(name);
        if (path.IsEmpty())
        {
            // Thrown into the handler just below, so a missing file and an unreadable one share
            // the same path: selection restored, message shown, style untouched.
            ZeString text("The style \"");
            text.Append(name);
            text.Append(ZeString("\" cannot be found."));
            throw ZeException("", text, ZeErrorCode::General);
        }
        ZeVellumar::CheckStyleFile(path);
    }
    catch (const ZeException& failure)
    {
        // The selection has to go back, not only for display: ApplySettings writes the selected
        // name into the settings, so the next colour edit would otherwise apply the rejected
        // style.
        for (int32_t i = 0; i < m_styleNames.Count(); ++i)
            if (m_styleNames[i].EqualsNoCase(style->GetStyleName()))
                m_stylesSelector->SetSelection(i, false);
        m_stylesSelector->RequestRepaint();
        ShowErrorBox(this, ZeContentPtr(failure.GetMessage(), 24), ZeString());
        return;
    }
    // Stands outside the try block, so errors from applying the style reach the caller instead of
    // being reported as an unreadable file. The first argument lets the new style start with its
    // own colours rather than the previous style's.
    ApplySettings(true, false);
}

void ZeColorSettingsWindow::OnCancel()
{
    MakeModuleStyleUnique();
    if (ZeVellumar* style = GetEditedStyle())
    {
        ZeXMLElement saved;
        saved.Assign(m_savedSettings);
        ApplySettingsToStyle(*style, saved);
        // The style was made unique just above; another copy here would be taken from the
        // settings it has before its preparation and lose the restored ones.
        ApplyStyleChange(false);
    }
    // The restored style's schemes are the presets again, whichever style was selected last.
    if (ZeVellumar* style = GetEditedStyle(); style && m_stylesSelector)
        for (int32_t i = 0; i < m_styleNames.Count(); ++i)
            if (m_styleNames[i].EqualsNoCase(style->GetStyleName()))
                m_stylesSelector->SetSelection(i, false);
    // Follows the restored selection, since the name of the presets comes from the grid. Called
    // earlier, it would leave the presets under the style that was just abandoned.
    UpdatePresetName();
    EndModal(2);
}

void ZeColorSettingsWindow::LoadColorSchemes()
{
    // The style object may have been replaced since the last call, so the presets get the current
    // pointer before their name is set.
    m_presets.SetStyle(GetEditedStyle());
    UpdatePresetName();
}

void ZeColorSettingsWindow::UpdatePresetName()
{
    SetupColorSchemePresets(m_presets, &m_presets.GetPresetObject(), GetSelectedStyleName());
}

// ---- The colour scheme selector ---------------------------------------------------------------------------

void FillColorSchemeSelector(ZeSelector& selector, ZeStyleSettingsPresets& presets, const ZeString& styleName,
                             ZeControl* window)
{
    (void)window;
    // Previews are collected completely before the selector is touched, so a failure while reading
    // cannot leave it half filled.
    ZeArray<ZeContentPtr> previews;
    if (!styleName.IsEmpty())
    {
        // Placed before the try block: an error raised here passes to the caller, while errors
        // from loading or previewing lead to the default item.
        presets.SetupForStyle(styleName);
        try
        {
            presets.LoadXML();
            // The first schemes of the file's top level, each shown as its five swatches.
            ZeXMLSubItemIterator schemes;
            schemes.Start(presets.GetTree(), ZeString("preset"));
            // The limit is tested before Next, so the iterator does not advance past the eighth
            // preview. Only previews that were added count towards it.
            while (previews.Count() < kSchemePreviewLimit && schemes.Next())
            {
                ZeXMLElement expanded;
                ZePresetManager::ExpandPreset(*schemes.GetCurrent(), expanded);
                ZeContentPtr content(ZeString(), 24);
                // MakePreview's result is released into the content, which becomes the bitmap's
                // owner; nothing here may delete it afterwards.
                content.Edit().SetOwnedBitmap(presets.MakePreview(expanded).release());
                previews.Add(content);
            }
        }
        catch (const ZeException&)
        {
            // A scheme file that cannot be read offers no schemes: the default item stands in.
            previews.Clear();
        }
    }
    // Read before the items are cleared and set again once the new ones exist, so the index is
    // checked against the new list. With index 6 selected and three schemes now, the clamp gives
    // index 2.
    const int32_t before = selector.GetSelection();
    selector.ClearItems();
    for (const ZeContentPtr& preview : previews)
        selector.AddItem(preview);
    selector.SetSelection(before, false);
    // Reached with an empty list in three cases: no style name, a scheme file that failed to load,
    // or a file without presets at its top level.
    if (selector.GetItemCount() == 0)
        selector.AddItem(ZeContentPtr(ZeString("Default color scheme"), 24));
}

// ---- The colour settings window of a style --------------------------------------------------------------

std::unique_ptr<ZeColorSettingsWindow> ZeColorSettingsWindow::CreateColorSettingsWindow(ZeControl* owner,
                                                                                        ZeVellumar* style)
{
    auto window = std::make_unique<ZeColorSettingsWindow>(owner, style);
    // Set here and not in the constructor, so a window constructed directly does not get this
    // setting.
    window->flags.closeOnDeactivate = false;
    return window;
}
