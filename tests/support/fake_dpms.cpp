// Preloaded into Marivo by the monitor-power test (e2e/dpms): the test's X servers offer no DPMS
// extension, so this one plays it. The file named by MARIVO_FAKE_DPMS says what the extension
// is, read when the program looks for it and with every answer: "none" (no extension), or
// "enabled" or "disabled" followed by the power level "on", "standby", "suspend" or "off".
// Each question travels to the real server as a GetInputFocus, so its answer comes as late as
// a real one would; the answer is then replaced.
#include <xcb/dpms.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <string>

namespace {

struct FakeState
{
    bool present = false;
    bool enabled = false;
    uint16_t level = XCB_DPMS_DPMS_MODE_ON;
};

FakeState readState()
{
    FakeState state;
    const char* path = std::getenv("MARIVO_FAKE_DPMS");
    std::ifstream file(path ? path : "");
    std::string enabled, level;
    if (!(file >> enabled >> level))
        return state;
    state.present = true;
    state.enabled = enabled == "enabled";
    const char* levels[] = {"on", "standby", "suspend", "off"};
    for (uint16_t i = 0; i < 4; ++i) {
        if (level == levels[i])
            state.level = i;
    }
    return state;
}

// The sequence number of the question in flight; 0 for none.
std::atomic<unsigned int> question{0};

} // namespace

extern "C" {

const xcb_query_extension_reply_t* xcb_get_extension_data(xcb_connection_t* c, xcb_extension_t* ext)
{
    using Get = const xcb_query_extension_reply_t* (*)(xcb_connection_t*, xcb_extension_t*);
    static const Get real = reinterpret_cast<Get>(dlsym(RTLD_NEXT, "xcb_get_extension_data"));
    if (!ext || std::strcmp(ext->name, "DPMS") != 0)
        return real(c, ext);
    static xcb_query_extension_reply_t reply = {};
    reply.present = readState().present ? 1 : 0;
    reply.major_opcode = reply.present ? 200 : 0;
    return &reply;
}

xcb_dpms_info_cookie_t xcb_dpms_info(xcb_connection_t* c)
{
    const unsigned int sequence = xcb_get_input_focus(c).sequence;
    question = sequence;
    return {sequence};
}

int xcb_poll_for_reply(xcb_connection_t* c, unsigned int request, void** reply,
                       xcb_generic_error_t** error)
{
    using Poll = int (*)(xcb_connection_t*, unsigned int, void**, xcb_generic_error_t**);
    static const Poll real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "xcb_poll_for_reply"));
    const int done = real(c, request, reply, error);
    if (!done || request == 0 || request != question || !reply || !*reply)
        return done;
    question = 0;
    const FakeState state = readState();
    auto* info = static_cast<xcb_dpms_info_reply_t*>(std::calloc(1, sizeof(xcb_dpms_info_reply_t)));
    info->response_type = 1; // a reply
    info->sequence = static_cast<const xcb_generic_reply_t*>(*reply)->sequence;
    info->power_level = state.level;
    info->state = state.enabled ? 1 : 0;
    std::free(*reply);
    *reply = info;
    return done;
}
}
