// The analyzer buttons: one switch-button maker and the six builders with their handlers.
#include "hosting/editors/multiband/ZeAnalyzerButtons.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/layouts/ZeLayout.h"
#include "hosting/editors/multiband/ZeAnalyzerSettingsWindow.h"
#include "hosting/multiband/ZeSpectralAnalyzer.h"

#include <memory>

namespace
{
ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

ZeString FrameworkText(const char* key)
{
    return ZeFrameworkGlobals::Get().GetText(Text(key));
}

/// The content of a style: 1 the caption after the icon, 2 the caption, any other the icon alone
/// when iconOnly, else the caption.
ZeContentPtr StyleContent(const char* caption, int32_t icon, int32_t style, bool iconOnly)
{
    if (style == 1)
        return ZeContentPtr_LiteralIcon(caption, icon, 1, 24);
    if (style != 2 && iconOnly)
        return ZeContentPtr_LiteralIcon("", icon, 1, 24);
    return ZeContentPtr(Text(caption), 24);
}

ZeLayout* LastLayout(ZeControl* parent)
{
    return parent->layouts[parent->layouts.Count() - 1];
}

/// Style 2 with a flag: a check box bound to it, without help. Otherwise a button with the help
/// that repaints its window at every click, switched by the flag when there is one, and as wide as
/// a positive minimum width asks. The caller subscribes its handler to the answer's change event
/// (check box) or click event (button).
ZeControl* ZeAnalyzerSwitchButton(ZeControl* parent, const char* caption, const ZeContentPtr& content,
                                  const ZeString& help, int32_t style, bool* flag, int32_t minimumWidth)
{
    if (style == 2 && flag != nullptr)
    {
        // A bool's byte holds 0 or 1, the check box's own states.
        auto* box = new ZeCheckBox(parent, Text(caption), content,
                                   ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(flag)));
        LastLayout(parent)->AddControl(box);
        box->layoutRatio.x = 100;
        return box;
    }
    auto* button = new ZeButton(parent, Text(caption), content);
    LastLayout(parent)->AddControl(button);
    button->SetHelp(help);
    button->ClickEvent.AddHandler(button,
                                  [button](ZeControlEventArgs&)
                                  {
                                      if (button->window != nullptr)
                                          button->window->Invalidate();
                                  });
    if (flag != nullptr)
    {
        button->switchable = true;
        button->BindSwitched(flag);
    }
    if (minimumWidth > 0)
    {
        button->minimalClientSize.width = minimumWidth;
        button->layoutRatio.x = 0;
    }
    return button;
}

/// Runs the handler at every change of a check box or click of a button.
template <class Handler> void OnSwitch(ZeControl* control, int32_t style, bool* flag, Handler handler)
{
    ZeControlEvent& event = style == 2 && flag != nullptr ? control->ChangeEvent : control->ClickEvent;
    event.AddHandler(control, [handler](ZeControlEventArgs&) { handler(); });
}

void SetUpAgain(ZeAnalyzerSettingsTarget* target)
{
    if (target != nullptr)
        target->SetupAnalysis(ZeAnalyzerSetup::Apply);
}
} // namespace

ZeControl* ZeAnalyzerButton_Analyzer(ZeControl* parent, ZeSpectralAnalyzer& analyzer, ZeAnalyzerSettingsTarget* target,
                                     int32_t style)
{
    ZeControl* control =
        ZeAnalyzerSwitchButton(parent, "Analyzer", StyleContent("Analyzer", kZeIconEnable, style, false),
                               FrameworkText("F_Analyzer"), style, &analyzer.Enabled, 0);
    OnSwitch(control, style, &analyzer.Enabled, [target] { SetUpAgain(target); });
    return control;
}

ZeControl* ZeAnalyzerButton_Fill(ZeControl* parent, ZeSpectralAnalyzer& analyzer, ZeAnalyzerSettingsTarget* target,
                                 int32_t style)
{
    if ((analyzer.CapabilityFlags & 1) == 0)
        return nullptr;
    bool* fill = &analyzer.GraphStyles[0].ShowColorValuesFill;
    ZeControl* control = ZeAnalyzerSwitchButton(parent, "Fill", StyleContent("Fill", kZeIconEnable, style, false),
                                                FrameworkText("F_AnalyzerFill"), style, fill, 0);
    ZeSpectralAnalyzer* a = &analyzer;
    OnSwitch(control, style, fill,
             [a, target]
             {
                 if (a->GraphStyles[0].ShowColorValuesFill)
                     a->Enabled = true;
                 SetUpAgain(target);
             });
    return control;
}

