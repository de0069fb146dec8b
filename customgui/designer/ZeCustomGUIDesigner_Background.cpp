// The designer's background tools: loading a picture as the background, the background generator,
// resizing the background with everything on it, and reloading the output device.
#include "customgui/designer/ZeCustomGUIDesigner.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeBitmapDrawing.h"
#include "drawing/ZeContent.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeKernelTarget.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each generated picture has this width; only the height is a setting. It also sets the scale for
// the disc radii.
constexpr int32_t kGeneratedWidth = 1400;

ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 0);
}

// Zero is the minimum, the reset value and the one shown as "Off". LoadBackground and
// ResizeBackground both read a side of 0 as not given, so the two meanings have to stay together.
ZeValueBinding* IntOrOff(int32_t& value, int32_t maximum)
{
    return new ZeValueBinding_IntSpecialValue(ZeValueRef<int32_t>(&value), 0, maximum, 0, ZeString("Off"));
}

// A value button with a label in the parent's grid.
ZeValueButton* AddValue(ZeControl* parent, const char* id, const char* caption, ZeValueBinding* binding,
                        const char* help)
{
    auto* button = new ZeValueButton(parent, ZeString::FromUTF8(id), binding, true);
    if (help != nullptr)
        button->SetHelp(ZeString::FromUTF8(help));
    ZeControlBuilder::AddWithLabel(parent, Text(caption), button);
    return button;
}

// One signed variation of the generator: a draw mapped onto -1 .. 1.
double SignedDraw() noexcept
{
    // The remainder runs from 0 to 4294967294, so the result starts at exactly -1 and ends just
    // below 1. A remainder of 2147483647 lands almost exactly on 0.
    return static_cast<double>(ZeRandom::Next() % 4294967295u) * (2.0 / 4294967295.0) - 1.0;
}
} // namespace

// ---- loading a picture ----

bool ZeCustomGUIDesigner::LoadBackground(const ZeString& path)
{
    // The picture is read from the file and built in a local bitmap each time, so repeated
    // adjustments start from the original pixels and do not add up. The project is touched only
    // after the try block, which is why a failure leaves the old background in place.
    BackgroundLoadSettings& s = backgroundLoad;
    ZeBitmap result;
    try
    {
        ZeBitmap image;
        image.Load(path);
        // The sides are held in 64 bits because the proportions below multiply two of them: a
        // width of 3000 times a side of 1,000,000 is already beyond int32_t.
        const int64_t w = image.GetWidth();
        const int64_t h = image.GetHeight();
        const int32_t width = s.width;
        const int32_t height = s.height;
        if (w <= 0 || h <= 0)
        {
            // A picture without pixels becomes a black background of the chosen size; without
            // both sizes there is nothing to make, and the background stays.
            if (width <= 0 || height <= 0)
                throw ZeException(ZeString(), ZeString("Empty image."), 0);
            result.SetSize(width, height);
            result.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        }
        else if (width <= 0 && height <= 0)
            result.TakeOver(image);
        else if (height <= 0)
            result.ResampleFrom(image, width, static_cast<int32_t>(std::max<int64_t>(1, width * h / w)), 1);
        else if (width <= 0)
            result.ResampleFrom(image, static_cast<int32_t>(std::max<int64_t>(1, height * w / h)), height, 1);
        else
        {
            // The largest centred part of the picture with the target's proportions, stretched.
            int64_t partWidth = w;
            // Tries the full picture width first. A 4000 x 3000 picture for a 1400 x 1000 target
            // needs 4000 * 1000 / 1400 = 2857 rows, which fit, so 71 rows are left out at the top
            // and 72 at the bottom.
            int64_t partHeight = w * height / width;
            if (w * height / width > h)
            {
                // The rows needed exceed the picture, so the full height is used and the sides are
                // cut. For 4000 x 2000 and the same target the part is 1400 * 2000 / 1000 = 2800
                // wide and starts at column 600.
                partWidth = width * h / height;
                partHeight = h;
            }
            const int32_t left = static_cast<int32_t>((w - partWidth) / 2);
            const int32_t top = static_cast<int32_t>((h - partHeight) / 2);
            result.SetSize(width, height);
            // The source rectangle names its last column and row inclusively, hence the -1: a part
            // 2800 wide from column 600 ends at 3399.
            ZeBitmapDrawing::StretchBlt(result, ZeRect::FromSize(width, height), image,
                                        ZeRect{left, top, left + static_cast<int32_t>(partWidth) - 1,
                                               top + static_cast<int32_t>(partHeight) - 1});
        }
        if (result.HasTransparency())
        {
            // Written back into the kept setting, not into a copy. The fill has to be opaque, or
            // the composed background would still let something through.
            s.fillColor.a = 0xFF;
            ZeBitmap filled;
            filled.SetSize(result.GetWidth(), result.GetHeight());
            filled.Fill(s.fillColor);
            // The picture is blended over the filled bitmap, so half transparent pixels mix with
            // the fill colour and fully transparent ones show it unchanged.
            ZeBitmapBlender<BlendMode::AlphaBlend>::BitBlt(filled,
                                                           ZeRect::FromSize(result.GetWidth(), result.GetHeight()),
                                                           result, ZePoint{0, 0}, ZeColor::FromRGBA(0, 0, 0, 255));
            result.TakeOver(filled);
        }
        // The adjustments come after the fill, so they change the fill colour along with the
        // picture. The dialog's reset values for them are brightness 0, contrast 1, hue 0 and
        // saturation 0.
        result.AdjustBrightnessContrast(s.contrast, s.brightness);
        result.AdjustHSV(s.hue, s.saturation, 0.0);
    }
    catch (const ZeException&)
    {
        ShowMessage(ZeFormatter(ZeString("Error loading file \"{0}\".")).AddString(path).GetText(), true);
        return false;
    }
    m_project->background.TakeOver(result);
    // The blurred copies were made from the previous background, so they must go before Rerender
    // draws with the new one. GenerateBackground and ResizeBackground keep the same order.
    m_project->DropBlurredBackgrounds();
    Rerender();
    return true;
}

