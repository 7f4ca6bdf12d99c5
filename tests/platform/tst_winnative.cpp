/*
 * Tests WinNative's calls by making real Win32 windows, passing in their handles and comparing the
 * outcome with what the system's own functions report. main() runs the one table named on the
 * command line and hands it a Checks object, whose result becomes the exit code. A table names
 * each row to that object before checking it, and the rows that need windows get them from a
 * Windows object that destroys them when it goes out of scope. Handles that must be refused sit in
 * one shared list for the calls that take a single window, while setParent() has its own list of
 * pairs.
 */
#include "Checks.h"
#include "WinNative.h"

#include <cstdint>
#include <cstring>
#include <vector>

// RECT's own namespace, where the checks look for them.
static bool operator==(const RECT &a, const RECT &b)
{
    // RECT is four LONG members with no padding, so equal bytes mean equal rectangles.
    return std::memcmp(&a, &b, sizeof(RECT)) == 0;
}

// Writes left,top and then right,bottom, not a size: a window from 10,10 that is 100x80 reads
// (10,10 110,90).
static std::ostream &operator<<(std::ostream &out, const RECT &r)
{
    return out << "(" << r.left << "," << r.top << " " << r.right << "," << r.bottom << ")";
}

// The Win32 core of the native window layer, against real windows. One table per call; the
// program runs the table named on its command line.
namespace {

// Ties RegisterClassW() and CreateWindowExW() together; both must use the same name.
const wchar_t className[] = L"tst_winnative";

// Ways a handle can name (or fail to name) a window.
enum Handle {
    ShownTopLevel,
    HiddenTopLevel,
    ShownChild,
    ChildOfHidden,
    GrandchildOfHidden,
    HiddenChildOfShown,
    Destroyed,
    ChildOfDestroyed,
    Desktop,
    Zero,
    NamesNothing,
    AllOnes,
    // These last two are live windows with something added in the upper half, so only a look at
    // all 64 bits can tell them from the real handle.
    WiderThan32Bits,
    HighHalfAllOnes
};

// A row without an expected value, because each handle in the list that uses it must be refused.
struct Row
{
    const char *name;
    Handle handle;
};

// The rows every call refuses, with the 64-bit ones only where a handle has room for them.
const Row refused[] = {
    {"destroyed", Destroyed},
    {"child of a destroyed window", ChildOfDestroyed},
    {"0", Zero},
    {"value that names nothing", NamesNothing},
    {"all ones", AllOnes},
#if UINTPTR_MAX > 0xffffffffu
    {"wider than 32 bits", WiderThan32Bits},
    {"high half all ones", HighHalfAllOnes},
#endif
};

// Windows made for one row; the top-level ones (and with them their children) go at its end.
class Windows
{
public:
    // Runs for each Windows object, but the class stays registered for the whole process. Later
    // registrations just fail, and the windows use the class from the first one.
    Windows()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        RegisterClassW(&windowClass);
    }

    // Destroying a window takes its children along, so only top-level ones are listed. A handle
    // may be stale by now, as when a row destroyed the window itself or moved it into a host that
    // went first; DestroyWindow() then merely fails.
    ~Windows()
    {
        for (HWND w : topLevels)
            DestroyWindow(w);
    }

    // A copy would hold the same handles and destroy the windows while the other object still uses
    // them.
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

