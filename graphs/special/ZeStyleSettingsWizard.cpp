// ZeStyleSettingsWizard: the pages of the configuration wizard, previews on the running style and
// the modal run that saves the configuration.
#include "graphs/special/ZeStyleSettingsWizard.h"

#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeStatic.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeException.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "io/ZeMemoryStream.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// OnResizeChanged clamps with this class's count but indexes
// ZeColorSettingsWindow::kResizePercents, so the two counts must agree.
static_assert(ZeStyleSettingsWindow::kResizeCount == ZeColorSettingsWindow::kResizeCount);

// Entry i must name the same size as ZeColorSettingsWindow::kResizePercents[i]. The assertion
// above compares only the counts, so a change of order or value has to be made in both tables.
const char* const kResizeNames[ZeStyleSettingsWindow::kResizeCount] = {"60%",  "70%",  "80%",  "90%",  "100%", "120%",
                                                                       "140%", "160%", "180%", "200%", "250%", "300%"};

// The order here is the order in the style selector, because OrderStyleNames moves the name at
// index k to position k.
const char* const kHouseStyles[ZeStyleSettingsWindow::kMaxStyles] = {"Aluminion",  "Bakelite", "Metro",        "Ozone",
                                                                     "Futuristic", "Momentum", "Minimalistic", "Woody"};

// One page is built per entry. The constructor, BuildStylePage and BuildSizePage fetch pages by
// fixed index, so inserting or reordering names means adjusting those indexes as well.
const char* const kPageNames[] = {"Introduction", "Style", "Size", "Editor mode", "Tips"};

// The demonstration panels every preview is seen on.
const char* const kDemonstrationLayout =
    R"(<window caption="Demonstration window" captiontype="Large" autosavestate="0">
  <top>
    <panel caption="Sliders" captiontype="small" collapsable="1">
      <grid columns="2">
        <label text="Volume"/><tracker id="Volume" minclientsizex="160"><value type="volume" value="0.7"/></tracker>
        <label text="Panorama"/><tracker id="Panorama" minclientsizex="160"><value type="panorama" value="-0.3"/></tracker>
        <label text="Percents"/><tracker id="Percents" minclientsizex="160"><value type="percents" value="1"/></tracker>
        <label text="Frequency"/><tracker id="Frequency" minclientsizex="160"><value type="frequency" min="10" max="100000" value="10000"/></tracker>
      </grid>
      <horizontal><button id="Ok" text="Ok"/><button id="Cancel" text="Cancel"/></horizontal>
    </panel>
    <panel caption="Knobs" captiontype="small" collapsable="1">
      <top>
        <knob id="KnobVolume" label="Volume"><value type="volume" value="0.7"/></knob>
        <knob id="KnobPanorama" label="Panorama"><value type="panorama" value="-0.3"/></knob>
      </top>
      <top><rotator id="RotatorPercents" label="Percents"><value type="percents" value="1"/></rotator></top>
    </panel>
    <panel caption="Value buttons" captiontype="small" collapsable="1">
      <grid columns="2">
        <label text="Volume"/><valuebutton id="ButtonVolume"><value type="volume" value="0.7"/></valuebutton>
        <label text="Panorama"/><valuebutton id="ButtonPanorama"><value type="panorama" value="-0.3"/></valuebutton>
        <label text="Percents"/><valuebutton id="ButtonPercents"><value type="percents" value="1"/></valuebutton>
        <label text="Frequency"/><valuebutton id="ButtonFrequency"><value type="frequency" min="10" max="100000" value="10000"/></valuebutton>
      </grid>
      <horizontal><button id="Ok2" text="Ok"/><button id="Cancel2" text="Cancel"/></horizontal>
    </panel>
  </top>
</window>)";