// The dialog edits the designer's own load settings directly, so the values are still there when
// it is opened again, and LoadBackground reads them without being passed anything but the path.
void ZeCustomGUIDesigner::OnLoadBackground()
{
    ZeFileSelectorWindow window(this, ZeString("CustomGUIDesigner_LoadBackgroundImage"), false,
                                ZeString("Load background image"), &ZeFileTypeFilterList::ImageFiles(), ZeString(), 0);
    BackgroundLoadSettings& s = backgroundLoad;
    // The size and colour controls go into the dialog's custom panel when it has one, else
    // straight into the window.
    ZeControl* custom = window.customPanel != nullptr ? static_cast<ZeControl*>(window.customPanel) : &window;
    new ZeLayoutGrid(custom, 2);
    AddValue(custom, "Width", "Width", IntOrOff(s.width, 3000), nullptr);
    AddValue(custom, "Height", "Height", IntOrOff(s.height, 3000), nullptr);
    auto* color = ZeColorSelectButton::ZeColorSelectButton_Bound(custom, ZeString("BgColor"), &s.fillColor);
    color->SetHelp(ZeString("<name>Background color</name> controls the color that will fill not fully opaque pixels. "
                            "It is useful only for file formats which provide alpha channel, e.g. PNG."));
    ZeControlBuilder::AddWithLabel(custom, Text("Background color"), color);

    auto* colors = new ZePanel(&window, ZeString("Colors"), true);
    colors->SetCaption(ZeString("Adjustment"), 2);
    (new ZeSideLayout(&window, 1))->AddControl(colors);
    new ZeLayoutGrid(colors, 2);
    struct Adjustment
    {
        const char* name;
        // Points at the setting itself, so the bound button has already changed what
        // LoadBackground reads when the reload runs.
        double* value;
        double minimum;
        double maximum;
        double reset;
    };
    const Adjustment adjustments[] = {
        {"Brightness", &s.brightness, -1.0, 1.0, 0.0},
        {"Contrast", &s.contrast, 0.0, 2.0, 1.0},
        {"Hue", &s.hue, -1.0, 1.0, 0.0},
        {"Saturation", &s.saturation, -1.0, 1.0, 0.0},
    };
    // A changed adjustment shows at once on the highlighted picture.
    const auto reload = [this, &window]
    {
        // Before a file is highlighted there is nothing to load, and trying would only bring up
        // the error message. The lambda refers to the local window, so it may be called only from
        // events that end with this method.
        if (!window.GetFileName().IsEmpty())
            LoadBackground(window.GetFullPath());
    };
    for (const Adjustment& a : adjustments)
    {
        // The caption appears in lower case inside the sentence: "Brightness" gives "controls the
        // brightness adjustment".
        ZeString lower = ZeString::FromUTF8(a.name);
        lower.MakeLower();
        const ZeString help = ZeFormatter(ZeString("<name>{0}</name> controls the {1} adjustment."))
                                  .AddString(ZeString::FromUTF8(a.name))
                                  .AddString(lower)
                                  .GetText();
        ZeValueButton* button =
            AddValue(colors, a.name, a.name,
                     new ZeValueBindingPercent(ZeValueRef<double>(a.value), a.minimum, a.maximum, a.reset), nullptr);
        button->SetHelp(help);
        // Only the four adjustments and the file list reload at once. Width, Height and the
        // background color have no handler here and take effect with the next load.
        button->ChangeEvent.AddHandler(this, [reload](ZeControlEventArgs&) { reload(); });
    }
    window.selector->FileClicked.AddHandler(this, [reload](ZeControlEventArgs&) { reload(); });
    // The confirmed load also brings in a size or fill colour that was changed after the last
    // preview.
    if (window.RunDialog() == 1)
        LoadBackground(window.GetFullPath());
}

