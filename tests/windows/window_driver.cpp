// Drives the window program as a user at the keyboard would, for the check
// of the real window under Wine (scripts/check-windows-window): it finds
// top-level windows by their titles, brings them to the front and types
// with SendInput. Text goes as Unicode keystrokes, so that Cyrillic input
// reaches the program whatever keyboard layout the system has; keys and
// shortcuts go as virtual keys.
//
// Usage: abonix_window_driver STEP...
//   wait TITLE SECONDS     a visible window so titled, then brought to the front
//   gone TITLE SECONDS     no visible window so titled any more
//   type TEXT              the text typed, a Unicode keystroke a character
//   key COMBO              one key with its modifiers: ctrl+f, alt, enter, ctrl+3, tab, f3 ...
//   settle TITLE SECONDS   the window's thread has taken in every keystroke sent before
//   rect TITLE             prints "TITLE: window X Y W H client X Y W H", screen pixels
//   windows                prints the titles of the visible windows
//   foreground             prints the window in front, and its thread's active and focus windows
//   dpi                    prints the system's pixels per inch and its scroll bars' width
// Steps run in order; the first that fails ends the run with status 1.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& wide) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Wine passes console output on to the terminal or the pipe as it is: UTF-8.
void Say(const std::wstring& text) {
    const std::string line = Utf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

struct Search {
    const std::wstring* title;
    HWND found;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    if (!IsWindowVisible(hwnd)) return TRUE;
    wchar_t text[512];
    const int n = GetWindowTextW(hwnd, text, 512);
    if (std::wstring(text, static_cast<std::size_t>(n > 0 ? n : 0)) != *search->title) return TRUE;
    search->found = hwnd;
    return FALSE;
}

BOOL CALLBACK SayTitle(HWND hwnd, LPARAM) {
    wchar_t text[512];
    const int n = GetWindowTextW(hwnd, text, 512);
    if (IsWindowVisible(hwnd) && n > 0) Say(L"  \"" + std::wstring(text, static_cast<std::size_t>(n)) + L"\"");
    return TRUE;
}

HWND FindVisible(const std::wstring& title) {
    Search search{&title, nullptr};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits in steps of 50 ms until `done` holds or the time is up.
template <typename Done>
bool WaitFor(double seconds, Done done) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() > end) return false;
        Sleep(50);
    }
}

bool BringToFront(HWND hwnd, double seconds) {
    return WaitFor(seconds, [&] {
        if (GetForegroundWindow() == hwnd) return true;
        SetForegroundWindow(hwnd);
        return false;
    });
}

void Send(std::vector<INPUT>& inputs) {
    if (inputs.empty()) return;
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    inputs.clear();
}

INPUT VirtualKey(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

INPUT UnicodeKey(wchar_t unit, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wScan = static_cast<WORD>(unit);
    in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return in;
}

// One character after another, each pressed and released, as a typist
// would: a whole text in one call can outrun a program's reading of it.
void Type(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (wchar_t unit : text) {
        inputs.push_back(UnicodeKey(unit, false));
        inputs.push_back(UnicodeKey(unit, true));
        Send(inputs);
        Sleep(10);
    }
}

const std::map<std::wstring, WORD>& KeyNames() {
    static const std::map<std::wstring, WORD> names{
        {L"enter", VK_RETURN}, {L"tab", VK_TAB},   {L"escape", VK_ESCAPE}, {L"space", VK_SPACE},
        {L"up", VK_UP},        {L"down", VK_DOWN}, {L"left", VK_LEFT},     {L"right", VK_RIGHT},
        {L"home", VK_HOME},    {L"end", VK_END},   {L"delete", VK_DELETE}, {L"backspace", VK_BACK},
        {L"ctrl", VK_CONTROL}, {L"alt", VK_MENU},  {L"shift", VK_SHIFT},   {L"f1", VK_F1},
        {L"f3", VK_F3},        {L"f10", VK_F10},   {L"f24", VK_F24},
    };
    return names;
}

bool KeyOf(const std::wstring& name, WORD& vk) {
    if (const auto it = KeyNames().find(name); it != KeyNames().end()) {
        vk = it->second;
        return true;
    }
    if (name.size() == 1 && (std::iswalnum(name[0]) != 0) && name[0] < 0x80) {
        vk = static_cast<WORD>(std::towupper(name[0]));
        return true;
    }
    return false;
}

// "ctrl+shift+f": the modifiers pressed in order, the last key pressed and
// released, the modifiers released in reverse.
bool PressCombo(const std::wstring& combo) {
    std::vector<WORD> keys;
    std::size_t from = 0;
    for (;;) {
        const std::size_t plus = combo.find(L'+', from);
        const std::wstring part = combo.substr(from, plus == std::wstring::npos ? std::wstring::npos : plus - from);
        WORD vk = 0;
        if (!KeyOf(part, vk)) return false;
        keys.push_back(vk);
        if (plus == std::wstring::npos) break;
        from = plus + 1;
    }
    std::vector<INPUT> inputs;
    for (WORD vk : keys) inputs.push_back(VirtualKey(vk, false));
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) inputs.push_back(VirtualKey(*it, true));
    Send(inputs);
    Sleep(20);
    return true;
}