const char* const kIntroduction =
    "<l3>To maximize your user experience, this wizard will help you configure the user interface of "
    "KorvantaProduction plugins.</l3><p><p>KorvantaProduction plugins provide the most advanced user interface in "
    "the world. This wizard will help you choose the right style, size and editing features, so that you can feel "
    "comfortable with the plugins and use them effectively. You can run the wizard again later from any of the "
    "plugins.<p><p fillalpha=10><l2>Step 1 - Select the style you like the most</l2><p><p>This style will be used "
    "by default. You can change your settings later, of course. Please note that the individual plugins may choose "
    "a different default style if needed. For example if your screen resolution is too small and the plugin cannot "
    "fit, a different style with appropriate settings will be chosen.<p><p fillalpha=10><l2>Step 2 - Change font "
    "sizes if needed</l2><p><p>If you have problems reading the text, you can change the font sizes. This often "
    "occurs with modern displays having huge resolutions. But again note that if a plugin cannot fit your screen, "
    "it may lower the font sizes.<p><p fillalpha=10><l2>Step 3 - Get some useful tips</l2><p><p>Some tips just may "
    "come handy always. The faster the workflow, the faster you work!";

const char* const kTips =
    "<l3>Did you know...</l3><p><p fillalpha=10><l2>...that you can resize all windows by dragging the "
    "bottom/right corner?</l2><p><p>This feature is available for all windows, where it matters. You can also drag "
    "right and bottom edges. Try that on this wizard, it works here too. Also note that the plugins remember their "
    "sizes, so you just lay them in your host and it will all come up the same way next time you open your "
    "project.<p><p fillalpha=10><l2>...that you can get information about any control using <img icon=help> "
    "buttons?</l2><p><p><img icon=help> buttons are everywhere, but if there isn't one, just put your mouse cursor "
    "over any control you don't understand and press F1 (or ctrl+F1 or ctrl/cmd+shift+H if it doesn't work). You "
    "can then also open the help in your web browser and save it, just in case you want to read the documentation "
    "somewhere else.<p><p fillalpha=10><l2>...that you can change the style and editor mode for each plugin "
    "individually?</l2><p><p>All you need to do is open settings and choose whatever you want. Whether you just "
    "want a particular plugin to look different or you want to get inspired by the visual experience, it's all "
    "there just a few clicks away!<p><p fillalpha=10><l2>...you should try to use the right mouse button and "
    "control/shift/alt keys?</l2><p><p>The user interfaces are designed to be as quick-to-use as possible, but "
    "sometimes there may be a quicker way to get something done. Try using your right mouse button whenever you "
    "feel there may be some feature hidden underneath!<p><p fillalpha=10><l2>...we have lots of video tutorials "
    "and other resources available online?</l2><p><p>Just click the <img icon=www> button and you can get instant "
    "access to our YouTube channel (among other resources). We try to educate our customers about how to work with "
    "our plugins effectively, use the unique features you cannot find anywhere else, and even provide advice about "
    "mixing, mastering and other tasks in audio processing, which may come handy whether you are a beginner or a "
    "professional with years of experience. For free of course ;).";

ZeContentPtr StmlContent(const char* text)
{
    ZeContentPtr content;
    content.Edit().SetSTMLText(ZeString::FromUTF8(text));
    return content;
}

// A caption static with the text covering the page.
void AddTextPage(ZeControl* page, const char* id, const char* text)
{
    ZeStatic* info = ZeStatic::ZeStatic_Caption(page, ZeString::FromLatin1(id), StmlContent(text), true);
    info->layoutBorder = ZePoint{32, 32};
    page->SetOverlayControl(info);
}

// A panel showing the demonstration layout over the rest of the page.
void AddDemonstration(ZeControl* page)
{
    auto* show = new ZePanel(page, ZeString("Show"), false);
    page->SetOverlayControl(show);
    ZeXMLElement layout;
    ZeMemoryStream stream;
    stream.Write(kDemonstrationLayout, static_cast<int64_t>(std::strlen(kDemonstrationLayout)));
    // Writing leaves the stream position behind the text, so it is rewound before LoadXML reads
    // from it.
    stream.Seek(0, ZeSeekOrigin::Begin);
    layout.LoadXML(stream);
    show->LoadProperties(layout);
    show->layoutBorder = ZePoint{30, 30};
}

