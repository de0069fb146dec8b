// ZeParameterConnection: the connections of controls to parameters, kept by their controls and
// listed together for the editor's look-ups.
#include "plugin/editors/panel/ZeParameterConnection.h"

#include "core/containers/ZeTaggedSlots.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"

#include <unordered_map>

namespace
{
// Each parameter's newest connection. Made at the first connection and kept to the process's end:
// connections may still go while the program's statics are destroyed.
std::unordered_map<const ZeParameter*, ZeParameterConnection*>& NewestByParameter()
{
    static auto* newest = new std::unordered_map<const ZeParameter*, ZeParameterConnection*>();
    return *newest;
}

// The tag of the slots that hold a control's connections (a control may have several).
constexpr uint32_t kConnectionTag = ZeMakeTag("PCON");

// The connection of the slot table in the role to the parameter, or null.
template <class Slots>
ZeParameterConnection* FindIn(const Slots& slots, const ZeParameter& parameter, ZeParameterRole role) noexcept
{
    for (int slot = 0; slot < Slots::kSlotCount; ++slot)
        if (slots.GetTag(slot) == kConnectionTag)
            if (auto* c = dynamic_cast<ZeParameterConnection*>(slots.GetValue(slot).GetObject()))
                if (&c->GetParameter() == &parameter && c->GetRole() == role)
                    return c;
    return nullptr;
}

// Frees the slot of the table that owns the connection (which goes with it); false when the table
// holds no such slot.
template <class Slots> bool FreeIn(Slots& slots, const ZeParameterConnection& connection) noexcept
{
    for (int slot = 0; slot < Slots::kSlotCount; ++slot)
        if (slots.GetTag(slot) == kConnectionTag && slots.GetValue(slot).GetObject() == &connection)
        {
            slots.Free(slot);
            return true;
        }
    return false;
}
} // namespace

ZeParameterConnection* ZeParameterConnection::s_first = nullptr;
ZeParameterConnection* ZeParameterConnection::s_last = nullptr;

ZeParameterConnection::ZeParameterConnection(ZeParameter& parameter, ZeControl* control, ZeCaptionButton* button,
                                             ZeParameterRole role)
    : m_parameter(&parameter)
    , m_control(control)
    , m_button(button)
    , m_role(role)
{
    ZeParameterConnection*& newest = NewestByParameter()[m_parameter];
    m_older = newest;
    if (newest != nullptr)
        newest->m_newer = this;
    newest = this;
    m_previous = s_last;
    if (s_last != nullptr)
        s_last->m_next = this;
    else
        s_first = this;
    s_last = this;
}

ZeParameterConnection::~ZeParameterConnection()
{
    // Only the lists are touched: the control is being destroyed, and the parameter may be gone.
    if (m_previous != nullptr)
        m_previous->m_next = m_next;
    else
        s_first = m_next;
    if (m_next != nullptr)
        m_next->m_previous = m_previous;
    else
        s_last = m_previous;
    if (m_older != nullptr)
        m_older->m_newer = m_newer;
    if (m_newer != nullptr)
    {
        m_newer->m_older = m_older;
        return;
    }
    // The newest of the parameter's: the index moves to the one before, or forgets the parameter.
    auto& index = NewestByParameter();
    if (m_older != nullptr)
        index[m_parameter] = m_older;
    else
        index.erase(m_parameter);
}

ZeParameterConnection* ZeParameterConnection::NewestOf(const ZeParameter& parameter) noexcept
{
    auto& index = NewestByParameter();
    const auto found = index.find(&parameter);
    return found != index.end() ? found->second : nullptr;
}

ZeParameterConnection* ZeParameterConnection::Connect(ZeParameter& parameter, ZeControl& control, ZeParameterRole role)
{
    if (ZeParameterConnection* existing = FindIn(control.propertySlots, parameter, role))
        return existing;
    auto* connection = new ZeParameterConnection(parameter, &control, nullptr, role);
    if (control.propertySlots.Insert(kConnectionTag, ZeSlotValue::Object(connection, ZeSlotOwnership::Owned)) < 0)
    {
        delete connection;
        return nullptr;
    }
    return connection;
}

ZeParameterConnection* ZeParameterConnection::Connect(ZeParameter& parameter, ZeCaptionButton& button,
                                                      ZeParameterRole role)
{
    if (ZeParameterConnection* existing = FindIn(button.slots, parameter, role))
        return existing;
    auto* connection = new ZeParameterConnection(parameter, nullptr, &button, role);
    if (button.slots.Insert(kConnectionTag, ZeSlotValue::Object(connection, ZeSlotOwnership::Owned)) < 0)
    {
        delete connection;
        return nullptr;
    }
    return connection;
}

ZeParameterConnection* ZeParameterConnection::Find(const ZeParameter& parameter, ZeParameterRole role) noexcept
{
    for (ZeParameterConnection* c = NewestOf(parameter); c != nullptr; c = c->m_older)
        if (c->m_role == role)
            return c;
    return nullptr;
}

ZeControl* ZeParameterConnection::FindControl(const ZeParameter& parameter, ZeParameterRole role) noexcept
{
    ZeParameterConnection* connection = Find(parameter, role);
    return connection != nullptr ? connection->m_control : nullptr;
}

ZeParameterConnection* ZeParameterConnection::Of(const ZeControl& control, const ZeParameter& parameter,
                                                 ZeParameterRole role) noexcept
{
    return FindIn(control.propertySlots, parameter, role);
}

void ZeParameterConnection::Disconnect(ZeParameterConnection& connection) noexcept
{
    // The owner's slot deletes the connection as it is freed.
    if (connection.m_control != nullptr && FreeIn(connection.m_control->propertySlots, connection))
        return;
    if (connection.m_button != nullptr && FreeIn(connection.m_button->slots, connection))
        return;
    delete &connection;
}

void ZeParameterConnection::DisconnectAll(const ZeParameter& parameter) noexcept
{
    ForEachOf(parameter, [](ZeParameterConnection& c) { Disconnect(c); });
}