// ---- the generator ----

int32_t ZeCustomGUIDesigner::GetGeneratorRadiusBound(int32_t complexity) noexcept
{
    // The more discs, the smaller they may be, by the whole part of the square root. One disc
    // gives 1400 / 2 = 700, ten give 1400 / 6 = 233, and from 49 discs on the bound stays at 100.
    // The inner limit keeps the root at 1 or more, so the division is defined for a complexity of
    // 0 or less.
    const int32_t root = std::max(1, static_cast<int32_t>(std::sqrt(static_cast<double>(std::max(1, complexity)))));
    return std::max(100, kGeneratedWidth / (2 * root));
}

// Works only on the bitmap and the settings it is given and leaves the project's caches and the
// redraw to GenerateBackground. The random numbers make each call a different picture, even with
// equal settings.
void ZeCustomGUIDesigner::PaintGeneratedBackground(ZeBitmap& target, const BackgroundGeneratorSettings& s)
{
    const int32_t width = kGeneratedWidth;
    // The same range as the Height control; the clamp covers settings that did not come through
    // it.
    const int32_t height = std::clamp(s.height, 256, 4096);
    target.SetSize(width, height);
    target.Fill(s.color);
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
    s.color.ToHSVFloat(hue, saturation, value);
    // At least 100, so the remainder taken with it below never divides by zero.
    const uint32_t radiusBound = static_cast<uint32_t>(GetGeneratorRadiusBound(s.complexity));
    // Taken after SetSize, since the view describes the bitmap's pixels at their final size.
    const ZeKernelTarget view = ZeKernelTarget::Of(target);
    const int32_t count = std::clamp(s.complexity, 1, 100);
    for (int32_t i = 0; i < count; ++i)
    {
        // Six draws per disc, in this order: y, x, radius, then the value, saturation and hue shifts.
        const int32_t y = static_cast<int32_t>(ZeRandom::Next() % static_cast<uint32_t>(height));
        const int32_t x = static_cast<int32_t>(ZeRandom::Next() % static_cast<uint32_t>(width));
        // The radius is 0 up to one less than the bound. The centre is always inside the picture,
        // but the disc may reach past its edges.
        const int32_t radius = static_cast<int32_t>(ZeRandom::Next() % radiusBound);
        // Value and saturation stop at their ends: a value of 0.9 with a draw of 0.5 and a
        // variability of 0.4 comes to 1.1 and is held at 1. A variability of 0 keeps the basic
        // colour's value.
        const double v = std::clamp(value + SignedDraw() * s.visibilityVariability, 0.0, 1.0);
        const double sat = std::clamp(saturation + SignedDraw() * s.saturationVariability, 0.0, 1.0);
        double h = hue + SignedDraw() * s.hueVariability;
        // Hue is a circle, so it wraps instead of stopping: 1.2 becomes 0.2 and -0.1 becomes 0.9.
        h -= std::floor(h);
        ZeColor colour;
        colour.SetHSVFloat(static_cast<float>(h), static_cast<float>(sat), static_cast<float>(v));
        // Full opacity makes a later disc cover the earlier ones where they overlap.
        colour.a = 0xFF;
        ZeBitmapBlender<BlendMode::AlphaBlend>::FillCircle(view, ZePoint{x, y}, radius, colour);
    }
    // The blur setting is a share of the shorter side: at a height of 1000 and a blur of 0.5 the
    // amount is 500.
    target.Blur(static_cast<int32_t>(std::lround(std::min(width, height) * std::clamp(s.blur, 0.0, 1.0))));
}