// With a binding, the selector works on the bound value, as on the size page. With null, the
// caller adds the items and reads the selection itself, as on the style page.
ZeSelector* AddTopSelector(ZeControl* page, const char* id, ZeValueBinding* binding, int32_t font, int32_t height)
{
    auto* selector = new ZeSelector(page, ZeString::FromLatin1(id), binding, binding != nullptr, true);
    selector->SetFont(font);
    selector->minimalClientSize.height = height;
    (new ZeSideLayout(page, 2))->AddControl(selector);
    return selector;
}

// Walks from the control up through its parents and answers the first module that is a
// ZeWindowsModule. A null parent, or a chain without such a module, gives null, which the callers
// must handle.
ZeWindowsModule* ModuleOf(ZeControl* parent) noexcept
{
    for (ZeControl* c = parent; c != nullptr; c = c->parent)
        if (auto* module = dynamic_cast<ZeWindowsModule*>(c->module))
            return module;
    return nullptr;
}

// Prefers the nearest control in the parent chain marked as root, the starting control included.
// Failing that it answers the module's root window, and without a module the parent as given,
// which may be null.
ZeControl* RootOf(ZeControl* parent, ZeWindowsModule* module) noexcept
{
    for (ZeControl* c = parent; c != nullptr; c = c->parent)
        if (c->flags.isRoot)
            return c;
    return module != nullptr ? module->GetRootWindow() : parent;
}
} // namespace

// Builds the pages, then loads the running style's settings and moves the selectors to match.
// ModuleOf is called again for the base class because guiModule is not yet initialised when the
// base is constructed.
ZeStyleSettingsWindow::ZeStyleSettingsWindow(ZeControl* parent, const ZeString& id)
    : ZePageWizard(RootOf(parent, ModuleOf(parent)), id)
    , presets(nullptr)
    , guiModule(ModuleOf(parent))
{
    controlType = 2;
    InitializeAsWindow(parent != nullptr && !parent->flags.isRoot ? parent : nullptr,
                       ZeString("User interface configuration wizard"));
    SetCaptionType(0);
    if (guiModule != nullptr)
        style = guiModule->GetStyle();
    // The cast gives null when there is no style or it is of another type. The window is still
    // built then, with an empty style list and settings that hold only their name.
    auto* running = dynamic_cast<ZeVellumar*>(style);
    presets.SetStyle(running);

    // Captions go in before Build, which creates the panels from them; GetPage has nothing to
    // return until then.
    for (const char* name : kPageNames)
        AddPage(ZeContentPtr(ZeString::FromLatin1(name), 24));
    Build(true);
    AddTextPage(GetPage(0), "Info", kIntroduction);
    if (running != nullptr)
        running->ListStyles(styleNames);
    // The names are ordered and cut before BuildStylePage adds them to the selector, because a
    // selection index is later used directly as an index into styleNames.
    OrderStyleNames(styleNames);
    BuildStylePage();
    BuildSizePage();
    AddTextPage(GetPage(4), "Tips", kTips);
    if (guiModule != nullptr)
        guiModule->EnsureWindowFitsTheScreen(this, false, 0, 0);

    settings.SetName(ZeString("StyleConfiguration"));
    if (running != nullptr)
        running->SaveSettings(settings);
    // Taken before a selector can change settings; RestoreOpeningSettings returns to this copy
    // when the wizard is not finished.
    m_openingSettings.Assign(settings);
    // The saved name is compared without regard to case. When it is missing or not in the list,
    // the loop selects nothing and SelectedStyleName falls back on its clamped index.
    const ZeString current = settings.GetAttributeString(ZeHashedString("Style"), ZeString());
    for (int32_t i = 0; i < styleNames.Count(); ++i)
        if (styleNames[i].EqualsNoCase(current))
        {
            styleSelector->SetSelection(i, false);
            styleSelector->RequestRepaint();
            break;
        }
    // The schemes depend on the selected style, so this has to follow the style selection above.
    FillColorSchemeSelector(*colorSchemeSelector, presets, SelectedStyleName(), this);
    const int32_t schemes = colorSchemeSelector->GetItemCount();
    const int32_t scheme = settings.GetAttributeString(ZeHashedString("ColorScheme"), ZeString("0")).ToInt();
    // A saved index beyond the list is pulled back: 7 with three schemes becomes 2. The inner max
    // keeps the upper bound at 0 for an empty list, since std::clamp requires that the upper bound
    // is not below the lower one.
    colorSchemeSelector->SetSelection(std::clamp(scheme, 0, std::max(0, schemes - 1)), false);
    const double resize = settings.GetAttributeString(ZeHashedString("Resize"), ZeString("1")).ToDouble();
    // The selector is bound to resizeIndex, so setting the field and repainting is enough to show
    // the saved size. A configuration without a Resize attribute is read as factor 1.
    resizeIndex = ResizeIndexOf(resize);
    resizeSelector->RequestRepaint();
    Actualise();
}

