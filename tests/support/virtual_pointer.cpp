// Gives a headless wlroots compositor's seat a pointer for as long as it runs: a virtual pointer
// made through the compositor's virtual-pointer protocol. Without any pointer the seat has no
// pointer capability, and the compositor's own cursor commands ("swaymsg seat seat0 cursor
// move/press") reach no client. Prints "ready" once the pointer exists; ends when stdin closes.
//
// The protocol's two interfaces are described here by hand (no generated code): only the
// manager's create request is sent.

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const wl_interface* noTypes[8] = {};

// zwlr_virtual_pointer_v1, version 1: its requests, in protocol order.
const wl_message pointerRequests[] = {
    {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
    {"frame", "", noTypes},       {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface pointerInterface = {"zwlr_virtual_pointer_v1", 1, 9,
                                       pointerRequests,           0, nullptr};

// zwlr_virtual_pointer_manager_v1, version 1: create_virtual_pointer(seat, id), destroy.
const wl_interface* createTypes[] = {&wl_seat_interface, &pointerInterface};
const wl_message managerRequests[] = {
    {"create_virtual_pointer", "?on", createTypes},
    {"destroy", "", noTypes},
};
const wl_interface managerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, managerRequests, 0, nullptr};

struct Globals
{
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, "wl_seat") == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, managerInterface.name) == 0)
        g->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
}

void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {global, globalRemove};

} // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &g);
    wl_display_roundtrip(display);
    if (!g.seat || !g.manager) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointers\n");
        return 1;
    }
    wl_proxy* pointer =
        wl_proxy_marshal_constructor(g.manager, 0, &pointerInterface, g.seat, nullptr);
    if (!pointer || wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "virtual_pointer: no pointer made\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    wl_display_disconnect(display);
    return 0;
}