void ZeCustomGUIDesigner::GenerateBackground()
{
    // Paints straight into the project's background, which also takes on the generated size. Items
    // are not scaled to fit, unlike in ResizeBackground.
    PaintGeneratedBackground(m_project->background, backgroundGenerator);
    m_project->DropBlurredBackgrounds();
    Rerender();
}

namespace
{
// The "Generate background image" tool window: the generator's settings, each change drawing a new
// background at once, and "Generate" for another draw with the same settings.
class GeneratorWindow final : public ZeControl
{
public:
    explicit GeneratorWindow(ZeCustomGUIDesigner& designer)
        : ZeControl(ze::detail::DialogRootFor(&designer), ZeString("CustomGUIDesigner_GenerateBackground"))
    {
        module = designer.module;
        InitializeAsWindow(&designer, ZeString("Generate background image"));
        // The controls bind to the designer's own settings, so the window must not outlive the
        // designer, which holds it in m_generatorWindow.
        ZeCustomGUIDesigner::BackgroundGeneratorSettings& s = designer.backgroundGenerator;
        auto* generate = new ZeButton(this, ZeString("Generate"), Text("Generate"));
        generate->minimalClientSize.height = 32;
        generate->SetHelp(ZeString("<name>Generate</name> generates a new background with the same settings."));
        (new ZeSideLayout(this, 3))->AddControl(generate);
        new ZeLayoutGrid(this, 2);
        // Gathers the controls whose change should draw a new background; the loop at the end
        // connects them all in the same way.
        ZeArray<ZeControl*> controls;
        controls.Add(AddValue(this, "Height", "Height",
                              new ZeValueBindingInt(ZeValueRef<int32_t>(&s.height), 256, 4096, 1000),
                              "<name>Height</name> is the height of the generated background."));
        auto* color = ZeColorSelectButton::ZeColorSelectButton_Bound(this, ZeString("Color"), &s.color);
        color->SetHelp(ZeString("<name>Color</name> is the basic color of the background."));
        ZeControlBuilder::AddWithLabel(this, Text("Color"), color);
        controls.Add(color);
        // The four shares have the same range of 0 to 1 and differ only in their reset value.
        const auto percent = [](double& value, double reset)
        { return new ZeValueBindingPercent(ZeValueRef<double>(&value), 0.0, 1.0, reset); };
        controls.Add(AddValue(this, "Blur", "Blur", percent(s.blur, 0.5), "<name>Blur</name> softens the discs."));
        controls.Add(AddValue(this, "HVar", "Hue variability", percent(s.hueVariability, 0.4),
                              "<name>Hue variability</name> is how far the discs' hues vary."));
        controls.Add(AddValue(this, "SVar", "Saturation variability", percent(s.saturationVariability, 0.4),
                              "<name>Saturation variability</name> is how far the discs' saturations vary."));
        controls.Add(AddValue(this, "VVar", "Visibility variability", percent(s.visibilityVariability, 0.4),
                              "<name>Visibility variability</name> is how far the discs' brightnesses vary."));
        controls.Add(AddValue(this, "Complexity", "Complexity",
                              new ZeValueBindingInt(ZeValueRef<int32_t>(&s.complexity), 1, 100, 10),
                              "<name>Complexity</name> is the number of discs."));
        // The handlers run long after the constructor has returned, so they copy this pointer.
        ZeCustomGUIDesigner* owner = &designer;
        for (int32_t i = 0; i < controls.Count(); ++i)
            controls[i]->ChangeEvent.AddHandler(this, [owner](ZeControlEventArgs&) { owner->GenerateBackground(); });
        generate->clickEvent.AddHandler(this, [owner](ZeControlEventArgs&) { owner->GenerateBackground(); });
    }
};
} // namespace