ZeStyleSettingsWindow::~ZeStyleSettingsWindow() = default;

void ZeStyleSettingsWindow::BuildStylePage()
{
    ZeControl* page = GetPage(1);
    styleSelector = AddTopSelector(page, "StyleSelector", nullptr, 5, 80);
    for (const ZeString& name : styleNames)
        styleSelector->AddItem(ZeContentPtr(name, 24));
    // Both selectors share one handler, because a new style also requires a new scheme list. It is
    // attached after the items have been added, so filling the style list cannot trigger a
    // preview.
    styleSelector->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnStyleOrSchemeChanged(); });
    colorSchemeSelector = AddTopSelector(page, "ColorSchemeSelector", nullptr, 4, 40);
    colorSchemeSelector->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnStyleOrSchemeChanged(); });
    AddDemonstration(page);
}

void ZeStyleSettingsWindow::BuildSizePage()
{
    ZeControl* page = GetPage(2);
    // The binding reads and writes resizeIndex through its address, so the member has to stay in
    // place while the selector exists. OnResizeChanged therefore takes the choice from the field
    // and not from the selector.
    resizeSelector = AddTopSelector(
        page, "ResizeSelector",
        new ZeValueBinding_NameList(ZeValueRef<int32_t>(&resizeIndex), kResizeNames, kResizeCount), 6, 80);
    resizeSelector->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnResizeChanged(); });
    AddDemonstration(page);
}

// The empty case returns early because the clamp's upper bound would otherwise be -1. For a
// non-empty list, a selection of -1 is treated as the first style.
ZeString ZeStyleSettingsWindow::SelectedStyleName() const
{
    if (styleNames.IsEmpty())
        return ZeString();
    return styleNames[std::clamp(styleSelector->GetSelection(), 0, styleNames.Count() - 1)];
}

// Brings the house styles to the front in table order, then cuts the list to kMaxStyles. Example:
// with one other style listed ahead of all eight house styles, each move pushes it one place back
// until it stands at index 8, and the cut removes it.
void ZeStyleSettingsWindow::OrderStyleNames(ZeArray<ZeString>& names)
{
    for (int32_t k = 0; k < kMaxStyles; ++k)
    {
        const ZeString wanted = ZeString::FromLatin1(kHouseStyles[k]);
        int32_t at = -1;
        for (int32_t i = 0; i < names.Count(); ++i)
            if (names[i].EqualsNoCase(wanted))
            {
                at = i;
                break;
            }
        names.MoveChecked(at, k); // a house style not installed (at = -1) leaves the list as it is
    }
    // Cutting only after the moves matters: a house style that was listed at index 8 or later
    // would otherwise be dropped before it could move forward.
    while (names.Count() > kMaxStyles)
        names.RemoveAt(names.Count() - 1, true, false);
}

int32_t ZeStyleSettingsWindow::ResizeIndexOf(double resize) noexcept
{
    return ZeColorSettingsWindow::ResizeIndexOf(resize);
}

