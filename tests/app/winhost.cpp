// The Windows side of the tests that run Vantrel.scr under wine: it plays the system's
// screen-saver settings page, which owns the window a preview draws in, and reads the
// system's screen-saver-running flag. Commands come on stdin, one a line; answers go to stdout.
//
//   vantrel-winhost running        prints 1 while the screen-saver-running flag is set, else 0
//   vantrel-winhost host W H       shows an outer window holding a W x H host child at (20, 20)
//                                  and prints "HOST X Y": the host's handle in decimal and its
//                                  client area's top-left on the screen. Then, per line:
//     children                     one line "OWN WxH+X+Y VISIBLE" per child of the host (OWN is
//                                  1 for our own windows), then "end"
//     hide host|outer              hides that window
//     destroy host|outer           destroys it (the outer one takes the host with it)
//     quit                         ends the program; so does the end of stdin
// Every command is answered with at least one line, "ok" unless said otherwise above.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const UINT commandMessage = WM_APP + 1;

HWND outer = nullptr;
HWND host = nullptr;

void say(const std::string &line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        if (window == host)
            host = nullptr;
        if (window == outer)
            outer = nullptr;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

BOOL CALLBACK reportChild(HWND child, LPARAM)
{
    // Only the host's own children: the preview, not windows inside it.
    if (GetAncestor(child, GA_PARENT) != host)
        return TRUE;
    DWORD process = 0;
    GetWindowThreadProcessId(child, &process);
    RECT r = {0, 0, 0, 0};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, host, reinterpret_cast<POINT *>(&r), 2);
    char line[128];
    std::snprintf(line, sizeof line, "%d %ldx%ld+%ld+%ld %d", process == GetCurrentProcessId() ? 1 : 0,
                  r.right - r.left, r.bottom - r.top, r.left, r.top, IsWindowVisible(child) ? 1 : 0);
    say(line);
    return TRUE;
}

// Runs on the GUI thread, so that the windows are changed by the thread that owns them.
bool runCommand(const std::string &command)
{
    if (command == "children") {
        if (host)
            EnumChildWindows(host, reportChild, 0);
        say("end");
        return true;
    }
    if (command == "quit")
        return false;
    HWND target = nullptr;
    const std::string what = command.substr(command.find(' ') + 1);
    if (what == "host")
        target = host;
    else if (what == "outer")
        target = outer;
    if (target && command.rfind("hide ", 0) == 0) {
        ShowWindow(target, SW_HIDE);
        say("ok");
    } else if (target && command.rfind("destroy ", 0) == 0) {
        DestroyWindow(target);
        say("ok");
    } else {
        say("unknown: " + command);
    }
    return true;
}

// Reads stdin on a thread of its own and hands each line to the GUI thread, whose message
// loop must keep running: the preview inside the host is another process's window.
DWORD WINAPI readCommands(LPVOID guiThread)
{
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(guiThread)), commandMessage, 0,
                           reinterpret_cast<LPARAM>(new std::string(line)));
    }
    PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(guiThread)), commandMessage, 0,
                       reinterpret_cast<LPARAM>(new std::string("quit")));
    return 0;
}

int runHost(int width, int height)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // Magenta, a colour the sea never shows: wherever it shows, the preview does not cover.
    windowClass.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    windowClass.lpszClassName = L"VantrelTestHost";
    RegisterClassW(&windowClass);

    outer = CreateWindowExW(0, L"VantrelTestHost", L"Vantrel test host", WS_POPUP | WS_VISIBLE, 100, 80,
                            width + 40, height + 40, nullptr, nullptr, windowClass.hInstance, nullptr);
    host = CreateWindowExW(0, L"VantrelTestHost", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20,
                           width, height, outer, nullptr, windowClass.hInstance, nullptr);
    if (!outer || !host)
        return 1;
    UpdateWindow(outer);
    POINT origin = {0, 0};
    ClientToScreen(host, &origin);
    char line[96];
    std::snprintf(line, sizeof line, "%llu %ld %ld",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(host)), origin.x, origin.y);
    say(line);

    MSG message;
    // The thread's message queue exists once it has been asked for a message.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    CreateThread(nullptr, 0, readCommands,
                 reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(GetCurrentThreadId())), 0, nullptr);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!message.hwnd && message.message == commandMessage) {
            std::string *command = reinterpret_cast<std::string *>(message.lParam);
            const bool goOn = runCommand(*command);
            delete command;
            if (!goOn)
                break;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "running") == 0) {
        BOOL running = FALSE;
        SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
        say(running ? "1" : "0");
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "host") == 0)
        return runHost(std::atoi(argv[2]), std::atoi(argv[3]));
    std::fputs("usage: vantrel-winhost running | host WIDTH HEIGHT\n", stderr);
    return 2;
}