// Works as a toggle: a visible window is hidden, otherwise it is made on first use and shown.
// Hiding keeps the window for the next time. Opening it draws nothing by itself; the background
// changes with the first changed setting or a click on Generate.
void ZeCustomGUIDesigner::OnGenerateBackground()
{
    if (m_generatorWindow && m_generatorWindow->IsNativeWindowVisible())
    {
        m_generatorWindow->HideWindow();
        return;
    }
    if (!m_generatorWindow)
        m_generatorWindow = std::make_unique<GeneratorWindow>(*this);
    m_generatorWindow->ShowWindow();
}

// ---- resizing ----

void ZeCustomGUIDesigner::ResizeBackground(double ratio, int32_t width, int32_t height)
{
    ZeCustomGUI& project = *m_project;
    const int32_t w = project.background.GetWidth();
    const int32_t h = project.background.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    // A given height takes precedence over a given width, and either replaces the ratio. With a
    // 1400 x 1000 background, a width of 700 alone gives the factor 0.5 and a new size of 700 x
    // 500.
    double factor = ratio;
    if (width > 0)
        factor = static_cast<double>(width) / w;
    if (height > 0)
        factor = static_cast<double>(height) / h;
    // A tiny factor could round a side to 0, so each side keeps at least one pixel.
    int32_t newWidth = std::max(1, static_cast<int32_t>(std::lround(w * factor)));
    int32_t newHeight = std::max(1, static_cast<int32_t>(std::lround(h * factor)));
    if (width > 0 && height > 0)
    {
        // With both sides given the picture is stretched to exactly that size, while items and
        // fonts still follow the single factor from the height. From 1400 x 1000 to 700 x 800
        // everything on the background scales by 0.8.
        newWidth = width;
        newHeight = height;
    }
    if (newWidth == w && newHeight == h)
        return;
    // For the settings kept as whole pixels. Rounding is to the nearest, with halves away from
    // zero, so a shift of -3 at factor 0.5 becomes -2. A setting of 0 stays 0.
    const auto scaled = [factor](int32_t v) { return static_cast<int32_t>(std::lround(v * factor)); };
    // The new picture is made first: when it cannot be (too large, no memory), the project keeps its
    // background and every item as they were.
    ZeBitmap resized;
    resized.ResampleFrom(project.background, newWidth, newHeight, 1);
    project.background = std::move(resized);
    for (int32_t i = 0; i < project.GetItemCount(); ++i)
        project.GetItem(i)->Scale(factor);
    for (int32_t i = 0; i < ZeCustomGUI::kFontCount; ++i)
    {
        ZeCustomGUIFont& font = project.GetFont(i);
        // The fractional measures are multiplied without rounding; only the two vertical ones are
        // whole numbers. A width of 0, meaning automatic, remains 0.
        font.width *= factor;
        font.height *= factor;
        font.spaceBetweenChars *= factor;
        font.verticalShift = scaled(font.verticalShift);
        font.verticalSpace = scaled(font.verticalSpace);
        // The fonts are prepared again once all measures of the style are scaled, and before the
        // Rerender below draws with them.
        font.PrepareFonts(project.settings.subSizeCount, project.loadErrors);
    }
    project.settings.blurRadius = scaled(project.settings.blurRadius);
    project.settings.bottomStretchSize = scaled(project.settings.bottomStretchSize);
    project.settings.overrideHeight = scaled(project.settings.overrideHeight);
    project.DropBlurredBackgrounds();
    Rerender();
    // The Settings panel shows the scaled blur radius, bottom stretch size and override height.
    Invalidate();
}