// Writes the choice of style and scheme into settings and previews it. With no styles listed, the
// Style attribute keeps the value it had when the window opened.
void ZeStyleSettingsWindow::OnStyleOrSchemeChanged()
{
    if (!styleNames.IsEmpty())
        settings.SetAttribute(ZeHashedString("Style"), ZeVariant(SelectedStyleName()));
    // The list is refilled for the new style before its selection is read, so the stored index
    // refers to the schemes now shown.
    FillColorSchemeSelector(*colorSchemeSelector, presets, SelectedStyleName(), this);
    settings.SetAttribute(ZeHashedString("SetDefaultColors"), ZeVariant(1));
    // A selection of -1 is stored as scheme 0.
    settings.SetAttribute(ZeHashedString("ColorScheme"), ZeVariant(std::max(0, colorSchemeSelector->GetSelection())));
    PreviewSettings();
}

void ZeStyleSettingsWindow::OnResizeChanged()
{
    // The clamp keeps the table access below in range whatever the bound field holds.
    const int32_t index = std::clamp(resizeIndex, 0, kResizeCount - 1);
    // The attribute holds a factor, not a percentage: 120 is stored as 1.2. The constructor reads
    // it back in the same form.
    settings.SetAttribute(ZeHashedString("Resize"), ZeVariant(ZeColorSettingsWindow::kResizePercents[index] / 100.0));
    PreviewSettings();
}

// Applies settings to the running style, so the whole interface shows the choice and not just the
// demonstration panel. Nothing is saved here; that is left to ShowStyleWizard. Without a module or
// a style the choice stays in settings only.
void ZeStyleSettingsWindow::PreviewSettings()
{
    if (guiModule == nullptr || guiModule->GetStyle() == nullptr)
        return;
    guiModule->MakeStyleUnique(nullptr);
    // The style is fetched again after MakeStyleUnique, so that the settings go into the object
    // the module uses from then on and not into one held from before the call.
    auto* running = dynamic_cast<ZeVellumar*>(guiModule->GetStyle());
    if (running == nullptr)
        return;
    ZeXMLElement applied;
    // LoadSettings gets a scratch copy, so settings stays as the selectors left it for the next
    // change, whatever loading does to its argument.
    applied.Assign(settings);
    running->LoadSettings(applied);
    running->SetModule(guiModule);
    running->PrepareElements(guiModule);
    // Keeps the presets on the style object just loaded, because the next refill of the scheme
    // list goes through them.
    presets.SetStyle(running);
    flags.moveToScreenCenter = true;
    guiModule->UpdateStyle(nullptr);
}

// Undoes the previews by loading the opening copy through the same path that applied them. The
// selectors are not moved back, so this suits a window that is about to go away.
void ZeStyleSettingsWindow::RestoreOpeningSettings()
{
    settings.Assign(m_openingSettings);
    PreviewSettings();
}

// Runs the wizard modally and answers true only when it was finished. The previews have already
// changed the running style by then, so finishing only needs to save it, while any other ending
// has to revert it. The where value is passed on unchanged to SaveStyleConfiguration.
bool ShowStyleWizard(ZeWindowsModule* module, ZeControl* parent, int32_t where)
{
    try
    {
        // The given parent comes first, then the module's root window; with neither, the owner is
        // null and the constructor finds no module.
        ZeControl* owner = parent != nullptr ? parent : (module != nullptr ? module->GetRootWindow() : nullptr);
        std::unique_ptr<ZeStyleSettingsWindow> wizard(new ZeStyleSettingsWindow(owner, ZeString("StyleWizard")));
        wizard->flags.saveSubControlState = false;
        const int32_t result = wizard->RunModal();
        // Result 1 comes from Next on the last page. Cancel gives 2, and every result other than 1
        // is treated as a cancellation.
        if (result != 1)
        {
            // The wizard must still exist here, since it holds the opening settings.
            wizard->RestoreOpeningSettings();
            return false;
        }
        // The window is destroyed before the configuration is saved, so an error while saving is
        // reported with the wizard already gone.
        wizard.reset();
        if (module != nullptr)
            module->SaveStyleConfiguration(where);
        return true;
    }
    catch (const ZeException& e)
    {
        // The wizard is declared inside the try block, so unwinding has destroyed it before this
        // box opens. The box therefore hangs on the caller's parent. Exceptions of types not
        // derived from ZeException pass through to the caller.
        ShowErrorBox(parent, ZeContentPtr(e.GetMessage(), 24), ZeString());
        return false;
    }
}