// The key state of a thread follows the keystrokes as the thread takes
// them from its queue. Sharing the window thread's input state for a moment,
// a key that no command uses is pressed and released: once the state shows
// it pressed and released, every keystroke queued before it has been taken
// in. Twice, so that the program has run its loop once more after the last
// one. A window that has just come up may not take the first such key: it
// is sent again, a second at a time.
bool Settle(HWND hwnd, double seconds) {
    const DWORD target = GetWindowThreadProcessId(hwnd, nullptr);
    const DWORD self = GetCurrentThreadId();
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (int rounds = 0; rounds < 2;) {
        if (GetTickCount64() > end) return false;
        if (!AttachThreadInput(self, target, TRUE)) return false;
        const SHORT toggled = GetKeyState(VK_F24) & 1;
        std::vector<INPUT> inputs{VirtualKey(VK_F24, false), VirtualKey(VK_F24, true)};
        Send(inputs);
        const bool taken = WaitFor(1.0, [&] {
            const SHORT state = GetKeyState(VK_F24);
            return (state & 1) != toggled && (state & 0x8000) == 0;
        });
        AttachThreadInput(self, target, FALSE);
        if (taken) ++rounds;
    }
    return true;
}

void PrintRect(const std::wstring& title, HWND hwnd) {
    RECT window{};
    RECT client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    wchar_t line[256];
    swprintf(line, 256, L": window %ld %ld %ld %ld client %ld %ld %ld %ld", window.left, window.top,
             window.right - window.left, window.bottom - window.top, origin.x, origin.y, client.right, client.bottom);
    Say(title + line);
}

int Fail(const std::wstring& what) {
    Say(L"abonix_window_driver: " + what);
    return 1;
}

double Seconds(const std::wstring& text) { return _wtof(text.c_str()); }

}  // namespace

int main() {
    // Places and sizes in the screen's own pixels, as the program sees them.
    SetProcessDPIAware();
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args(argv + 1, argv + argc);
    LocalFree(argv);

    for (std::size_t i = 0; i < args.size();) {
        const std::wstring step = args[i++];
        auto take = [&](std::size_t n) { return i + n <= args.size(); };
        if (step == L"wait" && take(2)) {
            const std::wstring title = args[i];
            const double seconds = Seconds(args[i + 1]);
            i += 2;
            HWND hwnd = nullptr;
            if (!WaitFor(seconds, [&] { return (hwnd = FindVisible(title)) != nullptr; }))
                return Fail(L"no window \"" + title + L"\" came up");
            if (!BringToFront(hwnd, seconds)) return Fail(L"the window \"" + title + L"\" does not come to the front");
            Say(L"window \"" + title + L"\" is up");
        } else if (step == L"gone" && take(2)) {
            const std::wstring title = args[i];
            const double seconds = Seconds(args[i + 1]);
            i += 2;
            if (!WaitFor(seconds, [&] { return FindVisible(title) == nullptr; }))
                return Fail(L"the window \"" + title + L"\" stays");
            Say(L"window \"" + title + L"\" is gone");
        } else if (step == L"type" && take(1)) {
            Type(args[i++]);
        } else if (step == L"key" && take(1)) {
            if (!PressCombo(args[i])) return Fail(L"unknown key " + args[i]);
            ++i;
        } else if (step == L"settle" && take(2)) {
            const std::wstring title = args[i];
            const double seconds = Seconds(args[i + 1]);
            i += 2;
            HWND hwnd = FindVisible(title);
            if (!hwnd) return Fail(L"no window \"" + title + L"\" to settle");
            if (!Settle(hwnd, seconds)) return Fail(L"the window \"" + title + L"\" does not take its keystrokes");
        } else if (step == L"rect" && take(1)) {
            HWND hwnd = FindVisible(args[i]);
            if (!hwnd) return Fail(L"no window \"" + args[i] + L"\" to measure");
            PrintRect(args[i++], hwnd);
        } else if (step == L"foreground") {
            HWND fg = GetForegroundWindow();
            wchar_t text[512] = L"";
            GetWindowTextW(fg, text, 512);
            GUITHREADINFO info{};
            info.cbSize = sizeof(info);
            GetGUIThreadInfo(GetWindowThreadProcessId(fg, nullptr), &info);
            wchar_t line[700];
            swprintf(line, 700, L"foreground %p \"%ls\" active %p focus %p", static_cast<void*>(fg), text,
                     static_cast<void*>(info.hwndActive), static_cast<void*>(info.hwndFocus));
            Say(line);
        } else if (step == L"windows") {
            Say(L"visible windows:");
            EnumWindows(SayTitle, 0);
        } else if (step == L"dpi") {
            HDC screen = GetDC(nullptr);
            wchar_t line[64];
            swprintf(line, 64, L"dpi %d, scroll bar %d wide", GetDeviceCaps(screen, LOGPIXELSX),
                     GetSystemMetrics(SM_CXVSCROLL));
            ReleaseDC(nullptr, screen);
            Say(line);
        } else {
            return Fail(L"cannot do \"" + step + L"\" here");
        }
    }
    return 0;
}