void ZeCustomGUIDesigner::OnResizeBackground()
{
    // The dialog starts afresh each time: Ratio 1, Width and Height "Off".
    double ratio = 1.0;
    // The three values are declared before the window, so they outlive the controls bound to them.
    int32_t width = 0;
    int32_t height = 0;
    ZeControl window(ze::detail::DialogRootFor(this), ZeString("CustomGUIDesigner_ResizeBackground"));
    window.InitializeAsWindow(this, ZeString("Resize background"));
    BuildResizeWindow(window, ratio, width, height);
    // Any result other than 1 leaves the project alone, as the dialog only edits the local values.
    // Making the new picture can throw, so the resize runs inside Guarded.
    if (window.RunModal() == 1)
        Guarded([&] { ResizeBackground(ratio, width, height); });
}

// The controls bind to the caller's variables by address, so those must live as long as the window
// does.
void ZeCustomGUIDesigner::BuildResizeWindow(ZeControl& window, double& ratio, int32_t& width, int32_t& height)
{
    ZeControlBuilder::AddOkCancelButtons(&window, 0, nullptr, ZeContentPtr(), ZeContentPtr());
    auto* sizes = new ZePanel(&window, ZeString("Sizes"), false);
    (new ZeSideLayout(&window, 3))->AddControl(sizes);
    new ZeLayoutGrid(sizes, 2);
    AddValue(sizes, "Width", "Width", IntOrOff(width, 2000),
             "<name>Width</name> is the new width; Off keeps the ratio.");
    AddValue(sizes, "Height", "Height", IntOrOff(height, 2000),
             "<name>Height</name> is the new height; Off keeps the ratio.");
    // The ratio counts only while Width and Height are both Off, since ResizeBackground lets
    // either of them replace it.
    ZeKnob* knob =
        ZeKnob::ZeKnob_Rotator(&window, ZeString("Ratio"),
                               new ZeValueBinding_PercentQuadratic(ZeValueRef<double>(&ratio), 0.1, 10.0, 1.0), true);
    // The knob says what it sets: its caption "Ratio" above its value.
    knob->SetCaptionContent(ZeContentPtr(ZeString("Ratio"), 0));
    knob->SetHelp(ZeString("<name>Ratio</name> scales the background and all items."));
    (new ZeLineLayout(&window, 0))->AddControl(knob);
}

// ---- the output device ----

void ZeCustomGUIDesigner::ReloadFromOutputDevice()
{
    // A project without an output has no device to reload, so nothing is redrawn either.
    const ZeString output = m_project->settings.output;
    if (output.IsEmpty())
        return;
    Guarded(
        [&]
        {
            if (m_device != nullptr)
            {
                // In list mode the device reloads itself; otherwise it is loaded by the project's
                // output name. A failed load is an error only when the file is also absent from
                // the device folder, and the exception then skips the Rerender.
                if (m_device->IsDeviceListMode())
                    m_device->ReloadDevice();
                else if (!m_device->LoadDevice(output, false) &&
                         !ZeFile::FileExists(ZeFile::CombinePath(m_project->deviceFolder, output), false))
                    throw ZeException(ZeString(), ZeString("The output device doesn't exist."), 0);
            }
            Rerender();
        });
}
