// ZeParameterConnection: what ties one control of the editor to one parameter, and by which the
// editor finds a parameter's controls.
#pragma once

#include "core/ZeObject.h"

#include <cstdint>

class ZeCaptionButton;
class ZeControl;
class ZeParameter;
class ZeTabItem;

/// What a connected control is to its parameter.
enum class ZeParameterRole : uint8_t
{
    /// The control that shows the parameter's Enabled and Visible flags: its value control, a
    /// group's panel, a tab's page.
    Main,
    /// The label made beside the main control.
    Label,
    /// A control that follows the parameter's changes (ZeParameterControls::ConnectControl).
    Follower,
    /// A "Modulation" button of the parameter's modulation.
    Modulation,
    /// A group's "Enable" caption button.
    EnableButton,
    /// A tab parameter's tab set, with the page's tab (tabItem).
    Tab,
};

/// Ties one control (or caption button) to one parameter, as JUCE's attachments do: it is made by
/// the editor's builders (ZeParameterControls), belongs to the control (one of its tagged slots),
/// lives exactly as long as the control and owns nothing of the parameter, which keeps no pointer to
/// it. The editor finds a parameter's controls by its connections (Find); a connection is made once
/// per control, parameter and role.
///
/// The connections of every editor are listed together, and each parameter's by itself, newest
/// first, so that finding a parameter's controls costs what the parameter has. A parameter must outlive the use of its
/// connections: they are looked up by its address and never reach it once it has gone (the plug-in
/// closes its editor after its parameters have gone, and nothing looks then). GUI thread.
class ZeParameterConnection final : public ZeObject
{
public:
    ~ZeParameterConnection() override;
    ZeParameterConnection(const ZeParameterConnection&) = delete;
    ZeParameterConnection& operator=(const ZeParameterConnection&) = delete;

    /// The connection of the control to the parameter in the role, made (and given to the control)
    /// when there is none yet. Null only when the control has no free slot left.
    static ZeParameterConnection* Connect(ZeParameter& parameter, ZeControl& control, ZeParameterRole role);
    /// The same for a caption button, which owns the connection.
    static ZeParameterConnection* Connect(ZeParameter& parameter, ZeCaptionButton& button, ZeParameterRole role);
    /// The newest connection of the parameter in the role, or null.
    static ZeParameterConnection* Find(const ZeParameter& parameter, ZeParameterRole role) noexcept;
    /// The control of Find (null without a connection, or for a caption button's).
    static ZeControl* FindControl(const ZeParameter& parameter, ZeParameterRole role) noexcept;
    /// The connection of the control to the parameter in the role, or null.
    static ZeParameterConnection* Of(const ZeControl& control, const ZeParameter& parameter,
                                     ZeParameterRole role) noexcept;
    /// Calls f(connection) for every connection, oldest first; f may disconnect the one it is given.
    template <class F> static void ForEach(F&& f)
    {
        for (ZeParameterConnection* c = s_first; c != nullptr;)
        {
            ZeParameterConnection* next = c->m_next;
            f(*c);
            c = next;
        }
    }
    /// Calls f(connection) for every connection of the parameter, newest first; f may disconnect the
    /// one it is given.
    template <class F> static void ForEachOf(const ZeParameter& parameter, F&& f)
    {
        for (ZeParameterConnection* c = NewestOf(parameter); c != nullptr;)
        {
            ZeParameterConnection* older = c->m_older;
            f(*c);
            c = older;
        }
    }
    /// Ends the connection: the control stays, no longer the parameter's in the role.
    static void Disconnect(ZeParameterConnection& connection) noexcept;
    /// Ends every connection of the parameter (its controls stay).
    static void DisconnectAll(const ZeParameter& parameter) noexcept;

    ZeParameter& GetParameter() const noexcept { return *m_parameter; }
    ZeParameterRole GetRole() const noexcept { return m_role; }
    /// The connected control; null for a caption button's connection.
    ZeControl* GetControl() const noexcept { return m_control; }
    /// The connected caption button; null for a control's connection.
    ZeCaptionButton* GetCaptionButton() const noexcept { return m_button; }

    /// A tab connection's page tab in its tab set (not owned; it lives as long as the tab set).
    ZeTabItem* tabItem = nullptr;
    /// A tab connection's switch flag, shown by the page's tab, while its switch parameter keeps
    /// its value in a byte.
    bool tabSwitch = false;

private:
    ZeParameterConnection(ZeParameter& parameter, ZeControl* control, ZeCaptionButton* button, ZeParameterRole role);
    /// The parameter's newest connection, or null.
    static ZeParameterConnection* NewestOf(const ZeParameter& parameter) noexcept;

    ZeParameter* m_parameter;
    ZeControl* m_control;
    ZeCaptionButton* m_button;
    ZeParameterRole m_role;
    /// The list of every connection, oldest first.
    ZeParameterConnection* m_previous = nullptr;
    ZeParameterConnection* m_next = nullptr;
    /// The parameter's list, whose newest entry the parameter index holds.
    ZeParameterConnection* m_older = nullptr;
    ZeParameterConnection* m_newer = nullptr;
    static ZeParameterConnection* s_first;
    static ZeParameterConnection* s_last;
};
