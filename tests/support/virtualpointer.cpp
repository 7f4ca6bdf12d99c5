// A pointer for a wlroots compositor's seat, driven by the tests: a virtual pointer device
// (the compositor handles its events as a mouse's) that lives as long as this program.
// Commands on standard input, one a line; each is answered on standard output by "ok" once
// the compositor has handled it, or by "error ..." :
//   to X Y W H     the pointer to (X, Y) in a W x H layout of all outputs
//   by DX DY       the pointer moved by (DX, DY)
//   click BUTTON   a button pressed and released (a Linux code: 272 is the left button)
// "ready" on standard output says that the device exists. Ends at the end of its input, or
// with the exit code 1 when the compositor is gone or offers no virtual pointers.
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Globals
{
    wl_seat *seat = nullptr;
    zwlr_virtual_pointer_manager_v1 *manager = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    Globals *globals = static_cast<Globals *>(data);
    if (!globals->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
        globals->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void globalRemove(void *, wl_registry *, uint32_t) { }

const wl_registry_listener registryListener = {global, globalRemove};

uint32_t now()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// What one line asks of the pointer; false when it is no command.
bool perform(zwlr_virtual_pointer_v1 *pointer, const std::string &line)
{
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "to") {
        unsigned x = 0, y = 0, w = 0, h = 0;
        if (!(in >> x >> y >> w >> h) || x >= w || y >= h)
            return false;
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), x, y, w, h);
    } else if (command == "by") {
        double dx = 0, dy = 0;
        if (!(in >> dx >> dy))
            return false;
        zwlr_virtual_pointer_v1_motion(pointer, now(), wl_fixed_from_double(dx),
                                       wl_fixed_from_double(dy));
    } else if (command == "click") {
        unsigned button = 0;
        if (!(in >> button))
            return false;
        zwlr_virtual_pointer_v1_button(pointer, now(), button, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer);
        zwlr_virtual_pointer_v1_button(pointer, now(), button, WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
        return false;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    return true;
}

} // namespace

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtualpointer: no Wayland compositor to connect to\n");
        return 1;
    }
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::fprintf(stderr, "virtualpointer: the compositor offers no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1 *pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(
        globals.manager, globals.seat);
    if (wl_display_roundtrip(display) < 0)
        return 1;
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!perform(pointer, line)) {
            std::cout << "error: " << line << std::endl;
            continue;
        }
        // The answer comes once the compositor has handled the events.
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::cout << "ok" << std::endl;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    if (globals.seat)
        wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
