// ZeXdndTestTarget: a drop target of "another program" for the drag tests, recording the protocol.
#pragma once

#include <string>
#include <vector>

/// A mapped window on an X connection of its own that takes drops (XdndAware version 5), as
/// another program's window would. Pump handles what arrived: it records each message, answers
/// every position with a status (accepting the copy, or refusing), and on a drop asks for the
/// offered "text/uri-list", keeps it and finishes the drop (or, as a hung program would, never
/// answers the drop). With a proxy, its messages must come to a second, unmapped window while
/// naming the mapped one. Single-threaded: the test pumps it.
class ZeXdndTestTarget
{
public:
    enum class Answer
    {
        Accept,
        Refuse,
        NeverFinish
    };
    ZeXdndTestTarget(int x, int y, int width, int height, Answer answer, bool throughProxy = false);
    ~ZeXdndTestTarget();
    ZeXdndTestTarget(const ZeXdndTestTarget&) = delete;
    ZeXdndTestTarget& operator=(const ZeXdndTestTarget&) = delete;

    /// The display could be opened and the window is on screen.
    bool Ready() const noexcept { return m_display != nullptr; }
    void Pump();

    /// The messages in order: "enter", "position", "leave", "drop".
    std::vector<std::string> messages;
    /// The names of the types the enter message offered, and its protocol version.
    std::vector<std::string> offeredTypes;
    long version = 0;
    /// Every message named the mapped window (also when it came through the proxy).
    bool namedTheWindow = true;
    /// The data received for the drop ("" before).
    std::string received;
    /// Whether a finished message was sent.
    bool finished = false;

private:
    struct Atoms;
    void Send(unsigned long type, long l1, long l2, long l3, long l4);
    void* m_display = nullptr;
    Atoms* m_atoms = nullptr;
    unsigned long m_window = 0;
    unsigned long m_proxy = 0;
    unsigned long m_source = 0;
    Answer m_answer;
};