    // A window whose client area has the given position and size; top-level without a parent.
    HWND create(HWND parent, DWORD style, const RECT &client)
    {
        // Set before the frame is worked out, so that the size is adjusted for the style the
        // window really gets.
        if (parent)
            style |= WS_CHILD;
        RECT outer = client;
        // Grows the rectangle by the frame that the style brings, so the client area and not the
        // whole window gets the requested size. A plain WS_POPUP has no frame and keeps its
        // numbers.
        AdjustWindowRectEx(&outer, style, FALSE, 0);
        HWND w = CreateWindowExW(0, className, L"", style, outer.left, outer.top,
                                 outer.right - outer.left, outer.bottom - outer.top, parent, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        if (!parent)
            topLevels.push_back(w);
        return w;
    }

    HWND topLevel(bool shown)
    {
        return create(nullptr, WS_POPUP | (shown ? WS_VISIBLE : 0), RECT{10, 10, 110, 90});
    }

    HWND child(HWND parent, bool shown)
    {
        return create(parent, shown ? WS_VISIBLE : 0, RECT{5, 5, 55, 45});
    }

    // Windows made on the way to the handle, such as a child's parent, belong to this object as
    // well, so a live handle stays good only as long as the object does.
    HWND make(Handle kind)
    {
        switch (kind) {
        case ShownTopLevel:
            return topLevel(true);
        case HiddenTopLevel:
            return topLevel(false);
        case ShownChild:
            return child(topLevel(true), true);
        case ChildOfHidden:
            return child(topLevel(false), true);
        case GrandchildOfHidden:
            return child(child(topLevel(false), true), true);
        case HiddenChildOfShown:
            return child(topLevel(true), false);
        case Destroyed: {
            HWND w = topLevel(true);
            // The handle stays in topLevels, and its value is returned although the window is
            // gone.
            DestroyWindow(w);
            return w;
        }
        case ChildOfDestroyed: {
            HWND parent = topLevel(true);
            HWND w = child(parent, true);
            // Takes the child with it, so w is stale without having been destroyed directly.
            DestroyWindow(parent);
            return w;
        }
        case Desktop:
            return WinNative::desktopWindow();
        case Zero:
            return nullptr;
        case NamesNothing:
            // Far above any handle this test makes, with a use count of its own.
            return handle(0x7ffefffeu);
        case AllOnes:
            return handle(0xffffffffu);
        case WiderThan32Bits:
            // Cut to 32 bits this would be a live, shown window.
            return wide(topLevel(true), 1);
        case HighHalfAllOnes:
            // This would be a proper sign extension only if bit 31 of the low half were set. The
            // handle of a window made here is expected to have it clear, so the two halves do not
            // belong together.
            return wide(topLevel(true), 0xffffffffu);
        }
        return nullptr;
    }

    static HWND handle(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

    // The live window's 32 bits with `high` above them.
    static HWND wide(HWND w, std::uint64_t high)
    {
        // Drops the upper half first, so that high replaces it: 1 over 0x000a0b0c gives
        // 0x1000a0b0c. In a 32-bit build the cast below would cut high off again, which is why the
        // rows that use it are compiled only for wider handles.
        const std::uint64_t low = std::uint32_t(reinterpret_cast<std::uintptr_t>(w));
        return handle(std::uintptr_t(high << 32 | low));
    }

private:
    std::vector<HWND> topLevels;
};

// The window's rectangle in screen coordinates, or its client area's.
RECT screenRect(HWND w, bool client)
{
    RECT r = {};
    if (!client) {
        GetWindowRect(w, &r);
        return r;
    }
    GetClientRect(w, &r);
    // Passes the RECT as two points, left,top and right,bottom, and moves both from the client
    // area to screen coordinates.
    MapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// WinNative::window() has to hand back a handle whose bits form a valid 32-bit value and give null
// for the rest. It judges the value, not the window: all ones must pass here, although the calls
// that need a window refuse it.
void handleValues(Checks &checks)
{
    checks.row("live window");
    Windows windows;
    HWND w = windows.topLevel(true);
    CHECK_EQ(checks, WinNative::window(w), w);
    checks.row("0");
    CHECK_EQ(checks, WinNative::window(nullptr), HWND(nullptr));
    checks.row("all ones, a 32-bit value");
    CHECK_EQ(checks, WinNative::window(Windows::handle(0xffffffffu)), Windows::handle(0xffffffffu));
#if UINTPTR_MAX > 0xffffffffu
    checks.row("sign-extended, the same 32-bit handle");
    // The low half, 0x80000022, has bit 31 set, so an upper half of ones is its sign extension and
    // the value must come back unchanged.
    const HWND extended = Windows::handle(0xffffffff80000022u);
    CHECK_EQ(checks, WinNative::window(extended), extended);
    checks.row("wider than 32 bits");
    CHECK_EQ(checks, WinNative::window(Windows::wide(w, 1)), HWND(nullptr));
    checks.row("high half all ones over a handle whose bit 31 is clear");
    CHECK_EQ(checks, WinNative::window(Windows::wide(w, 0xffffffffu)), HWND(nullptr));
#endif
}

void isWindowVisible(Checks &checks)
{
    const struct
    {
        const char *name;
        Handle handle;
        bool visible;
    } rows[] = {
        {"shown top-level", ShownTopLevel, true},
        {"shown child of a shown window", ShownChild, true},
        {"desktop", Desktop, true},
        {"hidden top-level", HiddenTopLevel, false},
        {"shown child of a hidden window", ChildOfHidden, false},
        {"grandchild of a hidden window", GrandchildOfHidden, false},
        {"hidden child of a shown window", HiddenChildOfShown, false},
    };
    for (const auto &row : rows) {
        checks.row(row.name);
        // Declared inside the loop, so one row's windows are gone before the next row makes its
        // own.
        Windows windows;
        CHECK_EQ(checks, WinNative::isWindowVisible(windows.make(row.handle)), row.visible);
    }
    for (const Row &row : refused) {
        checks.row(row.name);
        Windows windows;
        CHECK(checks, !WinNative::isWindowVisible(windows.make(row.handle)));
    }

    checks.row("follows the window");
    Windows windows;
    HWND parent = windows.topLevel(false);
    // The child has WS_VISIBLE from the start, yet it does not count as visible while its parent
    // is hidden.
    HWND w = windows.child(parent, true);
    CHECK(checks, !WinNative::isWindowVisible(w));
    // SW_SHOWNA shows a window without activating it, so the test does not take the focus.
    ShowWindow(parent, SW_SHOWNA);
    CHECK(checks, WinNative::isWindowVisible(w));
    ShowWindow(w, SW_HIDE);
    CHECK(checks, !WinNative::isWindowVisible(w));
    ShowWindow(w, SW_SHOWNA);
    CHECK(checks, WinNative::isWindowVisible(w));
    DestroyWindow(w);
    CHECK(checks, !WinNative::isWindowVisible(w));
    CHECK(checks, WinNative::isWindowVisible(parent));
}

void clientRect(Checks &checks)
{
    const struct
    {
        const char *name;
        DWORD style;
        bool child;
        RECT client;
    } rows[] = {
        {"320x200", WS_POPUP | WS_VISIBLE, false, {40, 30, 360, 230}},
        {"1x1", WS_POPUP | WS_VISIBLE, false, {0, 0, 1, 1}},
        {"frame outside the client area", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false, {7, 9, 647, 489}},
        {"hidden", WS_POPUP, false, {100, 100, 252, 212}},
        {"child", WS_VISIBLE, true, {3, 4, 203, 104}},
    };
    for (const auto &row : rows) {
        checks.row(row.name);
        Windows windows;
        // Only the child row needs a parent; a null one makes create() build a top-level window.
        HWND parent = row.child ? windows.topLevel(true) : nullptr;
        HWND w = windows.create(parent, row.style, row.client);
        // Starts with other values, so success without a written result would be noticed.
        RECT rect = {1, 2, 3, 4};
        CHECK(checks, WinNative::clientRect(w, &rect));
        // The result starts at 0,0 and leaves the frame out: the framed window with client area
        // 7,9 to 647,489 must give 640x480.
        CHECK_EQ(checks, rect,
                 (RECT{0, 0, row.client.right - row.client.left, row.client.bottom - row.client.top}));
    }
    for (const Row &row : refused) {
        checks.row(row.name);
        Windows windows;
        RECT rect = {1, 2, 3, 4};
        CHECK(checks, !WinNative::clientRect(windows.make(row.handle), &rect));
        // A refused handle must also leave the rectangle zeroed, not with the 1,2,3,4 it came
        // with.
        CHECK_EQ(checks, rect, (RECT{0, 0, 0, 0}));
    }

    checks.row("follows a resize");
    Windows windows;
    HWND w = windows.topLevel(true);
    // SetWindowPos() sets the outer size. It equals the client size here because topLevel() makes
    // a window without a frame.
    SetWindowPos(w, nullptr, 0, 0, 333, 222, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rect = {};
    CHECK(checks, WinNative::clientRect(w, &rect));
    CHECK_EQ(checks, rect, (RECT{0, 0, 333, 222}));
}

void setParent(Checks &checks)
{
    // The preview's own window as Qt makes it: a frameless top-level window, shown.
    const struct
    {
        const char *name;
        bool hostShown;
        bool hostIsChild;
        DWORD childStyle;
    } rows[] = {
        {"shown top-level host", true, false, WS_POPUP | WS_VISIBLE},
        {"hidden top-level host", false, false, WS_POPUP | WS_VISIBLE},
        {"host inside another window", true, true, WS_POPUP | WS_VISIBLE},
        {"overlapped child window", true, false, WS_OVERLAPPED | WS_VISIBLE},
    };
    for (const auto &row : rows) {
        checks.row(row.name);
        Windows windows;
        // Always made and shown, but it is the host's parent only in the row with hostIsChild.
        HWND outer = windows.create(nullptr, WS_POPUP | WS_VISIBLE, RECT{300, 200, 800, 600});
        HWND host = windows.create(row.hostIsChild ? outer : nullptr,
                                   WS_OVERLAPPEDWINDOW | (row.hostShown ? WS_VISIBLE : 0),
                                   RECT{20, 30, 340, 270});
        HWND child = windows.create(nullptr, row.childStyle, RECT{50, 60, 170, 150});

        CHECK(checks, WinNative::setParent(child, host));
        CHECK_EQ(checks, GetParent(child), host);
        // GetParent() can also return an owner, while GA_PARENT gives only the real parent. Both
        // naming the host shows that the window is a true child.
        CHECK_EQ(checks, GetAncestor(child, GA_PARENT), host);
        CHECK(checks, IsChild(host, child));
        CHECK_EQ(checks, GetWindow(host, GW_CHILD), child);
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        // The system's SetParent() does not touch these two style bits, so WinNative::setParent()
        // has to swap WS_POPUP for WS_CHILD itself.
        CHECK(checks, (style & WS_CHILD) != 0);
        CHECK(checks, (style & WS_POPUP) == 0);
        // The child has WS_VISIBLE in each row, so the host decides the answer.
        CHECK_EQ(checks, WinNative::isWindowVisible(child), row.hostShown);

        // What the preview does next: cover the host's client area.
        RECT client = {};
        CHECK(checks, WinNative::clientRect(host, &client));
        // A child's position counts from its parent's client area, so 0,0 is the host's inner
        // corner and not that of the screen.
        MoveWindow(child, 0, 0, client.right, client.bottom, TRUE);
        CHECK_EQ(checks, screenRect(child, false), screenRect(host, true));
        // And it moves with the host.
        SetWindowPos(host, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        CHECK_EQ(checks, screenRect(child, false), screenRect(host, true));
    }

    // make() builds a new window for each Handle, so two Handle values cannot say that host and
    // child are related. This does, and for Itself and InsideChild the host column is not used.
    enum Special { None, Itself, InsideChild };
    const struct
    {
        const char *name;
        Handle child;
        Handle host;
        Special special;
    } failures[] = {
        {"host destroyed", ShownTopLevel, Destroyed, None},
        {"host 0", ShownTopLevel, Zero, None},
        {"host names nothing", ShownTopLevel, NamesNothing, None},
        {"host all ones", ShownTopLevel, AllOnes, None},
#if UINTPTR_MAX > 0xffffffffu
        {"host wider than 32 bits", ShownTopLevel, WiderThan32Bits, None},
        {"host high half all ones", ShownTopLevel, HighHalfAllOnes, None},
        {"child wider than 32 bits", WiderThan32Bits, ShownTopLevel, None},
#endif
        {"child destroyed", Destroyed, ShownTopLevel, None},
        {"child 0", Zero, ShownTopLevel, None},
        {"child names nothing", NamesNothing, ShownTopLevel, None},
        {"host is the child", ShownTopLevel, ShownTopLevel, Itself},
        {"host inside the child", ShownTopLevel, ShownTopLevel, InsideChild},
    };
    for (const auto &row : failures) {
        checks.row(row.name);
        Windows windows;
        HWND child = windows.make(row.child);
        HWND host = row.special == Itself        ? child
                    : row.special == InsideChild ? windows.child(child, true)
                                                 : windows.make(row.host);
        // The live window the child's low 32 bits name, or another one, to see that
        // nothing changed.
        HWND live = Windows::handle(std::uint32_t(reinterpret_cast<std::uintptr_t>(child)));
        // True for a child that is 0, destroyed or names nothing. A wide child passes, because its
        // low half is the live window that must not be touched.
        if (!IsWindow(live))
            live = windows.make(ShownTopLevel);
        // Read before the call, since a refused call must not leave the style half changed even
        // when the parent stayed the same.
        const LONG_PTR style = GetWindowLongPtrW(live, GWL_STYLE);

        CHECK(checks, !WinNative::setParent(child, host));
        // The parent of a top-level window is the desktop window, so this shows that live was not
        // moved into a host.
        CHECK_EQ(checks, GetAncestor(live, GA_PARENT), GetDesktopWindow());
        CHECK_EQ(checks, GetWindowLongPtrW(live, GWL_STYLE), style);
    }
}

// The flag is the session's, kept by the wine server (or the system) across programs: it is
// read first and put back at the end, and no other test may run meanwhile.
void screenSaverRunning(Checks &checks)
{
    const bool before = WinNative::screenSaverRunning();
    // Going through both values twice covers each change of the flag, whatever it was at the
    // start.
    for (bool value : {true, false, true, false}) {
        checks.row(value ? "set" : "cleared");
        WinNative::setScreenSaverRunning(value);
        CHECK_EQ(checks, WinNative::screenSaverRunning(), value);
    }
    WinNative::setScreenSaverRunning(before);
}

} // namespace

int main(int argc, char **argv)
{
    const struct
    {
        const char *name;
        void (*run)(Checks &);
    } tables[] = {
        {"handles", handleValues},
        {"isWindowVisible", isWindowVisible},
        {"clientRect", clientRect},
        {"setParent", setParent},
        {"screenSaverRunning", screenSaverRunning},
    };
    for (const auto &table : tables) {
        // Takes exactly one argument, which must match a table's name in full, including case.
        if (argc == 2 && std::strcmp(argv[1], table.name) == 0) {
            Checks checks(table.name);
            table.run(checks);
            return checks.result();
        }
    }
    std::printf("usage: tst_winnative TABLE, where TABLE is one of:");
    for (const auto &table : tables)
        std::printf(" %s", table.name);
    std::printf("\n");
    // Reached with no argument, too many or an unknown name. No table has run, so this must not
    // look like a success.
    return 2;
}
