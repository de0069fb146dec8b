// ze_test_input: makes pointer and keyboard input on the display in DISPLAY through the XTest
// extension, from a script in xdotool's words (see tests/support/ZeTestInput.h). The tests run it as a
// process of its own, so that Xlib is used by one thread only, and it never looks a window up.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Words split at blanks; '…' and "…" keep blanks inside one word.
std::vector<std::string> SplitWords(const std::string& script)
{
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word from no word at all: two quotes with nothing between them give
    // one empty word, while a run of blanks gives none.
    bool inWord = false;
    char quote = 0;
    for (char c : script)
    {
        // Inside quotes every character but the closing mark counts as itself, so "it's ok" is the
        // one word it's ok. A backslash has no special meaning.
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            else
                word += c;
            continue;
        }
        // A quote neither starts nor ends a word by itself: ab'c d'e is the single word abc de.
        if (c == '\'' || c == '"')
        {
            quote = c;
            inWord = true;
        }
        else if (c == ' ' || c == '\t' || c == '\n')
        {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        }
        else
        {
            word += c;
            inWord = true;
        }
    }
    if (quote != 0)
        throw std::runtime_error("unclosed quote in \"" + script + "\"");
    if (inWord)
        words.push_back(word);
    return words;
}

// Zero or less returns at once, so --delay 0 leaves no gap.
void Pause(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int ToInt(const std::string& word)
{
    size_t used = 0;
    // stoi stops at the first character that is not a digit: for "12px" it returns 12 with used =
    // 2, and the comparison with the size 4 refuses the word. Without any digits stoi throws by
    // itself.
    const int value = std::stoi(word, &used);
    if (used != word.size())
        throw std::runtime_error("\"" + word + "\" is not a number");
    return value;
}

// Decodes one UTF-8 character at `at` and moves past it.
uint32_t NextCodePoint(const std::string& text, size_t& at)
{
    // Positions past the end read as 0, so a character cut off at the end of the text is not read
    // beyond it.
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const uint32_t lead = byte(at);
    if (lead < 0x80)
        return text[at++];
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits: 0x1F, 0x0F
    // or 0x07 for 1, 2 or 3 more bytes. The bytes E2 82 AC give 2, then 0x82, then 0x20AC.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    uint32_t cp = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i)
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    at += extra + 1;
    return cp;
}

// One connection to the X server and the player of a script on it. It owns the display and at most
// one key borrowed from the keyboard map; errors leave as exceptions, which main turns into the
// exit code.
class Session
{
public:
    Session()
    {
        // A null name makes Xlib take the display from DISPLAY.
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr)
            throw std::runtime_error("the display cannot be opened");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
            throw std::runtime_error("the display has no XTest extension");
    }
    ~Session()
    {
        if (m_spareKey != 0)
        {
            // The keyboard map belongs to the server and outlives this connection, so the borrowed
            // key is emptied again here; otherwise the last letter put on it would stay there for
            // later programs.
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(m_display, m_spareKey, 1, &none, 1);
        }
        XSync(m_display, False);
        XCloseDisplay(m_display);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Plays the words from left to right: a command, its options, then its values. A mistake is
    // found only when its word is reached, so the commands before it have already taken effect.
    void Run(const std::vector<std::string>& words)
    {
        size_t i = 0;
        // Takes the next word and moves past it. The reference points into words, which does not
        // change during the run.
        const auto next = [&]() -> const std::string&
        {
            if (i >= words.size())
                throw std::runtime_error("the script ends where a value was expected");
            return words[i++];
        };
        while (i < words.size())
        {
            const std::string& word = next();
            int repeat = 1;
            // -1 means that no delay was given: click then waits 100 ms between clicks, key and
            // type 12 ms after each key.
            int delay = -1;
            // Only words that begin with two dashes are options, so a negative value such as -5 is
            // left for ToInt.
            while (i < words.size() && words[i].rfind("--", 0) == 0)
            {
                const std::string& option = next();
                if (option == "--repeat")
                    repeat = ToInt(next());
                else if (option == "--delay")
                    delay = ToInt(next());
                else if (option == "--" || option == "--sync" || option == "--clearmodifiers")
                    continue;
                else
                    throw std::runtime_error("unknown option " + option);
            }
            if (word == "mousemove")
            {
                const int x = ToInt(next());
                const int y = ToInt(next());
                // Screen -1 is the one the pointer is on. The last argument of the XTest calls is
                // a delay in milliseconds; CurrentTime is 0, so the event is made at once.
                XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
                SettleAfter();
            }
            else if (word == "mousemove_relative")
            {
                const int dx = ToInt(next());
                const int dy = ToInt(next());
                XTestFakeRelativeMotionEvent(m_display, dx, dy, CurrentTime);
                SettleAfter();
            }
            else if (word == "click")
            {
                const unsigned button = static_cast<unsigned>(ToInt(next()));
                for (int n = 0; n < repeat; ++n)
                {
                    // The delay lies between clicks only: --repeat 2 --delay 50 gives press, 12
                    // ms, release, 50 ms, press, 12 ms, release.
                    if (n > 0)
                        Pause(delay < 0 ? 100 : delay);
                    Button(button, true);
                    Pause(12);
                    Button(button, false);
                }
                SettleAfter();
            }
            else if (word == "mousedown" || word == "mouseup")
            {
                Button(static_cast<unsigned>(ToInt(next())), word == "mousedown");
                SettleAfter();
            }
            else if (word == "key")
            {
                std::vector<std::string> keys;
                // The key names run up to the next command word: "key a b type hi" presses a and
                // b, then types hi. With --repeat 2 the whole list is replayed, as a b a b.
                while (i < words.size() && !IsCommand(words[i]))
                    keys.push_back(next());
                if (keys.empty())
                    throw std::runtime_error("key without a key name");
                for (int n = 0; n < repeat; ++n)
                    for (const std::string& k : keys)
                    {
                        Chord(k);
                        Pause(delay < 0 ? 12 : delay);
                    }
            }
            else if (word == "keydown" || word == "keyup")
            {
                Key(KeySymOf(next()), word == "keydown");
                SettleAfter();
            }
            else if (word == "type")
                Type(next(), delay < 0 ? 12 : delay);
            else if (word == "sleep")
                Pause(static_cast<int>(std::stod(next()) * 1000.0));
            else
                throw std::runtime_error("unknown word \"" + word + "\"");
            XFlush(m_display);
        }
        // Waits until the server has handled all requests, so that the input has been made when
        // the program reports success.
        XSync(m_display, False);
    }

private:
    // Must list the same words as Run: a command left out here would be taken for a key name when
    // it follows key.
    static bool IsCommand(const std::string& word)
    {
        for (const char* c : {"mousemove", "mousemove_relative", "click", "mousedown", "mouseup", "key", "keydown",
                              "keyup", "type", "sleep"})
            if (word == c)
                return true;
        return false;
    }

    // A short pause after a move or a held button or key, as a hand makes: a client that reads the
    // pointer's window or the modifiers when the next event comes sees them settled.
    void SettleAfter()
    {
        // XSync returns once the server has handled the event, so the pause counts from then and
        // not from the sending.
        XSync(m_display, False);
        Pause(20);
    }

    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(m_display, button, down ? True : False, CurrentTime);
        XFlush(m_display);
    }

    static KeySym KeySymOf(const std::string& name)
    {
        // Short names that Xlib's own key names do not cover; each stands for the left key of its
        // pair. Other names go to XStringToKeysym, where case matters.
        static const struct
        {
            const char* alias;
            KeySym sym;
        } aliases[] = {{"ctrl", XK_Control_L},
                       {"shift", XK_Shift_L},
                       {"alt", XK_Alt_L},
                       {"super", XK_Super_L},
                       {"meta", XK_Meta_L}};
        for (const auto& a : aliases)
            if (name == a.alias)
                return a.sym;
        const KeySym sym = XStringToKeysym(name.c_str());
        if (sym == NoSymbol)
            throw std::runtime_error("unknown key \"" + name + "\"");
        return sym;
    }

    // The key that makes the symbol and whether Shift is needed; a symbol the map lacks goes onto a
    // key without symbols for as long as the session lasts.
    KeyCode KeyOf(KeySym sym, bool& shift)
    {
        shift = false;
        KeyCode code = XKeysymToKeycode(m_display, sym);
        if (code != 0)
        {
            int perCode = 0;
            KeySym* map = XGetKeyboardMapping(m_display, code, 1, &perCode);
            // Column 0 of a key's row is its plain symbol and column 1 the one with Shift. For A
            // on a key with the row a, A the first differs and the second matches, so Shift is
            // needed.
            shift = perCode > 1 && map[0] != sym && map[1] == sym;
            XFree(map);
            return code;
        }
        if (m_spareKey == 0)
        {
            int low = 0, high = 0, perCode = 0;
            XDisplayKeycodes(m_display, &low, &high);
            // The map is one flat array with perCode symbols for each key, starting at key low:
            // with low = 8 and perCode = 7, key 10 begins at index 14. A key is spare when its
            // whole row is empty.
            KeySym* map = XGetKeyboardMapping(m_display, static_cast<KeyCode>(low), high - low + 1, &perCode);
            for (int k = high; k >= low && m_spareKey == 0; --k)
            {
                bool empty = true;
                for (int j = 0; j < perCode; ++j)
                    empty = empty && map[(k - low) * perCode + j] == NoSymbol;
                if (empty)
                    m_spareKey = static_cast<KeyCode>(k);
            }
            XFree(map);
            if (m_spareKey == 0)
                throw std::runtime_error("no spare key to type a letter the keyboard map lacks");
        }
        // The symbol fills both columns, so it comes out with or without Shift and shift stays
        // false. The next missing symbol replaces it on the same key.
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(m_display, m_spareKey, 2, both, 1);
        XSync(m_display, False);
        // Clients learn of the new map by an event; give them a moment before the key comes.
        Pause(50);
        return m_spareKey;
    }

    void Key(KeySym sym, bool down)
    {
        bool shift = false;
        const KeyCode code = KeyOf(sym, shift);
        XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
        XFlush(m_display);
    }

    // Shift has to enclose the press and release of the key, since the server applies the
    // modifiers held at the moment of the press.
    void Tap(KeySym sym)
    {
        bool shift = false;
        const KeyCode code = KeyOf(sym, shift);
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftCode, False, CurrentTime);
        XFlush(m_display);
    }

    // "ctrl+shift+a": the modifiers go down in order, the key is tapped, the modifiers come up.
    void Chord(const std::string& chord)
    {
        // All names are looked up before the first key goes down, so an unknown name throws while
        // no modifier is held.
        std::vector<KeySym> parts;
        size_t start = 0;
        while (true)
        {
            const size_t plus = chord.find('+', start + 1);
            parts.push_back(KeySymOf(chord.substr(start, plus == std::string::npos ? plus : plus - start)));
            if (plus == std::string::npos)
                break;
            start = plus + 1;
        }
        for (size_t p = 0; p + 1 < parts.size(); ++p)
            Key(parts[p], true);
        Tap(parts.back());
        // Releases in reverse order. The index is unsigned, so it is tested before it is lowered:
        // with three parts it takes the values 1 and 0, and with one part the body does not run.
        for (size_t p = parts.size() - 1; p-- > 0;)
            Key(parts[p], false);
    }

    void Type(const std::string& text, int delay)
    {
        for (size_t at = 0; at < text.size();)
        {
            const uint32_t cp = NextCodePoint(text, at);
            // Latin-1 characters have key symbols equal to their code points. From U+0100 on, X
            // forms the symbol by adding 0x01000000, so U+20AC becomes 0x010020AC. Line breaks and
            // tabs go to the Return and Tab keys.
            KeySym sym = cp;
            if (cp == '\n')
                sym = XK_Return;
            else if (cp == '\t')
                sym = XK_Tab;
            else if (cp >= 0x100)
                sym = 0x01000000 | cp;
            Tap(sym);
            Pause(delay);
        }
    }

    Display* m_display = nullptr;
    // The key borrowed by KeyOf, 0 while there is none; X key codes start at 8, so 0 is no real
    // key.
    KeyCode m_spareKey = 0;
};
} // namespace

int main(int argc, char** argv)
{
    std::string script;
    // Joins the arguments with blanks, so a script may come as one argument or as several.
    for (int i = 1; i < argc; ++i)
        script += (i > 1 ? " " : "") + std::string(argv[i]);
    try
    {
        // Lives inside the try block, so its destructor gives the borrowed key back before the
        // error is printed.
        Session session;
        session.Run(SplitWords(script));
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "ze_test_input: %s\n", e.what());
        return 1;
    }
}