ZeControl* ZeAnalyzerButton_Normalize(ZeControl* parent, ZeSpectralAnalyzer& analyzer, int32_t style)
{
    return ZeAnalyzerSwitchButton(parent, "Normalize", StyleContent("Normalize", 120, style, true),
                                  FrameworkText("F_AnalyzerNormalize"), style, &analyzer.Normalize, 24);
}

ZeControl* ZeAnalyzerButton_Pause(ZeControl* parent, ZeSpectralAnalyzer& analyzer, int32_t style)
{
    return ZeAnalyzerSwitchButton(parent, "Pause", StyleContent("Pause", 67, style, true),
                                  Text("<name><img icon=pause> Pause</name> button stops the analyzer temporarily."),
                                  style, &analyzer.Freeze, 24);
}

namespace
{
/// The "Settings" button keeps what its click opens the window with.
class SettingsButton final : public ZeButton
{
public:
    SettingsButton(ZeControl* parent, const ZeContentPtr& content, ZeSpectralAnalyzer& analyzer,
                   ZeAnalyzerSettingsTarget* target, bool fullSettings)
        : ZeButton(parent, Text("Settings"), content)
        , m_analyzer(analyzer)
        , m_target(target)
        , m_fullSettings(fullSettings)
    {
        ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Open(); });
        DocumentationEvent.AddHandler(this, [this](ZeButtonDocumentArgs& args) { Document(args.context); });
    }

private:
    void Open()
    {
        ZeAnalyzerSettingsWindow::Open(this, &m_analyzer, m_fullSettings, m_target);
        if (window != nullptr)
            window->Invalidate();
    }
    /// The manual shows the window that a click opens: one made for the page (not shown, so the
    /// run shows, writes and closes it), deleted afterwards; a window the user has open stays.
    void Document(ZeDocumentationContext* context)
    {
        if (!ZeCanDocumentPopup(context))
            return;
        const auto popup = std::make_unique<ZeAnalyzerSettingsWindow>(this, Text("AnalyzerSettings"), &m_analyzer,
                                                                      m_fullSettings, m_target);
        ZeDocumentPopupWindow(*popup, context);
    }

    ZeSpectralAnalyzer& m_analyzer;
    ZeAnalyzerSettingsTarget* m_target;
    bool m_fullSettings;
};
} // namespace

ZeControl* ZeAnalyzerButton_Settings(ZeControl* parent, ZeSpectralAnalyzer& analyzer, ZeAnalyzerSettingsTarget* target,
                                     bool fullSettings, bool withIcon)
{
    const ZeContentPtr content =
        withIcon ? ZeContentPtr_LiteralIcon("Settings", kZeIconSettings, 1, 24) : ZeContentPtr(Text("Settings"), 24);
    auto* button = new SettingsButton(parent, content, analyzer, target, fullSettings);
    LastLayout(parent)->AddControl(button);
    button->SetHelp(Text("<name><img icon=settings> Settings</name> button shows the settings of the spectrum "
                         "analyzer and the spectrum sonogram."));
    return button;
}

ZeControl* ZeAnalyzerButton_Sonogram(ZeControl* parent, ZeSpectralAnalyzer& analyzer, ZeAnalyzerSettingsTarget* target,
                                     int32_t style)
{
    if ((analyzer.CapabilityFlags & 1) == 0)
        return nullptr;
    ZeControl* control =
        ZeAnalyzerSwitchButton(parent, "Sonogram", StyleContent("Sonogram", kZeIconEnable, style, false),
                               FrameworkText("F_Sonogram"), style, &analyzer.SonogramEnabled, 0);
    ZeSpectralAnalyzer* a = &analyzer;
    ZeControlEvent& event = style == 2 ? control->ChangeEvent : control->ClickEvent;
    event.AddHandler(control,
                     [a, target](ZeControlEventArgs& args)
                     {
                         // The analysis may have lost its sonogram since the button was made
                         // (another channel set-up): the user is told why nothing shows.
                         if ((a->CapabilityFlags & 1) == 0)
                         {
                             ZeControl* owner = args.control;
                             if (owner != nullptr && owner->window != nullptr)
                                 owner = owner->window;
                             ShowInformationBox(owner, ZeContentPtr(a->SonogramNotice, 24), ZeString());
                         }
                         SetUpAgain(target);
                     });
    return control;
}
